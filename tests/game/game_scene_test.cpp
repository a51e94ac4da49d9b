// The game scene driven through taps on its named nodes: start-up, the arrows, the story
// triggers and the ends of the scripts, the save service, the input block and leaving.
#include <filesystem>

#include "src/dressup/kigae_list.h"
#include "src/game/warp.h"
#include "src/script/tev_script.h"
#include "src/state/save_data.h"
#include "src/tools/menu.h"
#include "tests/game/game_fixture.h"

namespace {

// Story skip is off here, so the opening script really runs. The checks at script phase + 2 catch
// the story screen while it is up, before the how-to-play pages have been shown.
TEST_F(GameSceneTest, AFreshSaveStartsInRoomOneWithTheOpeningAndThenTheHowToPlayPages) {
  StartGame(false);
  ASSERT_TRUE(RunUntil([&] { return Game()->m_phase == GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 2; }));
  EXPECT_EQ(Game()->m_scriptNo, 1);
  EXPECT_EQ(BgNo(), 1);
  EXPECT_TRUE(At("Story")->activeInHierarchy());
  EXPECT_FALSE(At("Menu/Info/Page0")->activeInHierarchy());
  // Fast-forward, once the script's own fade-in has uncovered the screen; choices are answered
  // with their first button.
  ASSERT_TRUE(RunUntil([&] { return HitAt(*At("Story/SkipButton")) == "Game/Story/SkipButton"; }));
  TapGame("Story/SkipButton");
  EXPECT_TRUE(Game()->m_scriptSkip);
  // The condition also acts: whenever it is evaluated with a choice on screen, it taps the first
  // button, because fast-forward alone would not answer it. The limit of 6000 leaves room for the
  // whole script.
  ASSERT_TRUE(RunUntil([&] {
    if (engine::Node* choice = At("Story/ScriptLayer/Select/Button0"); choice && choice->activeInHierarchy()) Tap(*choice);
    return Game()->m_phase == GAME_PARENT_SCENE_WAIT_PHASE;
  }, 6000));
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_SCRIPT_001));
  EXPECT_FALSE(At("Story")->activeInHierarchy());
  EXPECT_TRUE(At("Menu/Info/Page0")->activeInHierarchy());
  Frame();  // the save service starts the write requested at the script's end
  // SavedFlag reads save.bin back through the wardrobe-save tool, so this proves the flag reached
  // the disk, while the IsFlag check above covers the value in memory.
  EXPECT_TRUE(SavedFlag("FLAG_ID_SCRIPT_001"));
}

TEST_F(GameSceneTest, NewGameOnTheTitleLeadsIntoTheGame) {
  StartAtTitle();
  // Gives null while the title scene or the node does not exist yet, so the first wait below has
  // to succeed before the later lines may dereference the result.
  auto title = [&](const std::string& path) {
    engine::Scene* scene = eng->scenes().find("TitleScene");
    return scene ? scene->findPath("Title/" + path) : nullptr;
  };
  ASSERT_TRUE(RunUntil([&] { return title("NewGameButton") != nullptr; }));
  ASSERT_TRUE(RunUntil([&] { return events->screenPointOf(*title("NewGameButton")).has_value(); }));
  Frames(60);
  if (title("OtherMat")->activeInHierarchy()) Tap(*title("OtherMat/Panel/Close"));
  Frames(10);
  Tap(*title("NewGameButton"));
  // Any phase from the script wait onwards will do, since the test is about arriving in the game
  // and not about a particular step of the opening. Game() is null until the new scene exists,
  // hence the test before the member access.
  ASSERT_TRUE(RunUntil([&] { return Game() && Game()->m_phase >= GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE; }, 900));
  EXPECT_EQ(Root()->m_scene, "GameMainScene");
  EXPECT_EQ(BgNo(), 1);
}

// Skipping the story still has to set the script's flag and bring up the pages, just as if the
// script had been played.
TEST_F(GameSceneTest, StorySkipGoesStraightToRoomOneAndThePages) {
  StartGame(true);
  ASSERT_TRUE(UntilFreePlay());
  EXPECT_EQ(BgNo(), 1);
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_SCRIPT_001));
  EXPECT_TRUE(At("Menu/Info/Page0")->activeInHierarchy());
}

