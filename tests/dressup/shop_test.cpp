// The dress-up shop scene against a real server: entering after the version check, the download
// and a new account; the seeded campaign and the progress code of a cleared save; dressing with
// owned pieces (built-in and loaded by key); buying, a refused buy, codes, favourites across a
// reload; a lost server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/services.h"
#include "engine/render/image_component.h"
#include "src/dressup/coin_campaign.h"
#include "src/state/kigae_save_data.h"
#include "tests/dressup/shop_fixture.h"

namespace {

// Plays the shop through taps on named nodes, then checks scene members, GlobalData and the save
// file. SetUp starts and seeds the server, saves the cleared game and only then enters, because
// the progress reported on entry is what earns the 300 coins the tests start from. Replies and
// loaded pieces arrive in later frames, so steps that depend on them poll with WaitFor before
// checking. The last test builds on ShopTest directly, since it must put its own saved id in place
// before the title runs.
class KigaeShopTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    ServeSeeded();
    SaveClearedGame();
    EnterShop();
  }
  OshareChara* Cat() { return List()->m_neko.get(); }
  // Opens the coin shop on kind `kind` (5: the favourites) and tries on outfit `id`.
  void TryOn(int kind, int id) {
    // Opens the coin shop only from the idle phase, so the helper also works when the shop is
    // already open; any other phase fails the check below.
    if (Shop()->m_phase == KIGAE_PARENT_SCENE_WAIT_PHASE) TapShop("CoinShopButton");
    ASSERT_EQ(Shop()->m_phase, KIGAE_PARENT_SCENE_BUY_WAIT_PHASE);
    TapShop(kind == 5 ? "FavoriteTab" : "KindTab" + std::to_string(kind));
    TapShop("ShopItem" + std::to_string(id));
    ASSERT_EQ(Shop()->m_sityakuId, id);
  }
  void Buy() {
    TapShop("BuyButton");
    ASSERT_TRUE(WaitFor([&] { return Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
    TapWindowButton(0);
    ASSERT_TRUE(WaitFor([&] { return Shop()->m_phase == KIGAE_PARENT_SCENE_BUY_WAIT_PHASE; }));
  }
  // Returns null until the panel for that title exists, so callers can use it as a WaitFor
  // condition. Empty slots in the list are skipped.
  CoinGetOne* Panel(int title) {
    for (const auto& p : Shop()->m_coinGetObject)
      if (p && p->IsNo(title)) return p.get();
    return nullptr;
  }
};

TEST_F(KigaeShopTest, TheClearedSaveReachesTheFirstGoalAndOwnsEveryFoundPiece) {
  // The first ending's goal was reported with the progress code and credited by the server.
  EXPECT_EQ(Shop()->m_coin, 300);
  EXPECT_EQ(ShopNode("CoinText")->getComponent<engine::Label>()->text, "300");
  // One outfit id for each of the twelve flags that SaveClearedGame sets.
  std::vector<int> found = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(Shop()->OwnedIds(), found);
  EXPECT_FALSE(Owned(101)) << "a card piece needs its cards or the true ending";

  TapShop("CoinShopButton");
  TapShop("CampaignTab");
  // The panel, its two goal cells and its banner need not be ready in the same frame, so all are
  // awaited before anything is read from them.
  ASSERT_TRUE(WaitFor([&] { return Panel(1) && Panel(1)->m_kindOne.size() == 2 && Panel(1)->IsBannerShown(); }));
  const GetCoinTitle& own = *std::find_if(Shop()->m_getCoinData.begin(), Shop()->m_getCoinData.end(),
                                          [](const GetCoinTitle& t) { return t.id == 1; });
  ASSERT_EQ(own.kind.size(), 2u);
  EXPECT_TRUE(own.kind[0].clear) << "first ending";
  EXPECT_FALSE(own.kind[1].clear) << "true ending";
  EXPECT_EQ(own.kind[0].title, "Wardrobe: reach the first ending");
  // Only kind 1, the first ending, has been reached, so its cell alone shows the mark; the cell of
  // kind 2 must keep it hidden.
  for (const auto& cell : Panel(1)->m_kindOne)
    EXPECT_EQ(cell->m_getImg->activeSelf(), cell->m_kindNo == 1) << cell->m_kindNo;
  EXPECT_FLOAT_EQ(Panel(1)->GetHeight(), CoinGetOne::PanelHeight(2));
}

TEST_F(KigaeShopTest, ATitlesBannerAsksBeforeOpeningItsStorePageAndATitleWithoutOneIgnoresTaps) {
  TapShop("CoinShopButton");
  TapShop("CampaignTab");
  ASSERT_TRUE(WaitFor([&] { return Panel(2) && Panel(3); }));
  Panel(3)->OnBanner();  // "Tide Clock" has no store page
  EXPECT_EQ(Shop()->m_phase, KIGAE_PARENT_SCENE_BUY_WAIT_PHASE);
  EXPECT_FALSE(Window()->IsWindow());

  std::filesystem::path opened = data.path() / "opened.txt";
  // With sh -c, the first argument after the script becomes $0, here the output path, and the page
  // address the opener appends becomes $1. The script therefore writes the address to opened.txt
  // and no browser starts.
  engine::platform::setOpenerCommand({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", opened.string()});
  Panel(2)->OnBanner();
  ASSERT_TRUE(WaitWindowText("ST_KIGAE051"));
  TapWindowButton(0);
  // The shell creates the file before printf fills it, so existence alone could let the test read
  // an empty address.
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(opened) && std::filesystem::file_size(opened) > 0; }));
  // The opener command outlives this test's scene, so it is cleared to keep later tests from
  // writing to this path.
  engine::platform::setOpenerCommand({});
  std::ifstream in(opened);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            std::string(KigaeScene::kMarketPackagePage) + "com.quarrystone.lanternstreet");
  EXPECT_EQ(Shop()->m_phase, KIGAE_PARENT_SCENE_BUY_WAIT_PHASE);
}

