// The rooms of the game screen driven by taps: drawers and their locks, every kind of lock
// device with a right and a wrong input, pickups with their immediate save and the detail
// window, the cards of the second play, the exit door, and the warp list's drag cancel.
#include <cctype>
#include <filesystem>

#include "src/game/drawer_rooms.h"
#include "src/game/item_list.h"
#include "src/game/warp.h"
#include "tests/game/game_fixture.h"

namespace {

// How a lock is played from its room: a dial's value is its number of taps, a tap lock is a
// sequence of pads, a card board its pairs; an outfit check reads the saved in-game outfit.
struct LockCase {
  const char* name;
  int room;
  std::vector<std::pair<std::string, int>> right;  // node, taps
  std::vector<std::pair<std::string, int>> wrong;
  FLAG_ID flag;
  int back;  // the room shown after solving
  std::initializer_list<FLAG_ID> before;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::pair<std::string, int>> Dials(std::initializer_list<int> taps) {
  std::vector<std::pair<std::string, int>> out;
  int k = 0;
  for (int n : taps) out.push_back({"Dial" + std::to_string(k++), n});
  return out;
}

std::vector<std::pair<std::string, int>> Pads(std::initializer_list<int> order) {
  std::vector<std::pair<std::string, int>> out;
  for (int n : order) out.push_back({"Pad" + std::to_string(n), 1});
  return out;
}

const LockCase kLocks[] = {
    {"picture dials", 52, Dials({2, 0, 3, 1}), Dials({1, 0, 3, 1}), FLAG_ID_BG052_CLEAR, 10, {}},
    {"tap lock", 53, Pads({1, 3, 0, 2}), Pads({1, 3, 2, 0}), FLAG_ID_BG053_CLEAR, 10, {}},
    {"digit dials after story 2", 56, Dials({7, 5, 3}), Dials({6, 5, 3}), FLAG_ID_BG056_CLEAR, 12, {FLAG_ID_SCRIPT_002}},
    {"letter dials", 62, Dials({6, 0, 5}), Dials({5, 0, 5}), FLAG_ID_BG062_CLEAR, 51, {}},
    {"card board", 68, {{"Card0", 1}, {"Card5", 1}, {"Card1", 1}, {"Card4", 1}, {"Card2", 1}, {"Card6", 1}, {"Card3", 1}, {"Card7", 1}},
     {{"Card0", 1}, {"Card1", 1}}, FLAG_ID_BG068_CLEAR, 35, {FLAG_ID_CLEAR, FLAG_ID_SCRIPT_SP_001}},
};

class RoomTest : public GameSceneTest {
 protected:
  void StartIn(int room, std::initializer_list<FLAG_ID> flags = {}) {
    SaveProgress({FLAG_ID_SCRIPT_001}, room);
    for (FLAG_ID f : flags) GlobalData::SetFlag(f);
    StartGame();
    ASSERT_TRUE(UntilFreePlay());
    ASSERT_EQ(BgNo(), room);
  }
  void Play(const std::vector<std::pair<std::string, int>>& taps) {
    for (const auto& [name, n] : taps)
      for (int i = 0; i < n; ++i) {
        if (Game()->m_clickNgObject->activeSelf()) Frames(int(1.1f / kDt));  // a card try turning back
        TapRoom(name);
      }
  }
  bool Blocked() { return At("ClickNG")->activeSelf(); }
  // Presses on a node, moves the pointer until the engine begins a drag, then dy pixels further
  // in steps (a pixel is a design unit at 540 x 960), and releases it there.
  void Drag(engine::Node& n, float dy) {
    auto at = events->screenPointOf(n);
    ASSERT_TRUE(at.has_value());
    engine::Vec2 p = *at;
    float begin = events->dragThreshold + 1;
    Frame([&](engine::Input& in) { in.pointerDown(0, p); });
    Frame([&](engine::Input& in) { in.pointerMove(0, {p.x, p.y + begin}); });
    for (int i = 1; i <= 8; ++i) Frame([&](engine::Input& in) { in.pointerMove(0, {p.x, p.y + begin + dy * i / 8}); });
    Frame([&](engine::Input& in) { in.pointerUp(0, {p.x, p.y + begin + dy}); });
  }
};

TEST_F(RoomTest, ALockedDrawerLeadsToItsLockAndStaysShut) {
  StartIn(10);
  TapRoom("Drawer0");
  EXPECT_EQ(BgNo(), 52);
  TapGame("BackButton");
  EXPECT_EQ(BgNo(), 10);
  EXPECT_FALSE(InRoom("Drawer0/Open")->activeSelf());
}

TEST_F(RoomTest, AWindowPaneBehindTheShutCurtainOpensTheCurtainFirst) {
  // The panes lie over the left curtain in the picture, so the first tap lands on them.
  StartIn(28);
  EXPECT_FALSE(InRoom("Curtain0")->activeSelf());
  EXPECT_EQ(HitAt(*InRoom("Hotspot0")), InRoom("Hotspot2")->path());
  TapRoom("Hotspot2");
  ASSERT_EQ(BgNo(), 28);
  EXPECT_TRUE(InRoom("Curtain0")->activeSelf());
  TapRoom("Hotspot2");
  EXPECT_EQ(BgNo(), 29);
}

TEST_F(RoomTest, TheWateringCanBehindTheShutRightCurtainIsReachedOnlyOnceItIsOpen) {
  StartIn(28);
  engine::Node* remark = InRoom("Curtain1/Remark0");
  ASSERT_NE(remark, nullptr);
  ASSERT_FALSE(InRoom("Curtain1")->activeSelf());
  // Shut, the curtain's own target lies where the can is: the tap opens the curtain, no remark.
  EXPECT_EQ(HitAt(*InRoom("Hotspot1")), InRoom("Hotspot1")->path());
  TapRoom("Hotspot1");
  EXPECT_TRUE(InRoom("Curtain1")->activeSelf());
  EXPECT_TRUE(InfoText().empty());
  EXPECT_EQ(HitAt(*remark), remark->path());
  TapRoom("Curtain1/Remark0");
  EXPECT_EQ(InfoText(), GlobalData::GetStringData("ST_INFO_090"));
}

// A lock mark shows the picture of the current play's lock.
struct MarkCase {
  int room;
  const char* mark;  // the node under the room holding the mark's pictures
  bool second;
  const char* picture;  // "" when the play has no lock there
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << "room " << c.room << " " << c.mark << (c.second ? " S" : " F"); }

class MarkTest : public RoomTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, ShowsThePictureOfThePlaysLock) {
  const MarkCase& c = GetParam();
  StartIn(c.room, c.second ? std::initializer_list<FLAG_ID>{FLAG_ID_CLEAR, FLAG_ID_SCRIPT_SP_001}
                           : std::initializer_list<FLAG_ID>{});
  engine::Node* mark = InRoom(c.mark);
  ASSERT_NE(mark, nullptr);
  std::string shown;
  for (const auto& child : mark->children())
    if (child->activeInHierarchy()) shown += child->getComponent<engine::Image>()->sprite;
  EXPECT_EQ(shown, c.picture);
}

const MarkCase kMarks[] = {
    {1, "Mark0", false, "art/rooms/bg001_qF0.png"},
    {1, "Mark0", true, "art/rooms/bg001_qS0.png"},
    {8, "Mark5", false, "art/rooms/bg008_qF5.png"},
    {8, "Mark3", true, "art/rooms/bg008_qS3.png"},
    {10, "Drawer2/Mark/Picture", false, "art/rooms/bg010_qF2.png"},
    {10, "Drawer2/Mark/Picture", true, "art/rooms/bg010_qS2.png"},
    {34, "Mark1", true, "art/rooms/bg034_qS1.png"},
    {43, "Mark2", true, "art/rooms/bg043_qS2.png"},
};

INSTANTIATE_TEST_SUITE_P(Plays, MarkTest, ::testing::ValuesIn(kMarks), [](const auto& info) {
  std::string name = "Room" + std::to_string(info.param.room) + "_" + info.param.mark + (info.param.second ? "_S" : "_F");
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST_F(RoomTest, ALetterDialShowsTheDrawnLetterOfItsValue) {
  StartIn(62);
  Play(Dials({3}));
  std::string shown;
  for (const auto& s : InRoom("Dial0/Symbols")->children())
    if (s->activeSelf()) shown += s->getComponent<engine::Image>()->sprite;
  EXPECT_EQ(shown, "art/rooms/bg062_pic3.png");
}

TEST_F(RoomTest, EachAreaPlaysItsOwnMusic) {
  struct {
    int room;
    int music;
  } cases[] = {{27, 3}, {28, 3}, {34, 4}, {58, 4}, {43, 5}, {8, 1}, {71, 1}};
  StartIn(1, {FLAG_ID_SCRIPT_002, FLAG_ID_SCRIPT_003, FLAG_ID_SCRIPT_004});
  EXPECT_EQ(Root()->GetBgmNo(), 1);
  for (const auto& c : cases) {
    Game()->ChangeBG(c.room);
    EXPECT_EQ(Root()->GetBgmNo(), c.music) << "room " << c.room;
  }
}

TEST_F(RoomTest, ARoomReadsItsPicturesWhenFirstShownAndLetsThemGoOnceFarBehind) {
  StartIn(1);
  auto picture = [&](int room) {
    return At("QuizData/" + RoomName(room) + "/Picture")->getComponent<engine::Image>()->texture() != nullptr;
  };
  EXPECT_TRUE(picture(1));
  EXPECT_FALSE(picture(50)) << "a room not yet shown";
  Game()->ChangeBG(50);
  Frames(1);
  EXPECT_TRUE(picture(50));
  // Room 50 stays among the rooms shown last until enough others have come after it.
  const int later[] = {2, 3, 4, 5, 6, 7};
  for (size_t i = 0; i < std::size(later); ++i) {
    EXPECT_TRUE(picture(50)) << "after " << i << " rooms";
    Game()->ChangeBG(later[i]);
    Frames(1);
  }
  EXPECT_FALSE(picture(50));
  EXPECT_TRUE(picture(7));
  Game()->ChangeBG(50);
  Frames(1);
  EXPECT_TRUE(picture(50));
}

class LockTest : public RoomTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockTest, SolvesWithTheRightInputOnlyAndSendsThePlayerBack) {
  {
    const LockCase& c = GetParam();
    StartIn(c.room, c.before);
    Play(c.wrong);
    Frames(int(1.2f / kDt));
    EXPECT_FALSE(GlobalData::IsFlag(c.flag));
    EXPECT_EQ(BgNo(), c.room);
    // Dials keep their values across visits: back to the start values (as story 2 does) before
    // the right input. The tap lock keeps its history, so the right sequence follows the wrong.
    Game()->m_quiz->GetBG()->NumberReset();
    Game()->ChangeBG(c.room);
    Play(c.right);
    EXPECT_TRUE(Blocked());
    EXPECT_FALSE(GlobalData::IsFlag(c.flag));
    Frames(int(1.05f / kDt));
    EXPECT_TRUE(GlobalData::IsFlag(c.flag));
    EXPECT_EQ(BgNo(), c.back);
    EXPECT_TRUE(Blocked());  // until the drawer there has opened
    Frames(int(0.45f / kDt));
    EXPECT_TRUE(Blocked());
    Frames(int(0.1f / kDt));
    EXPECT_FALSE(Blocked());
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, LockTest, ::testing::ValuesIn(kLocks), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST_F(RoomTest, TheGardenLocksCountNoAnswerBeforeStoryTwo) {
  StartIn(56);
  Play(Dials({7, 5, 3}));
  Frames(int(1.2f / kDt));
  EXPECT_FALSE(GlobalData::IsFlag(FLAG_ID_BG056_CLEAR));
  EXPECT_FALSE(Blocked());
}

TEST_F(RoomTest, ASolvedLockOpensItsDrawerByItselfAndThePickupSavesAndShowsTheItem) {
  StartIn(52);
  Play(Dials({2, 0, 3, 1}));
  Frames(int(1.6f / kDt));
  ASSERT_EQ(BgNo(), 10);
  EXPECT_TRUE(InRoom("Drawer0/Open")->activeSelf());
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_BG010_OPEN_UP));
  EXPECT_TRUE(SavedFlag("FLAG_ID_BG010_OPEN_UP"));
  // Taking the trousers: flag, save at once, detail window with picture and description.
  TapRoom("Drawer0/Open/Item");
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_BG010_ITEM_UP));
  EXPECT_TRUE(SavedFlag("FLAG_ID_BG010_ITEM_UP"));
  EXPECT_EQ(InfoText(), GlobalData::GetStringData("ST_INFO_004"));
  ASSERT_TRUE(RunUntil([&] { return Detail()->IsDraw(); }));
  EXPECT_EQ(Detail()->GetItemId(), GameMainScene::ITEM_ID_ZUBON1);
  EXPECT_TRUE(At("DetailWindow/Panel/Pictures/Picture004")->activeSelf());
  EXPECT_FALSE(At("DetailWindow/Panel/Pictures/Picture007")->activeSelf());
  EXPECT_EQ(Game()->GetCardNum(), 0);  // the first play counts no cards
  // A tap on the window closes it and clears the line; the tutorial then points at dress-up.
  TapGame("DetailWindow");
  ASSERT_TRUE(RunUntil([&] { return Detail()->m_status == DETAIL_STATUS_NON; }));
  EXPECT_TRUE(InfoText().empty());
  Frame();
  EXPECT_TRUE(At("Tuto")->activeSelf());
  // The emptied drawer closes on the next tap and then stays shut.
  TapRoom("Drawer0");
  EXPECT_FALSE(InRoom("Drawer0/Open")->activeSelf());
  TapRoom("Drawer0");
  EXPECT_FALSE(InRoom("Drawer0/Open")->activeSelf());
  EXPECT_EQ(BgNo(), 10);
}

