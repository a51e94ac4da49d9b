// The demo as a player meets it: the real program, headless, on the built assets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/render.h"

#include "tests/support/picture_diff.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct PlayResult {
  int status;
  std::string err;
};

class Demo : public ::testing::Test {
 protected:

  PlayResult play(const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string(std::getenv("WARDROBE_BIN_DIR")) + "/wardrobe --headless --root DemoScene --data-dir " + (dir / "data").string() +
                      " --script " + (dir / "script.txt").string() + " 2>" + (dir / "err.txt").string();
    int raw = std::system(cmd.c_str());
    std::ostringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err.str()};
  }

  TempDir tmp;
  const fs::path& dir = tmp.path();
};

TEST_F(Demo, ButtonListAndFieldRespondToThePlayer) {
  PlayResult r = play(R"(frames 2
expect text CountLabel = "Taps: 0"
tap CountButton
tap CountButton
tap CountButton
expect text CountLabel = "Taps: 3"
tap Item2
expect text PickedLabel = "Picked: item 2"
drag List 0 -150
frames 30
tap Item8
expect text PickedLabel = "Picked: item 8"
tap Field
type "Hello, 世界"
until text TypedLabel = "You typed: Hello, 世界" within 5
key Backspace
until text TypedLabel = "You typed: Hello, 世" within 5
)");
  EXPECT_EQ(r.status, 0) << r.err;
}

// Every script of the demo's greetings is drawn: the first frame matches the reviewed reference
// picture, within a small tolerance for rasterisation differences.
TEST_F(Demo, FirstFrameMatchesTheReviewedReference) {
  fs::path shot = dir / "shot.png";
  PlayResult r = play("frames 3\nscreenshot " + shot.string() + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto got = engine::loadPng(shot);
  auto want = engine::loadPng(fs::path(std::getenv("WARDROBE_SOURCE_DIR")) / "tests/fixtures/demo_reference.png");
  ASSERT_TRUE(got.ok()) << got.error().message;
  ASSERT_TRUE(want.ok()) << want.error().message;
  ASSERT_EQ(got->width, want->width);
  ASSERT_EQ(got->height, want->height);
  PictureDiff diff = comparePictures(*got, *want);
  EXPECT_LT(diff.pixelsOff, diff.pixels / 200) << diff.pixelsOff << " of " << diff.pixels << " pixels differ";
  EXPECT_LT(diff.meanChannel, 2.0);
}

// Without a display the game once ran unseen for good; it must say why and fail. The timeout is
// only a hang guard: a run it stops (status 124) fails the test.
TEST_F(Demo, WithNoDisplayTheGameSaysWhyAndFails) {
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 120 " +
                    std::string(std::getenv("WARDROBE_BIN_DIR")) + "/wardrobe --data-dir " +
                    (dir / "data").string() + " 2>" + (dir / "err.txt").string();
  int raw = std::system(cmd.c_str());
  std::ostringstream err;
  err << std::ifstream(dir / "err.txt").rdbuf();
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1) << err.str();
  EXPECT_NE(err.str().find("no display"), std::string::npos) << err.str();
}

}  // namespace