TEST_F(KigaeShopTest, AFoundPieceIsWornThroughTheListAndSaved) {
  TapShop("Chara0");
  TapShop("Kind0");
  ASSERT_TRUE(ShopNode("Piece1")) << "the straw hat is owned";
  // Piece numbers count within one kind and are not outfit ids: id 3 is owned here, yet head piece
  // 3 is not, and outfit 301 turns out to be head piece 7.
  EXPECT_FALSE(ShopNode("Piece3")) << "the flower wreath is not";
  TapShop("Piece1");
  EXPECT_EQ(GlobalData::GetKigaeNo(0, KIGAE_KIND_HEAD, false), 1);
  // The built-in pieces are indexed from zero, so piece 1 is m_Head[0]; number 0 is kept for
  // wearing nothing.
  EXPECT_TRUE(Cat()->m_Head[0]->activeSelf());
  // The 30 s between writes pass in one frame: counting them out in small frames against a
  // clock fails on a loaded machine.
  ASSERT_TRUE(WaitNetIdle()) << "no request whose time-out the long frame would spend";
  Frame({}, KigaeScene::kSaveInterval);
  ASSERT_TRUE(WaitFor([&] {
    // The file is read again on every poll, and a record that does not decode or still holds the
    // old outfit just means waiting longer.
    auto record = KigaeSaveData::SaveDataFromByte(ReadFile("kigaeSave.bin"));
    return record && record->kigae[0][KIGAE_KIND_HEAD] == 1;
  })) << "written once the 30 s between writes allow";
}

