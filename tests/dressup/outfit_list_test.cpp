// The outfit list in the game's mode, in a fixture screen standing in for the game scene: the
// cat alone and the tutorial before the first ending, both characters afterwards, pieces shown
// by their flags and locked by cards or coins, the in-game grid and the owner's save, and the
// shared picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/render.h"
#include "src/dressup/kigae_list.h"
#include "src/dressup/kigae_list_btn.h"
#include "tests/title/title_fixture.h"

namespace {

// The game scene as the picker sees it: a screen whose bound "StartGameSave" is its save service.
class GameFixture : public ParentScene {
 public:
  // Counts the calls, so a test can tell one save from none or several.
  int m_saves = 0;
  void StartGameSave() { ++m_saves; }
};

// The scene text in Open adds the component by this name, and the method is bound under its own
// name so that it can be called by string.
WARDROBE_COMPONENT(GameFixture, "GameFixture") {
  t.base("ParentScene");
  t.method("StartGameSave", &GameFixture::StartGameSave);
}

class OutfitListTest : public TitleTest {
 protected:
  // The flags travel through save.bin: they are set, written out and cleared from memory, and the
  // title's start has to bring them back. Flags left only in memory would be lost at Clear.
  void Open(bool cleared, std::initializer_list<FLAG_ID> flags) {
    for (FLAG_ID f : flags) GlobalData::SetFlag(f);
    if (cleared) GlobalData::SetFlag(FLAG_ID_CLEAR);
    WriteFile("save.bin", GlobalData::GetSaveBin());
    Clear();
    StartTitle();
    // The list is placed below the node that carries GameFixture, with a camera of its own whose
    // orthographic size is half the screen's 960 height.
    auto doc = nlohmann::json::parse(R"({"nodes": [
      {"name": "FixtureCamera", "size": [540, 960],
       "components": [{"type": "Camera", "orthographicSize": 480, "depth": 5, "clearColor": "#000000"}]},
      {"name": "Game", "size": [540, 960], "components": [{"type": "GameFixture"}],
       "children": [{"prefab": "prefabs/KigaeList", "name": "KigaeList"}]}]})");
    auto scene = eng->scenes().loadFromJson("GameFixture", doc, "game_fixture.json");
    ASSERT_TRUE(scene.ok()) << scene.error().message;
    fixture = scene.value()->findPath("Game")->getComponent<GameFixture>();
    list = scene.value()->findPath("Game/KigaeList")->getComponent<KigaeList>();
    Frames(2);
    list->OnStart(true);  // what the game binds to "OkigaeButton"
    // The tests begin with the opening animation over, so their first tap meets a list at rest.
    ASSERT_TRUE(RunUntil([&] { return !list->IsAnim(); }));
    Frames(2);
  }
  // Paths count from the list's Root, and an empty path stands for Root itself, as the check for
  // the hidden list uses it.
  engine::Node* Node(const std::string& path) { return list->node().findChild("Root/" + path); }
  // Kind 2 and number 1 give Row2/Piece1. Pieces count from 1, with 0 meaning nothing worn, while
  // the characters' m_Top counts from 0, so piece 1 is m_Top[0].
  engine::Node* Piece(int kind, int no) {
    return Node("List/Scroll/Content/Row" + std::to_string(kind) + "/Piece" + std::to_string(no));
  }
  void TapNode(const std::string& path) {
    engine::Node* n = Node(path);
    ASSERT_NE(n, nullptr) << path;
    Tap(*n);
  }
  void TapPiece(int kind, int no) { Tap(*Piece(kind, no)); }
  std::string NumText(int kind, int no) { return Piece(kind, no)->findChild("NumText")->getComponent<engine::Label>()->text; }
  OshareChara* Cat() { return list->m_neko.get(); }
  OshareChara* Bear() { return list->m_kuma.get(); }

  GameFixture* fixture = nullptr;
  KigaeList* list = nullptr;
};