TEST_F(GameSceneTest, TheArrowsFollowTheRoomsNeighbours) {
  // With the opening marked as played, the game goes straight to free play and the arrows can be
  // tapped at once.
  SaveProgress({FLAG_ID_SCRIPT_001}, 1);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  // Room 1: left 13, right 17, no back.
  EXPECT_TRUE(At("LeftButton")->activeInHierarchy());
  EXPECT_FALSE(At("BackButton")->activeInHierarchy());
  TapGame("RightButton");
  EXPECT_EQ(BgNo(), 17);
  TapGame("LeftButton");
  EXPECT_EQ(BgNo(), 1);
  TapGame("LeftButton");
  EXPECT_EQ(BgNo(), 13);
  // The room in the progress data follows the room on screen: 1, 17, 1, then 13.
  EXPECT_EQ(GlobalData::GetBgNo(), 13);
  // Room 16 has only its back arrow.
  Game()->ChangeBG(16);
  EXPECT_FALSE(At("LeftButton")->activeInHierarchy());
  EXPECT_FALSE(At("RightButton")->activeInHierarchy());
  TapGame("BackButton");
  EXPECT_EQ(BgNo(), 13);
}

// The opening is already marked as played, so room 1 comes from the fallback for the unknown
// number 900, not from the start of a new game.
TEST_F(GameSceneTest, ASavedRoomTheSceneDoesNotHoldStartsInRoomOne) {
  SaveProgress({FLAG_ID_SCRIPT_001}, 900);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  EXPECT_EQ(BgNo(), 1);
}

TEST_F(GameSceneTest, TapsDuringTheInputBlockReachNothing) {
  SaveProgress({FLAG_ID_SCRIPT_001}, 1);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  Game()->ClickNG(true);
  TapGame("RightButton");
  TapGame("Toolbar/WarpButton");
  EXPECT_EQ(BgNo(), 1);
  EXPECT_FALSE(At("WarpBG")->activeInHierarchy());
  Game()->ClickNG(false);
  // The same tap now works, which shows that the block stopped it before and not a wrong path or a
  // disabled button.
  TapGame("RightButton");
  EXPECT_EQ(BgNo(), 17);
}

TEST_F(GameSceneTest, ARemarkShowsForTwoSecondsAndARoomChangeClearsTheLine) {
  SaveProgress({FLAG_ID_SCRIPT_001}, 1);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  TapRoom("Remark0");  // the coat stand
  EXPECT_EQ(InfoText(), GlobalData::GetStringData("ST_INFO_014"));
  // Without this, a string lookup that returned nothing would let the comparison above pass with
  // an empty line.
  EXPECT_FALSE(InfoText().empty());
  Frames(int(1.8f / kDt));
  EXPECT_FALSE(InfoText().empty());
  // 1.8 s plus 0.4 s makes 2.2 s, so the two checks lie on either side of the two-second limit.
  Frames(int(0.4f / kDt));
  EXPECT_TRUE(InfoText().empty());
  TapRoom("Remark0");
  // This follows the second remark directly, so the line is cleared by the room change and not by
  // the timer.
  TapGame("RightButton");
  EXPECT_TRUE(InfoText().empty());
}

TEST_F(GameSceneTest, EnteringTheGardenRoomWithStorySkipResetsTheDialsOfRoomsFiftyFiveToFiftySeven) {
  SaveProgress({FLAG_ID_SCRIPT_001, FLAG_ID_BG071_CLEAR, FLAG_ID_BG026_CLEAR}, 56);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  TapRoom("Dial0");
  TapRoom("Dial0");
  auto* dial = dynamic_cast<QuizLockRoom*>(Game()->m_resetBG2_2.get());
  ASSERT_NE(dial, nullptr);
  // Two taps make the value 2. This also confirms that the pointer belongs to the room just
  // tapped, so the 0 at the end means a reset and not an untouched dial. The pointer is kept
  // because InRoom looks in the current room, which changes below.
  EXPECT_EQ(dial->m_select->m_num[0], 2);
  Game()->ChangeBG(26);
  TapRoom("Hotspot");  // the open door: room 27
  EXPECT_EQ(BgNo(), 27);
  // The tight limit of 3 checks that a skipped story hands control back almost at once.
  ASSERT_TRUE(RunUntil([&] { return Game()->m_phase == GAME_PARENT_SCENE_WAIT_PHASE; }, 3));
  EXPECT_EQ(Game()->m_scriptNo, 2);
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_SCRIPT_002));
  EXPECT_EQ(dial->m_select->m_num[0], 0);
}

