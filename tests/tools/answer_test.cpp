// The answer viewer inside the real menu prefab with the built content assets, opened from the
// menu's answer button as the game scene opens it; the pages the builder makes from the world
// table; the hint button's message.
#include <fstream>
#include <sstream>

#include "authoring/answerpages/answer_pages.h"
#include "engine/assets/assets.h"
#include "src/frame/purpose_window.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"
#include "src/tools/answer.h"
#include "src/tools/answer_steps.h"
#include "src/tools/hint.h"
#include "src/tools/menu.h"
#include "tests/tools/tools_fixture.h"

namespace {

constexpr const char* kScene = R"(
  {"name": "Host", "size": [540, 960],
   "components": [{"type": "ToolsHost", "m_menu": "Host/Menu#Menu",
                   "m_answer": "Host/Menu/AnswerBG/Content/Answer#Answer"}],
   "children": [{"prefab": "prefabs/Menu"}]}
)";

// A JSON file of the source tree (comments allowed).
nlohmann::json SourceJson(const std::string& path) {
  std::ifstream in(std::string(std::getenv("WARDROBE_SOURCE_DIR")) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false, true);
}

class AnswerTest : public ToolScreenTest {
 protected:
  // The screen with the content of the current play attached, as the game scene starts.
  void StartViewer() {
    StartScreen(kScene, "AnswerTest");
    answer()->SetScene(*host());
    engine::AssetHandle content =
        assets->instantiate(GlobalData::IsFlag(FLAG_ID_CLEAR) ? "Answer2" : "Answer1", screen->findPath("Host"));
    ASSERT_TRUE(RunUntil([&] { return content->done; }));
    ASSERT_TRUE(content->instance.get()) << content->error;
    answer()->SetAnswerSub(*content->instance.get());
    Frames(2);
  }
  Answer* answer() { return host()->m_answer.get(); }
  AnswerSub* content() { return answer()->m_answerSub.get(); }
  engine::Node* Viewer(const std::string& path) {
    return screen->findPath("Host/Menu/AnswerBG/Content/Answer/" + path);
  }
  engine::Node* Page(int n) { return Viewer("Pages/AnswerContent/AnswerPage" + std::to_string(n)); }
  bool Shown(engine::Node* n) { return n && n->activeInHierarchy(); }
  void OpenFromMenu() {
    host()->m_menu->MenuStart(*host(), true);
    Frame();
    Tap(*screen->findPath(GlobalData::IsFlag(FLAG_ID_CLEAR) ? "Host/Menu/Panel/Card/AnswerButton2"
                                                             : "Host/Menu/Panel/Card/AnswerButton"));
  }
  // The one page shown, or -1.
  int ShownPage() {
    int shown = -1;
    for (int n = 0; n < content()->PageCount(); ++n)
      if (Shown(Page(n))) {
        if (shown >= 0) return -2;
        shown = n;
      }
    return shown;
  }
  std::string Text(engine::Node* n) { return n->getComponent<engine::Label>()->text; }
};

TEST_F(AnswerTest, OpensOnTheFirstStepNotDoneInEachPlay) {
  struct State { std::vector<FLAG_ID> done; int page; };
  const State first[] = {
      {{}, 0},
      {{FLAG_ID_BG010_ITEM_UP, FLAG_ID_BG010_ITEM_CENTER}, 2},
      {{FLAG_ID_BG010_ITEM_CENTER, FLAG_ID_BG010_ITEM_DOWN}, 0},  // order matters, not the count
      {std::vector<FLAG_ID>(std::begin(kAnswerSteps1), std::end(kAnswerSteps1)), 15},
  };
  StartViewer();
  ASSERT_EQ(content()->PageCount(), 16);
  for (const State& s : first) {
    GlobalData::g_saveData = SaveData{};
    for (FLAG_ID f : s.done) GlobalData::SetFlag(f);
    OpenFromMenu();
    EXPECT_TRUE(Shown(Viewer(""))) << "the viewer opens over the menu";
    EXPECT_EQ(answer()->m_drawNo, s.page);
    EXPECT_EQ(ShownPage(), s.page);
    EXPECT_TRUE(Shown(Page(s.page)->findChild("Hint")));
    EXPECT_FALSE(Shown(Page(s.page)->findChild("Answer")));
    EXPECT_FALSE(Shown(Viewer("HintCover")));
    EXPECT_EQ(Text(Page(s.page)->findChild("Hint/Text")),
              GlobalData::GetStringData("ST_HINT1_" + TevMain::TevNumberString(s.page + 1, 3, 10)));
    Tap(*screen->findPath("Host/Menu/AnswerBG/Back"));
  }
}

TEST_F(AnswerTest, TheSecondPlayHasItsOwnTenPages) {
  GlobalData::SetFlag(FLAG_ID_CLEAR);
  StartViewer();
  ASSERT_EQ(content()->PageCount(), 10);
  struct State { int done; int page; };
  for (State s : {State{0, 0}, State{5, 5}, State{9, 9}}) {
    GlobalData::g_saveData = SaveData{};
    GlobalData::SetFlag(FLAG_ID_CLEAR);
    for (int i = 0; i < s.done; ++i) GlobalData::SetFlag(kAnswerSteps2[i]);
    OpenFromMenu();
    EXPECT_EQ(ShownPage(), s.page) << s.done << " steps done";
    EXPECT_EQ(Text(Page(s.page)->findChild("Answer/Text")),
              GlobalData::GetStringData("ST_ANSWER2_" + TevMain::TevNumberString(s.page + 1, 3, 10)));
    Tap(*screen->findPath("Host/Menu/AnswerBG/Back"));
  }
}