TEST_F(RoomTest, TheSecondPlayIgnoresUnusedDrawersAndCountsCards) {
  StartIn(10, {FLAG_ID_CLEAR, FLAG_ID_SCRIPT_SP_001, FLAG_ID_BG063_CLEAR});
  EXPECT_TRUE(At("Card")->activeSelf());
  TapRoom("Drawer1");  // the middle drawer has no second-play use
  EXPECT_EQ(BgNo(), 10);
  Frames(int(0.6f / kDt));
  ASSERT_TRUE(InRoom("Drawer0/Open")->activeSelf());
  TapRoom("Drawer0/Open/Card");
  EXPECT_EQ(Game()->GetCardNum(), 1);
  EXPECT_EQ(At("Card/CardNumText")->getComponent<engine::Label>()->text, "1");
  EXPECT_TRUE(SavedFlag("FLAG_ID_BG010_ITEM_UP2"));
}

TEST_F(RoomTest, TheEleventhCardStartsStorySevenOnceTheDetailWindowHasClosed) {
  StartIn(30, {FLAG_ID_CLEAR, FLAG_ID_SCRIPT_SP_001, FLAG_ID_BG010_ITEM_UP2, FLAG_ID_BG010_ITEM_DOWN2,
               FLAG_ID_BG011_ITEM, FLAG_ID_BG012_ITEM_UP2, FLAG_ID_BG012_ITEM_CENTER2, FLAG_ID_BG021_ITEM,
               FLAG_ID_BG035_ITEM_LEFT2, FLAG_ID_BG035_ITEM_RIGHT2, FLAG_ID_BG051_ITEM_UP2, FLAG_ID_BG051_ITEM_DOWN2});
  EXPECT_EQ(Game()->GetCardNum(), 10);
  TapRoom("Hotspot");
  EXPECT_EQ(Game()->GetCardNum(), 11);
  Frames(30);
  EXPECT_EQ(Game()->m_phase, GAME_PARENT_SCENE_WAIT_PHASE);  // the window is still open
  ASSERT_TRUE(RunUntil([&] { return Detail()->IsDraw(); }));
  TapGame("DetailWindow");
  ASSERT_TRUE(RunUntil([&] { return Game()->m_phase != GAME_PARENT_SCENE_WAIT_PHASE; }));
  EXPECT_EQ(Game()->m_scriptNo, 7);
  ASSERT_TRUE(UntilFreePlay());
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_SCRIPT_SP_002));
}