TEST_F(OutfitListTest, BeforeTheFirstEndingTheCatIsDressedWithTheTutorialAndTheListAsksTheGameToSave) {
  Open(false, {FLAG_ID_BG010_ITEM_DOWN, FLAG_ID_BG010_ITEM_CENTER});
  // Nobody has been tapped yet: with one character there is no choice to make, so the list skips
  // phase 0.
  EXPECT_EQ(list->m_phase, 1) << "the cat is chosen at once";
  EXPECT_FALSE(Node("Stage/Chara1")->activeInHierarchy()) << "no bear before the first ending";
  ASSERT_TRUE(Node("Tuto")->activeSelf());
  EXPECT_EQ(list->m_tutoText->text, GlobalData::GetStringData("ST_TUTO002"));
  EXPECT_TRUE(Node("Tuto/Arrow0")->activeSelf()) << "the straw hat is found: head";
  EXPECT_TRUE(Node("Tuto/Arrow1")->activeSelf()) << "the garden shirt is found: tops";
  EXPECT_FALSE(Node("Tuto/Arrow2")->activeSelf()) << "the trousers are not found";

  // Choosing a kind moves the tutorial on: the arrow at the kind goes away, and another arrow and
  // a new text point to the pieces.
  TapNode("Kinds/Kind2");
  EXPECT_EQ(list->GetSelectKind(), KIGAE_KIND_TOPS);
  EXPECT_FALSE(Node("Tuto/Arrow1")->activeSelf());
  EXPECT_TRUE(Node("Tuto/Arrow3")->activeSelf()) << "now into the list";
  EXPECT_EQ(list->m_tutoText->text, GlobalData::GetStringData("ST_TUTO003"));
  EXPECT_TRUE(Piece(2, 1)->activeSelf());
  // Numbers 2 to 5 exist as nodes but stay hidden, because none of the flags set above belongs to
  // them.
  for (int no = 2; no <= 5; ++no) EXPECT_FALSE(Piece(2, no)->activeSelf()) << no;

  // Putting on a piece is the tutorial's last step: it dresses character 0, sets the tutorial flag
  // and hides the tutorial.
  TapPiece(2, 1);
  EXPECT_EQ(GlobalData::GetKigaeNo(0, KIGAE_KIND_TOPS, true), 1);
  EXPECT_TRUE(Cat()->m_Top[0]->activeSelf());
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_TUTORIAL));
  EXPECT_FALSE(Node("Tuto")->activeSelf());

  // One press closes the list here, since there is no choice of character to go back to.
  TapNode("KigaeClose");
  EXPECT_TRUE(list->IsEnd());
  EXPECT_EQ(fixture->m_saves, 1);
  // IsEnd is already true while the exit animation runs; the root is hidden only when that is
  // over.
  ASSERT_TRUE(RunUntil([&] { return !Node("")->activeSelf(); })) << "the exit hides the list";
}