TEST_F(AnswerTest, TheAnswerTabStaysCoveredUntilAskedFor) {
  StartViewer();
  OpenFromMenu();
  EXPECT_EQ(Text(Viewer("Tab1/Text")), GlobalData::GetStringData("ST_ANSWER_INDEX_002"));
  EXPECT_TRUE(Shown(Viewer("Tab0/On")));
  Tap(*Viewer("Tab1"));
  EXPECT_TRUE(Shown(Viewer("HintCover")));
  EXPECT_TRUE(Shown(Viewer("Tab1/On")));
  EXPECT_FALSE(Shown(Viewer("Tab0/On")));
  EXPECT_TRUE(Shown(Page(0)->findChild("Answer")));
  EXPECT_FALSE(Shown(Page(0)->findChild("Hint")));
  Tap(*Viewer("HintCover"));
  EXPECT_FALSE(Shown(Viewer("HintCover")));
  Tap(*Viewer("Tab2"));
  EXPECT_TRUE(Shown(Page(0)->findChild("Where")));
  EXPECT_NE(Page(0)->findChild("Where/Map")->getComponent<engine::Image>()->texture(), nullptr)
      << "the built map";
  Tap(*Viewer("Tab1"));
  EXPECT_TRUE(Shown(Viewer("HintCover"))) << "the cover comes back";

  // A page number beyond the content leaves the viewer as it is.
  content()->OnClickNo(16, 0);
  EXPECT_EQ(ShownPage(), 0);
  EXPECT_TRUE(Shown(Page(0)->findChild("Answer")));

  // Each opening starts covered on the first tab.
  Tap(*screen->findPath("Host/Menu/AnswerBG/Back"));
  Tap(*screen->findPath("Host/Menu/Panel/Card/AnswerButton"));
  EXPECT_FALSE(Shown(Viewer("HintCover")));
  EXPECT_TRUE(Shown(Page(0)->findChild("Hint")));
}

TEST_F(AnswerTest, TheHintButtonShowsInItsRoomsWithTheirText) {
  StartViewer();
  EXPECT_TRUE(IsHintRoom(kHintBGNo, 70));
  EXPECT_FALSE(IsHintRoom(kHintBGNo, 69));
  EXPECT_EQ(HintTextId(kHintBGNo, 70), "ST_HINT_001");
  EXPECT_EQ(HintTextId(kHintBGNo, 5), "");
  const int rooms[] = {12, 70};
  EXPECT_EQ(HintTextId(rooms, 70), "ST_HINT_002");
  ShowHint(*host(), kHintBGNo, 70);
  ASSERT_TRUE(host()->IsWindow());
  ASSERT_TRUE(RunUntil([&] { return Find("WindowText") != nullptr; }));
  EXPECT_EQ(Text(Find("WindowText")), GlobalData::GetStringData("ST_HINT_001"));
  EXPECT_NE(Text(Find("WindowText")), "");
}

// The builder on the real world table: every step finds its lock and the rooms of its clues.
TEST(AnswerPages, EveryStepIsExplainedByTheWorldTable) {
  nlohmann::json world = SourceJson("content/world/rooms.json");
  ASSERT_FALSE(world.is_discarded());
  std::vector<std::string> problems;
  std::vector<answerpages::Page> pages = answerpages::BuildPages(world, problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(pages.size(), 26u);
  struct Expect { size_t index; std::vector<int> locks; int goal; };
  const Expect cases[] = {
      {0, {52}, 10},    // the flower lock of the small chest
      {3, {71}, 26},    // into the garden room: the first outfit check at its door
      {15, {74}, 16},   // all done: the front door
      {17, {64}, 10},   // second play, page 2: the notepad lock
      {24, {}, 11},     // the card in the dummy's pocket
      {25, {}, 16},     // all cards: the front door, its check long solved
  };
  for (const Expect& e : cases) {
    EXPECT_EQ(pages[e.index].locks, e.locks) << e.index;
    EXPECT_EQ(pages[e.index].goal, e.goal) << e.index;
  }
  EXPECT_EQ(pages[17].clueRooms, (std::vector<int>{5, 2, 18}));
  // The world tests check the answer texts against the locks of a list of their own; it must
  // name the locks the built pages explain (outfit checks have no symbols and are left out).
  nlohmann::json list = SourceJson("tests/world/answer_pages.json");
  ASSERT_FALSE(list.is_discarded());
  for (const answerpages::Page& p : pages) {
    std::vector<int> symbolLocks;
    for (int lock : p.locks)
      for (const nlohmann::json& r : world["rooms"])
        if (r["no"] == lock && r["lock"]["device"] != "outfit") symbolLocks.push_back(lock);
    EXPECT_EQ(list[std::to_string(p.play)][size_t(p.no)].get<std::vector<int>>(), symbolLocks)
        << "play " << p.play << " page " << p.no + 1;
  }
  EXPECT_EQ(answerpages::MapAnchor(world, 29), 27) << "the window panes are in the garden room";
  EXPECT_EQ(answerpages::MapAnchor(world, 5), 1);

  // A table that lost a drawer cannot explain its step.
  for (nlohmann::json& r : world["rooms"])
    if (r["no"] == 12) r.erase("drawers");
  problems.clear();
  answerpages::BuildPages(world, problems);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().find("answer page 5 of play 1"), std::string::npos) << problems.front();
}

}  // namespace