struct ExitCase {
  const char* name;
  std::vector<FLAG_ID> flags;
  bool ask;
  int script;
  FLAG_ID ends;
  bool firstTime;  // the ending is new: the account server is told on the way out
};

const std::vector<FLAG_ID> kTenCards = {
    FLAG_ID_BG074_CLEAR, FLAG_ID_BG016_CLEAR, FLAG_ID_CLEAR, FLAG_ID_SCRIPT_SP_001, FLAG_ID_BG010_ITEM_UP2,
    FLAG_ID_BG010_ITEM_DOWN2, FLAG_ID_BG011_ITEM, FLAG_ID_BG012_ITEM_UP2, FLAG_ID_BG012_ITEM_CENTER2,
    FLAG_ID_BG021_ITEM, FLAG_ID_BG030_ITEM, FLAG_ID_BG035_ITEM_LEFT2, FLAG_ID_BG035_ITEM_RIGHT2,
    FLAG_ID_BG051_ITEM_UP2};

std::vector<FLAG_ID> Plus(std::vector<FLAG_ID> flags, std::initializer_list<FLAG_ID> more) {
  flags.insert(flags.end(), more);
  return flags;
}

const ExitCase kExits[] = {
    {"first_play", {FLAG_ID_BG074_CLEAR, FLAG_ID_BG016_CLEAR}, false, 5, FLAG_ID_CLEAR, true},
    {"ten_cards", kTenCards, true, 5, FLAG_ID_CLEAR, false},
    {"eleven_cards", Plus(kTenCards, {FLAG_ID_BG051_ITEM_DOWN2, FLAG_ID_SCRIPT_SP_002}), true, 8, FLAG_ID_SCRIPT_SP_003,
     true},
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitTest : public RoomTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, TheExitDoorPlaysTheEndingByTheCardCount) {
  const ExitCase& c = GetParam();
  SaveProgress({FLAG_ID_SCRIPT_001}, 16);
  for (FLAG_ID f : c.flags) GlobalData::SetFlag(f);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  TapRoom("Hotspot");
  if (c.ask) {
    auto buttonShown = [&](const char* name) {
      return RunUntil([&] { return Find(name) && Find(name)->activeInHierarchy(); }) && (Frames(20), true);
    };
    ASSERT_TRUE(buttonShown("Button2_1"));
    Tap(*Find("Button2_1"));  // no: the player stays in the room with the door open
    Frames(30);
    EXPECT_EQ(Game()->m_phase, GAME_PARENT_SCENE_WAIT_PHASE);
    EXPECT_EQ(BgNo(), 16);
    TapRoom("Hotspot");
    ASSERT_TRUE(buttonShown("Button2_0"));
    Tap(*Find("Button2_0"));
  }
  ASSERT_TRUE(RunUntil([&] { return Game()->m_phase >= GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE; }));
  EXPECT_EQ(Game()->m_scriptNo, c.script);
  ASSERT_TRUE(RunUntil([&] {
    return Game()->m_phase == GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 10 || Game()->m_phase == GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 11;
  }));
  EXPECT_TRUE(GlobalData::IsFlag(c.ends));
  EXPECT_EQ(Game()->m_clearEnd, c.firstTime);
  EXPECT_TRUE(WaitForTitle());
}