TEST_F(OutfitListTest, AfterItBothAreDressedAndCardAndCoinPiecesAreLocked) {
  // The tutorial flag is set beforehand, so the tutorial does not take part in this test.
  Open(true, {FLAG_ID_TUTORIAL, FLAG_ID_BG010_ITEM_CENTER, FLAG_ID_BG035_ITEM_LEFT, FLAG_ID_BG051_ITEM_CENTER,
              FLAG_ID_BG010_ITEM_UP2, FLAG_ID_BG011_ITEM});
  // Phase 0 waits for a character, with the mask and the prompt shown; tapping Chara0 or Chara1
  // leads to phase 1 or 2.
  EXPECT_EQ(list->m_phase, 0);
  EXPECT_TRUE(Node("Mask")->activeSelf());
  EXPECT_EQ(list->m_infoText->text, GlobalData::GetStringData("ST_MAIN012"));
  EXPECT_TRUE(Node("Stage/Chara1")->activeInHierarchy());
  TapNode("Stage/Chara1");
  EXPECT_EQ(list->m_phase, 2);
  TapNode("Kinds/Kind2");
  for (int no = 1; no <= 5; ++no) EXPECT_TRUE(Piece(2, no)->activeSelf()) << no;
  // Pieces stand side by side, centred in their steps: number 4 has three before it, so its centre
  // is at three and a half steps.
  EXPECT_FLOAT_EQ(Piece(2, 4)->position.x, 3 * KigaeList::kButtonStep + KigaeList::kButtonStep / 2);
  auto* cardPiece = Piece(2, 4)->getComponent<KigaeListBtn>();
  EXPECT_FALSE(cardPiece->interactable) << "2 of 7 cards";
  EXPECT_EQ(NumText(2, 4), "X7");
  EXPECT_TRUE(Piece(2, 4)->findChild("CardImg")->activeSelf());
  EXPECT_FALSE(Piece(2, 5)->getComponent<KigaeListBtn>()->interactable) << "coin pieces are for the shop";
  EXPECT_EQ(NumText(2, 5), "X150");
  EXPECT_TRUE(Piece(2, 5)->findChild("CoinImg")->activeSelf());

  // A tap on a locked piece must change nothing: the bear's tops stay at 0, nothing worn.
  TapPiece(2, 4);
  EXPECT_EQ(GlobalData::GetKigaeNo(1, KIGAE_KIND_TOPS, true), 0);
  TapPiece(2, 2);
  EXPECT_EQ(GlobalData::GetKigaeNo(1, KIGAE_KIND_TOPS, true), 2);
  // Piece 2 is index 1. The cat is checked too, as only the chosen character may change.
  EXPECT_TRUE(Bear()->m_Top[1]->activeSelf());
  EXPECT_FALSE(Cat()->m_Top[1]->activeSelf());

  // Back with a character chosen returns to the choice; back again closes.
  TapNode("KigaeClose");
  EXPECT_EQ(list->m_phase, 0);
  EXPECT_FALSE(list->IsEnd());
  TapNode("KigaeClose");
  EXPECT_TRUE(list->IsEnd());
}

TEST_F(OutfitListTest, TheSharedPictureIsAPngOfTheDressedCharacters) {
  Open(true, {FLAG_ID_TUTORIAL, FLAG_ID_BG010_ITEM_CENTER});
  TapNode("Stage/Chara0");
  TapNode("Kinds/Kind2");
  TapPiece(2, 1);  // the green garden shirt
  TapNode("ShareButton");
  EXPECT_TRUE(list->IsSharing());
  // Called directly, so the second press arrives while the first is surely still being worked on.
  list->OnShareBtn();  // a second press while sharing does nothing
  // The picture takes some frames to make, so the file is read only once sharing has ended.
  ASSERT_TRUE(RunUntil([&] { return !list->IsSharing(); }));
  std::filesystem::path file = data.path() / KigaeList::kShareFileName;
  auto bytes = ReadFile(KigaeList::kShareFileName);
  auto picture = engine::decodePng(bytes, file.string());
  ASSERT_TRUE(picture.ok()) << picture.error().message;
  EXPECT_EQ(picture->width, 540);
  EXPECT_EQ(picture->height, 420);
  int shirt = 0, fur = 0;
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x) {
      const uint8_t* p = picture->at(x, y);
      // A pixel counts when each channel is less than 8 from the shirt's green: for red, 0x6B is
      // 107, so 100 to 114 pass. The margin allows for slight blending.
      if (std::abs(p[0] - 0x6B) < 8 && std::abs(p[1] - 0xAA) < 8 && std::abs(p[2] - 0x5C) < 8) ++shirt;
      if (std::abs(p[0] - 0xC8) < 8 && std::abs(p[1] - 0xA2) < 8 && std::abs(p[2] - 0x7A) < 8) ++fur;
    }
  // The picture has 540 x 420 = 226800 pixels, so these are low bounds that show a drawn figure
  // without fixing its exact outline.
  EXPECT_GT(shirt, 2000) << "the cat's shirt";
  // Only the cat was chosen and dressed, so this shows that the picture holds both characters.
  EXPECT_GT(fur, 5000) << "the bear";
  EXPECT_TRUE(std::filesystem::exists(data.path() / "shared" / KigaeList::kShareFileName)) << "handed to the share action";
}

}  // namespace
