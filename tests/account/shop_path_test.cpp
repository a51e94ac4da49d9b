// The title's way into the shop against a real server: the version check, the content size and
// its download with progress from a local content folder, the account step, and the request of
// the shop scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/account/account_fixture.h"

namespace {

class ShopPathTest : public AccountTest {
 protected:
  // A cleared game; with `account`, a saved (unchecked) account id in the dress-up record.
  void Prepare(bool account) {
    SaveProgress(true, true);
    if (account) {
      GlobalData::SetKigaePassID(TevAcount::MakeIdPass(77, std::string(32, 'k')));
      WriteFile("kigaeSave.bin", GlobalData::GetKigaeSaveBin());
      Clear();
    }
  }
  // A content folder whose "okigae" pack holds files of these sizes.
  std::string ContentFolder(const std::vector<size_t>& sizes) {
    std::filesystem::path pack = content.path() / "okigae";
    std::filesystem::create_directories(pack);
    for (size_t i = 0; i < sizes.size(); ++i) {
      std::string bytes(sizes[i], '\0');
      for (size_t j = 0; j < bytes.size(); ++j) bytes[j] = char((j * 31 + i) & 0xff);
      std::ofstream(pack / ("part" + std::to_string(i) + ".bin"), std::ios::binary) << bytes;
    }
    return content.path().string();
  }
  void TapShop() {
    TapTitle("ShopButton");
    EXPECT_EQ(Title()->m_phase, TITLE_SCENE_CHECK_VERSION_WAIT_PHASE);
  }
  bool WaitShopRequest() { return WaitFor([&] { return Root()->m_nextScene == "KigaeScene"; }); }

  TempDir content;
};

TEST_F(ShopPathTest, AServerOfAnotherGameVersionKeepsTheShopClosed) {
  Serve({"--game-version", "2", "--content", ContentFolder({10})});
  Prepare(true);
  StartOnline();
  TapShop();
  ASSERT_TRUE(WaitWindowText("ST_ERROR002"));
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_BUTTON_WAIT_PHASE);
  EXPECT_FALSE(Root()->m_netAnim->activeSelf());
  Frames(40);
  EXPECT_EQ(Root()->m_nextScene, "TitleScene");
}

TEST_F(ShopPathTest, TheContentIsAskedForDownloadedWithProgressThenTheShopOpens) {
  Serve({"--content", ContentFolder({400000, 200000})});
  Prepare(true);
  StartOnline();
  TapShop();
  ASSERT_TRUE(WaitFor([&] {
    return Title()->m_phase == TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE &&
           Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT;
  }));
  EXPECT_EQ(WindowText(), GlobalData::GetStringData("ST_NET003") + "586KB");
  EXPECT_FALSE(Root()->m_netAnim->activeSelf()) << "the question is asked without the indicator";
  TapWindowButton(0);

  std::vector<float> widths;
  std::vector<std::string> texts;
  ASSERT_TRUE(WaitFor([&] {
    if (Title()->m_phase == TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE + 1) {
      EXPECT_TRUE(TitleNode("DlBG")->activeSelf());
      widths.push_back(TitleNode("DlBG/Bar")->size.x);
      texts.push_back(TextOf("DlBG/Percent"));
    }
    return Title()->m_phase == TITLE_SCENE_CHECK_DOWNLOAD_OK_PHASE;
  }));
  ASSERT_FALSE(widths.empty());
  for (size_t i = 1; i < widths.size(); ++i) EXPECT_LE(widths[i - 1], widths[i]);
  EXPECT_LE(widths.back(), TitleScene::kDlBarWidth);
  EXPECT_EQ(texts.front().back(), '%');
  EXPECT_FALSE(TitleNode("DlBG")->activeSelf());
  ASSERT_TRUE(WaitWindowText("ST_NET004"));
  EXPECT_TRUE(std::filesystem::exists(cache.path() / "content" / "okigae" / "files" / "part1.bin"));

  Tap(*Find("PurposeWindow")->findDeep("WindowText"));
  ASSERT_TRUE(WaitShopRequest());
  EXPECT_FALSE(Root()->m_netAnim->activeSelf());
}

TEST_F(ShopPathTest, DecliningTheDownloadReturnsToTheButtons) {
  Serve({"--content", ContentFolder({5000000})});
  Prepare(true);
  StartOnline();
  TapShop();
  ASSERT_TRUE(WaitFor([&] {
    return Title()->m_phase == TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE &&
           Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT;
  }));
  EXPECT_EQ(WindowText(), GlobalData::GetStringData("ST_NET003") + "5MB");
  TapWindowButton(1);
  ASSERT_TRUE(WaitFor([&] { return Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE; }));
  Frames(40);
  EXPECT_EQ(Root()->m_nextScene, "TitleScene");
}

// Nothing to download: no question, and the account step follows at once.
TEST_F(ShopPathTest, ContentAlreadyPresentGoesStraightToTheShop) {
  Serve({"--content", ContentFolder({})});
  Prepare(true);
  StartOnline();
  TapShop();
  ASSERT_TRUE(WaitShopRequest());
  EXPECT_NE(WindowText(), GlobalData::GetStringData("ST_NET003"));
}

// Without a saved account the shop path opens the login window; creating the account enters.
TEST_F(ShopPathTest, WithoutAnAccountTheLoginWindowOpensAndANewAccountEnters) {
  Serve({"--content", ContentFolder({})});
  Prepare(false);
  StartOnline();
  TapShop();
  TevAcount* a = Acount();
  ASSERT_TRUE(WaitFor([&] { return a->IsLoginBG(); }));
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_CHECK_ACCOUNT_WAIT_PHASE + 1);
  EXPECT_TRUE(a->m_kigae);
  a->OnAccountBtn(0);
  ASSERT_TRUE(WaitShopRequest());
  EXPECT_EQ(GlobalData::GetKigaePassID().size(), TevAcount::kIdPassLength);
}

// Closing the login window abandons the way in without a message from the title.
TEST_F(ShopPathTest, AnAbandonedLoginReturnsToTheButtons) {
  Serve({"--content", ContentFolder({})});
  Prepare(false);
  StartOnline();
  TapShop();
  TevAcount* a = Acount();
  ASSERT_TRUE(WaitFor([&] { return a->IsLoginBG(); }));
  a->OnBackBtn();
  ASSERT_TRUE(WaitFor([&] { return Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE; }));
  Frames(40);
  EXPECT_EQ(Root()->m_nextScene, "TitleScene");
}

// A server without the pack cannot say what to download; with nothing cached that is a failed
// download rather than a shop without its content.
TEST_F(ShopPathTest, AnUnreadableContentSizeWithNothingCachedIsAFailedDownload) {
  Serve();
  Prepare(true);
  StartOnline();
  TapShop();
  ASSERT_TRUE(WaitWindowText("ST_ERROR003"));
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_BUTTON_WAIT_PHASE);
  Frames(40);
  EXPECT_EQ(Root()->m_nextScene, "TitleScene");
}

}  // namespace