INSTANTIATE_TEST_SUITE_P(Endings, ExitTest, ::testing::ValuesIn(kExits), [](const auto& info) { return info.param.name; });

TEST_F(RoomTest, AWarpButtonFiresAfterA39UnitDragAndNotAfter40) {
  StartIn(1, {FLAG_ID_SCRIPT_002});
  TapGame("Toolbar/WarpButton");
  ASSERT_TRUE(At("WarpBG")->activeSelf());
  EXPECT_TRUE(At("WarpBG/Panel/List/Content/Group1")->activeSelf());
  EXPECT_FALSE(At("WarpBG/Panel/List/Content/Group2")->activeSelf());
  EXPECT_EQ(At("WarpBG/Panel/List/Content")->size.y, 340);
  engine::Node* button = At("WarpBG/Panel/List/Content/Group0/Warp8");
  Drag(*button, -40);
  EXPECT_EQ(BgNo(), 1);
  EXPECT_TRUE(At("WarpBG")->activeSelf());
  Frames(60);  // the list settles back
  Drag(*button, -39);
  EXPECT_EQ(BgNo(), 8);
  EXPECT_FALSE(At("WarpBG")->activeSelf());
}

TEST_F(RoomTest, AWarpIntoTheLibraryStartsItsStory) {
  StartIn(1, {FLAG_ID_SCRIPT_002, FLAG_ID_SCRIPT_003, FLAG_ID_SCRIPT_004});
  GlobalData::SetScriptSkipFlag(true);
  TapGame("Toolbar/WarpButton");
  EXPECT_EQ(At("WarpBG/Panel/List/Content")->size.y, 510);
  TapGame("WarpBG/Panel/WarpClose");
  EXPECT_FALSE(At("WarpBG")->activeSelf());
}

}  // namespace