TEST_F(KigaeShopTest, AnOutfitChosenJustBeforeTheRunEndsIsWrittenWithoutWaitingOutTheInterval) {
  // Setting the counter to the full interval makes the next outfit change wait in m_saveKigaeData
  // instead of being written at once.
  Shop()->m_saveKigaeCount = KigaeScene::kSaveInterval;  // a write has just been made
  TapShop("Chara0");
  TapShop("Kind0");
  TapShop("Piece1");
  ASSERT_TRUE(Shop()->m_saveKigaeData) << "queued behind the interval";
  eng->scenes().unloadAll();  // as the end of the run does
  // No frame runs between the unload and this read, so the queued write must have been finished
  // inside unloadAll.
  auto record = KigaeSaveData::SaveDataFromByte(ReadFile("kigaeSave.bin"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->kigae[0][KIGAE_KIND_HEAD], 1);
}

TEST_F(KigaeShopTest, BuyingSpendsOnceAndTheLoadedPieceIsWornWhileTooFewCoinsChangeNothing) {
  TryOn(0, 301);
  EXPECT_TRUE(Shop()->m_buyButton->interactable) << "200 of 300 coins";
  TapShop("BuyButton");
  TapShop("BuyButton");  // the second tap finds the question open and does nothing
  ASSERT_TRUE(WaitFor([&] { return Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
  TapWindowButton(0);
  ASSERT_TRUE(WaitWindowText("ST_KIGAE053"));
  ASSERT_TRUE(WaitFor([&] { return Shop()->m_phase == KIGAE_PARENT_SCENE_BUY_WAIT_PHASE; }));
  // Outfit 301 costs 200, so 300 - 200 leaves 100; had both taps bought it, the balance would not
  // be 100.
  EXPECT_EQ(Shop()->m_coin, 100);
  EXPECT_TRUE(Owned(301));
  EXPECT_FALSE(Shop()->m_sityakuBG->activeSelf());
  EXPECT_FALSE(ShopNode("ShopItem301")) << "a bought outfit leaves the list";
  CloseMessage();

  // Too few coins: the button is off, and a buy forced through anyway is refused by the server.
  TapShop("ShopItem302");
  EXPECT_FALSE(Shop()->m_buyButton->interactable);
  // Calling the handler directly gets past the disabled button, so the refusal has to come from
  // the server's reply.
  Shop()->OnOkigaeBuyBtn();
  ASSERT_TRUE(WaitFor([&] { return Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
  TapWindowButton(0);
  ASSERT_TRUE(WaitWindowText("ST_ERROR011"));
  EXPECT_EQ(Shop()->m_coin, 100);
  EXPECT_FALSE(Owned(302));
  EXPECT_TRUE(Shop()->m_sityakuBG->activeSelf()) << "the try-on stays open";
  CloseMessage();
  ASSERT_TRUE(WaitFor([&] { return Shop()->m_phase == KIGAE_PARENT_SCENE_BUY_WAIT_PHASE; }));

  // The bought hood is worn by the cat, loaded by key; a built-in hat and back reuse it.
  TapShop("SityakuClose");
  TapShop("BuyClose");
  TapShop("Chara0");
  TapShop("Kind0");
  TapShop("Piece7");
  // Head piece 7 is not built in, so it is loaded under the key "head7" and appears only once that
  // load is done.
  ASSERT_TRUE(WaitFor([&] { return Cat()->LoadedKey(KIGAE_KIND_HEAD) == "head7"; }));
  EXPECT_TRUE(Cat()->m_headLoadObject->activeSelf());
  TapShop("Piece2");
  // Choosing a built-in hat hides the loaded piece but keeps it, which is why piece 7 can be shown
  // again below without another load.
  EXPECT_FALSE(Cat()->m_headLoadObject->activeSelf());
  EXPECT_TRUE(Cat()->m_Head[1]->activeSelf());
  TapShop("Piece7");
  EXPECT_FALSE(Cat()->IsLoading(KIGAE_KIND_HEAD)) << "worn again without a new load";
  EXPECT_TRUE(Cat()->m_headLoadObject->activeSelf());
  EXPECT_FALSE(Cat()->m_Head[1]->activeSelf());
}

TEST_F(KigaeShopTest, OverlappingLoadsLeaveOnePieceAndInGameModeLoadsNothing) {
  OshareChara* cat = Cat();
  engine::Node* anchor = cat->m_handTop.get();
  // Built-in hand pieces are counted before any load, so that the children of the anchor can be
  // compared with this number plus one loaded piece.
  size_t builtIn = cat->m_Hand.size();
  cat->SetOshare(KIGAE_KIND_HAND, 6);
  // The second request is made with no frame in between, so both loads are under way together and
  // one result has to be discarded.
  cat->SetOshare(KIGAE_KIND_HAND, 5);
  ASSERT_TRUE(cat->IsLoading(KIGAE_KIND_HAND));
  ASSERT_TRUE(WaitFor([&] { return !cat->IsLoading(KIGAE_KIND_HAND); }));
  Frames(2);  // released pieces go at the end of a frame
  EXPECT_EQ(anchor->children().size(), builtIn + 1) << "the earlier piece was released";
  std::string key = cat->LoadedKey(KIGAE_KIND_HAND);
  // Either key passes: the point is that exactly one loaded piece remains and is shown.
  EXPECT_TRUE(key == "hand5" || key == "hand6") << key;
  EXPECT_TRUE(cat->m_handLoadObject->activeSelf());

  cat->SetOshare(KIGAE_KIND_HAND, 0);
  EXPECT_FALSE(cat->m_handLoadObject->activeSelf()) << "number 0 takes every piece off";
  for (const auto& piece : cat->m_Hand) EXPECT_FALSE(piece->activeSelf());

  cat->SetOshare(true);  // in-game mode: built-in pieces only
  // Number 6 is not a built-in piece, so in this mode nothing is worn. The piece loaded earlier
  // must stay hidden too, even if it happens to be "hand6".
  cat->SetOshare(KIGAE_KIND_HAND, 6);
  EXPECT_FALSE(cat->IsLoading(KIGAE_KIND_HAND));
  EXPECT_FALSE(cat->m_handLoadObject->activeSelf());
  for (const auto& piece : cat->m_Hand) EXPECT_FALSE(piece->activeSelf());
}

TEST_F(KigaeShopTest, CodesAreRedeemedOnceAndAFavouriteIsKeptAcrossAReload) {
  TapShop("CoinShopButton");
  engine::TextInput* field = Shop()->m_getCoinField.get();
  field->SetText("WELCOME");
  // SetText is followed by the change handler called by hand, standing for the edit a player would
  // make before the button is tapped.
  Shop()->OnChangeGetCoinText();
  TapShop("CodeButton");
  ASSERT_TRUE(WaitFor([&] { return Shop()->m_coinGetBG->activeSelf(); }));
  EXPECT_EQ(Shop()->m_coinGetText->text, "300");
  // The 300 coins of the first goal plus the 300 of the code.
  EXPECT_EQ(Shop()->m_coin, 600);
  EXPECT_TRUE(field->text.empty());
  TapShop("CoinGetClose");
  field->SetText("WELCOME");
  Shop()->OnChangeGetCoinText();
  TapShop("CodeButton");
  ASSERT_TRUE(WaitWindowText("ST_ERROR009"));
  // A code already used and an unknown code give different messages, and the repeat leaves the
  // balance at 600.
  EXPECT_EQ(Shop()->m_coin, 600);
  CloseMessage();
  field->SetText("NO-SUCH-CODE");
  Shop()->OnChangeGetCoinText();
  TapShop("CodeButton");
  ASSERT_TRUE(WaitWindowText("ST_ERROR008"));
  CloseMessage();
  ASSERT_TRUE(WaitFor([&] { return Shop()->m_phase == KIGAE_PARENT_SCENE_BUY_WAIT_PHASE; }));

  TryOn(3, 305);
  TapShop("FavoriteButton");
  // Waiting for the network to go idle as well makes sure the favourite has been sent before the
  // local flags are wiped and the reload asks for them.
  ASSERT_TRUE(WaitFor([&] { return Shop()->m_phase == KIGAE_PARENT_SCENE_BUY_WAIT_PHASE && Shop()->IsNetIdle(); }));
  EXPECT_TRUE(GlobalData::IsOkiniiriFlag(305));
  EXPECT_TRUE(Shop()->m_okiniiriStar->activeSelf());
  TapShop("SityakuClose");
  TapShop("BuyClose");
  GlobalData::ResetOkiniiriFlag();  // what the scene shows next comes from the server alone
  TapShop("ReloadButton");
  ASSERT_TRUE(WaitFor([&] { return Shop()->m_phase == KIGAE_PARENT_SCENE_WAIT_PHASE && Shop()->IsNetIdle(); }));
  EXPECT_TRUE(GlobalData::IsOkiniiriFlag(305));
  TapShop("CoinShopButton");
  TapShop("FavoriteTab");
  EXPECT_TRUE(ShopNode("ShopItem305"));
  EXPECT_FALSE(ShopNode("ShopItem304"));
}

TEST_F(KigaeShopTest, TheAccountWindowCopiesTheIdAndRegistersAMailAndLoggingOutForgetsTheAccount) {
  // Taken now because logging out empties the id in the game's state.
  const std::string id = GlobalData::GetKigaePassID();
  TapShop("AccountButton");
  ASSERT_EQ(Shop()->m_phase, KIGAE_PARENT_SCENE_ACCOUNT_WAIT_PHASE);
  EXPECT_EQ(Shop()->m_idPassText->text, id);
  TapShop("CopyButton");
  EXPECT_EQ(engine::platform::clipboardText(), id);

  engine::TextInput* mail = Shop()->m_mailField.get();
  mail->SetText("tofu@example");
  Shop()->OnChangeMailAddressInputText();
  EXPECT_FALSE(Shop()->m_mailBtn->interactable) << "no dot after the at sign";
  // Mixed case and a dot before the at sign are accepted; what the first address lacked was a dot
  // in the domain.
  mail->SetText("Tofu.Mochi@Example.COM");
  Shop()->OnChangeMailAddressInputText();
  ASSERT_TRUE(Shop()->m_mailBtn->interactable);
  TapShop("MailButton");
  ASSERT_TRUE(WaitWindowText("ST_ACOUNT017"));
  CloseMessage();
  EXPECT_EQ(Shop()->m_phase, KIGAE_PARENT_SCENE_ACCOUNT_WAIT_PHASE);
  TapShop("AccountClose");

  TapShop("LogOutButton");
  ASSERT_TRUE(WaitFor([&] { return Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
  TapWindowButton(0);
  ASSERT_TRUE(WaitFor([&] { return Root()->m_nextScene == "TitleScene"; }));
  // Read as soon as the title is set as the next scene, so an id cleared only later would still be
  // found here.
  auto record = KigaeSaveData::SaveDataFromByte(ReadFile("kigaeSave.bin"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->IDPass, "") << "written before the scene left";
  EXPECT_FALSE(Owned(7));
}

TEST_F(KigaeShopTest, ALostServerShowsTheNetworkMessageAndKeepsWhatWasConfirmed) {
  // Stops the server process, so the reload's request gets no answer. Coins and owned pieces must
  // then stay as the last good reply left them.
  server.reset();
  TapShop("ReloadButton");
  ASSERT_TRUE(WaitWindowText("ST_ERROR003"));
  EXPECT_EQ(Shop()->m_coin, 300);
  EXPECT_TRUE(Owned(7));
  CloseMessage();
  ASSERT_TRUE(WaitFor([&] { return Shop()->m_phase == KIGAE_PARENT_SCENE_WAIT_PHASE; }));
  TapShop("Chara0");
  TapShop("Kind0");
  EXPECT_TRUE(ShopNode("Piece1")) << "the picker stays usable";
}

// A saved id the server does not know: the login is refused, the id forgotten (in the file
// too) and the scene goes back to the title once the message is read.
TEST_F(ShopTest, ARefusedSavedIdIsForgottenAndTheShopReturnsToTheTitle) {
  ServeSeeded();
  SaveClearedGame();
  // An id of 48 characters, 16 digits and 32 letters, that this freshly seeded server never
  // issued. It is written to the file before Clear, so that the title finds it as a saved id.
  GlobalData::SetKigaePassID(std::string(16, '1') + std::string(32, 'x'));
  WriteFile("kigaeSave.bin", GlobalData::GetKigaeSaveBin());
  Clear();
  // With a saved id this helper returns after the download and never taps CreateButton, so the
  // shop tries to log in with the id itself.
  LeaveTitleForShop();
  // Waits only for the scene to exist. EnterShop would wait for the idle phase, which a refused
  // login is not expected to reach.
  ASSERT_TRUE(WaitFor([&] { return Shop() != nullptr; }));
  ASSERT_TRUE(WaitWindowText("ST_ERROR005"));
  // The id is already gone while the message is still open; closing the message only triggers the
  // return to the title.
  EXPECT_TRUE(GlobalData::GetKigaePassID().empty());
  CloseMessage();
  ASSERT_TRUE(WaitFor([&] { return Root()->m_nextScene == "TitleScene"; }));
  auto record = KigaeSaveData::SaveDataFromByte(ReadFile("kigaeSave.bin"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->IDPass, "");
}

}  // namespace
