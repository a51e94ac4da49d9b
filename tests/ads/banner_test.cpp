// The self-promotion banner as the title shows it, against a real banner service: the seeded
// banner for another game appears at the top of the visible area and opens its store page; the
// title's exit stops it; a service with no banner, or a picture that does not decode, shows none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/services.h"
#include "engine/render/image_component.h"
#include "src/ads/my_banner.h"
#include "tests/account/account_fixture.h"

namespace {

class BannerTest : public AccountTest {
 protected:
  void Admin(std::vector<std::string> args) {
    args.insert(args.begin(), {wardrobe_test::serverBinary(), "admin", "--db", server->dbUrl()});
    auto done = wardrobe_test::runProcess(args);
    ASSERT_EQ(done.status, 0) << done.out;
  }
  void SeedAll() { Admin({"seed", std::string(std::getenv("WARDROBE_SOURCE_DIR")) + "/content/server/seed.json"}); }
  MyBanner* Banner() { return Find("MyBannerCanvas")->getComponent<MyBanner>(); }
  engine::Node* Picture() { return Find("MyBannerCanvas")->findChild("MyBannerImage"); }
  // Runs until the banner has shown or stopped.
  bool WaitBanner() { return WaitFor([&] { return Banner()->m_phase == 0 || Banner()->m_phase == 4; }); }
};

TEST_F(BannerTest, TheTitleShowsTheBannerOfAnotherGameAtTheTopAndATapOpensItsPage) {
  Serve();
  SeedAll();
  SaveProgress(true);  // no other-games panel over the title
  StartOnline();
  ASSERT_TRUE(WaitBanner());
  ASSERT_EQ(Banner()->m_phase, 4);
  EXPECT_TRUE(Title()->IsMyBannerSuccess());
  EXPECT_TRUE(Picture()->activeSelf());
  auto* image = Picture()->getComponent<engine::Image>();
  ASSERT_TRUE(image->texture());
  EXPECT_EQ(image->texture()->width(), 540);
  EXPECT_FLOAT_EQ(Picture()->position.y, (960 - 84) * 0.5f) << "its upper edge meets the top";
  EXPECT_EQ(Banner()->m_url, "https://games.example.com/lantern-street/android") << "the app market link";

  std::filesystem::path opened = cache.path() / "opened.txt";
  engine::platform::setOpenerCommand({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", opened.string()});
  Tap(*Picture());
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(opened) && std::filesystem::file_size(opened) > 0; }));
  engine::platform::setOpenerCommand({});
  std::ifstream in(opened);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Banner()->m_url);

  TapTitle("ContinueButton");
  ASSERT_TRUE(WaitFor([&] { return Banner()->IsStop(); })) << "leaving the title stops it";
  EXPECT_FALSE(Picture()->activeSelf());
}

TEST_F(BannerTest, TheBannerWaitsForTheFirstStartPanelItWouldCover) {
  Serve();
  SeedAll();
  StartOnline();  // a fresh save: the other-games panel is open over the title
  ASSERT_TRUE(Find("Title/OtherMat")->activeSelf());
  Frames(120);
  EXPECT_FALSE(Picture()->activeSelf()) << "no banner over the panel's close button";
  TapTitle("OtherMat/Panel/Close");
  EXPECT_FALSE(Find("Title/OtherMat")->activeSelf()) << "the tap reached the close button";
  ASSERT_TRUE(WaitBanner());
  EXPECT_EQ(Banner()->m_phase, 4);
  EXPECT_TRUE(Picture()->activeSelf());
  TapTitle("OtherGameButton");
  EXPECT_TRUE(Banner()->IsStop()) << "the panel opened again hides it";
}

TEST_F(BannerTest, OnATallScreenTheBannerStillSitsAtTheTop) {
  Serve();
  engine::platform::setCacheDir(cache.path());
  Start(540, 1200);
  ASSERT_TRUE(RunUntil([&] { return Title() && Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE; }));
  // 540 x 1200 shows 1200 design units of height: the top is at 600.
  EXPECT_FLOAT_EQ(Picture()->position.y, (1200 - 84) * 0.5f);
}

TEST_F(BannerTest, NoBannerOrAPictureThatDoesNotDecodeShowsNothing) {
  Serve();
  StartOnline();
  ASSERT_TRUE(WaitBanner());
  EXPECT_EQ(Banner()->m_phase, 0) << "an empty answer";
  EXPECT_FALSE(Title()->IsMyBannerSuccess());
  EXPECT_FALSE(Picture()->activeSelf());

  std::ofstream(cache.path() / "broken.png") << "not a picture";
  Admin({"add-banner", "broken", "Marble18", "", "broken.png", (cache.path() / "broken.png").string(),
         "https://games.example.com/a", "https://games.example.com/b"});
  Title()->MyBannerStart();
  ASSERT_TRUE(WaitBanner());
  EXPECT_EQ(Banner()->m_phase, 0);
  EXPECT_FALSE(Picture()->activeSelf());
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_BUTTON_WAIT_PHASE) << "the title goes on";
}

}  // namespace