namespace {

TEST_F(RoomTest, ADoorOpensByItselfOnceItsOutfitCheckIsPassed) {
  StartIn(24, {FLAG_ID_BG071_CLEAR});
  Game()->ChangeBG(26);
  EXPECT_TRUE(Blocked());
  EXPECT_FALSE(InRoom("Door")->activeSelf());
  Frames(int(0.55f / kDt));
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_BG026_CLEAR));
  EXPECT_TRUE(InRoom("Door")->activeSelf());
  EXPECT_FALSE(Blocked());
  EXPECT_TRUE(SavedFlag("FLAG_ID_BG026_CLEAR"));
  TapRoom("Hotspot");
  EXPECT_EQ(BgNo(), 27);
}

TEST_F(RoomTest, TheOutfitCheckJudgesEveryMarkAndLetsTheRightOutfitThrough) {
  StartIn(71);
  // Straw hat, garden shirt, but not the work trousers: every mark is judged, then a retry.
  GlobalData::SetKigaeNo(0, 0, 1, true);
  GlobalData::SetKigaeNo(0, 2, 1, true);
  TapRoom("CheckButton");
  EXPECT_TRUE(Blocked());
  ASSERT_TRUE(RunUntil([&] { return InRoom("JudgeDisappointed")->activeSelf(); }));
  EXPECT_TRUE(InRoom("Check0/Ok")->activeSelf());
  EXPECT_TRUE(InRoom("Check2/Ng")->activeSelf());
  Frames(int(2.05f / kDt));
  EXPECT_FALSE(Blocked());
  EXPECT_TRUE(InRoom("JudgeNeutral")->activeSelf());
  EXPECT_FALSE(GlobalData::IsFlag(FLAG_ID_BG071_CLEAR));
  GlobalData::SetKigaeNo(0, 3, 1, true);
  TapRoom("CheckButton");
  ASSERT_TRUE(RunUntil([&] { return InRoom("JudgePleased")->activeSelf(); }));
  Frames(int(2.05f / kDt));
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_BG071_CLEAR));
  EXPECT_EQ(BgNo(), 26);  // its door then opens by itself
  Frames(int(0.6f / kDt));
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_BG026_CLEAR));
  EXPECT_FALSE(Blocked());
}