TEST_F(GameSceneTest, ToTitleIsIgnoredDuringAScriptAndLeavesFromFreePlay) {
  StartGame(false);
  ASSERT_TRUE(RunUntil([&] { return Game()->m_phase == GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 2; }));
  Game()->ToTitle();
  EXPECT_EQ(Game()->m_phase, GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 2);
  ASSERT_TRUE(RunUntil([&] { return HitAt(*At("Story/SkipButton")) == "Game/Story/SkipButton"; }));
  TapGame("Story/SkipButton");
  ASSERT_TRUE(RunUntil([&] {
    if (engine::Node* choice = At("Story/ScriptLayer/Select/Button0"); choice && choice->activeInHierarchy()) Tap(*choice);
    return Game()->m_phase == GAME_PARENT_SCENE_WAIT_PHASE;
  }, 6000));
  // The pages of the opening first, then the menu's way to the title.
  while (engine::Node* next = Find("Next")) Tap(*next);
  TapGame("Toolbar/MenuButton");
  // TapGame also finds hidden nodes, so the test must wait for the menu to show before tapping its
  // button.
  ASSERT_TRUE(RunUntil([&] { return At("Menu/Panel/Card/TitleButton")->activeInHierarchy(); }));
  TapGame("Menu/Panel/Card/TitleButton");
  EXPECT_EQ(Game()->m_phase, GAME_PARENT_SCENE_END_BO_WAIT_PHASE);
  EXPECT_TRUE(WaitForTitle());
}

TEST_F(GameSceneTest, AFoundPieceIsWornThroughTheOutfitListAndSaved) {
  SaveProgress({FLAG_ID_SCRIPT_001, FLAG_ID_TUTORIAL, FLAG_ID_BG010_ITEM_CENTER}, 1);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  TapGame("Toolbar/OkigaeButton");
  KigaeList* list = At("KigaeList")->getComponent<KigaeList>();
  ASSERT_TRUE(RunUntil([&] { return list->m_phase == 1 && !list->IsAnim(); }));  // the cat, shown
  TapGame("KigaeList/Root/Kinds/Kind2");
  TapGame("KigaeList/Root/List/Scroll/Content/Row2/Piece1");
  EXPECT_EQ(GlobalData::GetKigaeNo(0, KIGAE_KIND_TOPS, true), 1);
  TapGame("KigaeList/Root/KigaeClose");
  nlohmann::json saved = DumpSave();
  // DumpSave returns a discarded value when the output cannot be parsed, and indexing that would
  // throw.
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["kigae"][0][KIGAE_KIND_TOPS], 1) << saved.dump();
}

}  // namespace

namespace {

// Start-up by progress: which script plays first, and the dress-up tutorial's state.
struct StartCase {
  // Also becomes part of the test's name, so it must be unique and use letters, digits and
  // underscores.
  const char* name;
  std::vector<FLAG_ID> flags;
  int script;  // -1: none, straight to free play
  bool tutorial;
  bool dressUp;
};

// Neighbouring rows isolate one flag's effect: adding FLAG_ID_SCRIPT_002 to "clothes_taken" ends
// the tutorial but leaves dress-up on, and adding FLAG_ID_SCRIPT_SP_001 to "second_play_begins"
// changes the first script from 6 to none.
const StartCase kStarts[] = {
    {"new_game", {}, 1, false, false},
    {"first_play", {FLAG_ID_SCRIPT_001}, -1, false, false},
    {"clothes_taken", {FLAG_ID_SCRIPT_001, FLAG_ID_BG010_ITEM_UP}, -1, true, true},
    {"after_story_two", {FLAG_ID_SCRIPT_001, FLAG_ID_BG010_ITEM_UP, FLAG_ID_SCRIPT_002}, -1, false, true},
    {"second_play_begins", {FLAG_ID_SCRIPT_001, FLAG_ID_CLEAR, FLAG_ID_TUTORIAL}, 6, false, true},
    {"second_play", {FLAG_ID_SCRIPT_001, FLAG_ID_CLEAR, FLAG_ID_SCRIPT_SP_001, FLAG_ID_TUTORIAL}, -1, false, true},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of StartCase.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartTest : public GameSceneTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, TheSavedProgressPicksTheFirstScriptAndTheTutorial) {
  const StartCase& c = GetParam();
  // Must come before StartGame, which writes the current progress to save.bin and then boots from
  // it.
  for (FLAG_ID f : c.flags) GlobalData::SetFlag(f);
  StartGame();
  int first = -1;
  ASSERT_TRUE(RunUntil([&] {
    // Keeps the first script number seen. Free play does not count as a script phase, so
    // "first_play" leaves -1 while "new_game" records 1.
    if (Game()->m_phase >= GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE && first < 0) first = Game()->m_scriptNo;
    return Game()->m_phase == GAME_PARENT_SCENE_WAIT_PHASE;
  }, 900));
  EXPECT_EQ(first, c.script);
  EXPECT_EQ(At("Tuto")->activeSelf(), c.tutorial);
  EXPECT_EQ(Game()->m_okigaeBtn->interactable, c.dressUp);
  EXPECT_EQ(At("Card")->activeSelf(), GlobalData::IsFlag(FLAG_ID_CLEAR));
}

INSTANTIATE_TEST_SUITE_P(Progress, StartTest, ::testing::ValuesIn(kStarts), [](const auto& info) { return info.param.name; });

}  // namespace