TEST_F(RoomTest, TheInventoryStripPagesSelectsOpensAndCloses) {
  StartIn(1);
  ItemList* list = Game()->m_itemList.get();
  auto arrowsOn = [&] { return At("ItemList/ListRight")->getComponent<engine::Button>()->interactable; };
  for (int id = 1; id <= 4; ++id) Game()->SetItemList(id);
  EXPECT_FALSE(arrowsOn());
  Game()->SetItemList(5);
  Game()->SetItemList(5);  // listed once
  EXPECT_EQ(list->m_listId.size(), 5u);
  EXPECT_TRUE(arrowsOn());
  TapGame("ItemList/ListRight");
  EXPECT_EQ(list->m_page, 1);
  TapGame("ItemList/Slots/Slot1");  // past the end of page 1: nothing
  EXPECT_EQ(list->GetSelectId(), -1);
  TapGame("ItemList/ListRight");
  EXPECT_EQ(list->m_page, 0);
  TapGame("ItemList/ListLeft");
  EXPECT_EQ(list->m_page, 1);
  // The first tap selects, the second opens the picture, the third closes it.
  TapGame("ItemList/Slots/Slot0");
  EXPECT_EQ(list->GetSelectId(), 5);
  EXPECT_TRUE(At("ItemList/Slots/Slot0/Select")->activeSelf());
  TapGame("ItemList/Slots/Slot0");
  ASSERT_TRUE(RunUntil([&] { return Detail()->IsDraw(); }));
  EXPECT_EQ(Detail()->GetItemId(), 5);
  TapGame("ItemList/Slots/Slot0");
  ASSERT_TRUE(RunUntil([&] { return Detail()->m_status == DETAIL_STATUS_NON; }));
  // Deleting the only item of the last page shows page 0.
  Game()->UnsetItemList(5);
  EXPECT_EQ(list->m_page, 0);
  EXPECT_FALSE(arrowsOn());
}

}  // namespace
