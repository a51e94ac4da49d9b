// The same picture both ways: the real program draws the title, the engine demo, a story scene
// and the language list at 1080 x 1920 in software (headless) and on the GPU (a window on a
// virtual X display), and the pictures agree within a small tolerance.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/backend.h"
#include "engine/render/render.h"
#include "engine/render/render_device.h"

#include "tests/support/picture_diff.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using wardrobe_test::VirtualDisplay;

struct Case {
  const char* name;
  const char* root;    // --root, "" for the game itself
  const char* script;  // leads to the picture; the shot is taken after it
};

// Each script waits for a still picture: fades and typing end before the shot, whichever frame
// rate the window runs at.
const Case kCases[] = {
    {"title", "", "until active Title/NewGameButton within 900\nframes 60\n"},
    {"demo", "DemoScene", "frames 30\n"},
    {"story", "",
     "until active Title/OtherMat/Panel/Close within 900\nframes 30\ntap Title/OtherMat/Panel/Close\nframes 30\n"
     "tap Title/NewGameButton\nuntil active SkipButton within 900\nframes 150\n"},
    // The title menu's language list: 42 names, each in its own script, on 42 buttons.
    {"languages", "",
     "until active Title/OtherMat/Panel/Close within 900\nframes 30\ntap Title/OtherMat/Panel/Close\nframes 30\n"
     "tap Title/MenuButton\nuntil active Title/Menu/Panel/Card/LanguageRow/LanguageButton within 300\nframes 30\n"
     "tap Title/Menu/Panel/Card/LanguageRow/LanguageButton\nuntil active Title/Menu/Languages within 300\nframes 30\n"},
};

class RendererCompare : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { display_ = new VirtualDisplay; }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  enum Mode { kHeadless, kGpuWindow, kWindowWithoutGpu };

  // Runs the case headless or in a window on the virtual display (asked to draw on the GPU; with
  // SDL offering only its software renderer in the last mode). Returns the exit status and
  // leaves the picture in `shot`, the log in `err`.
  int run(const Case& c, Mode mode, const fs::path& shot, std::string& err, const fs::path& dump = {}) {
    const bool window = mode != kHeadless;
    const std::string tag = mode == kGpuWindow ? "gpu" : "software";
    const fs::path script = dir / (tag + ".txt"), log = dir / (tag + ".err");
    std::ofstream(script) << c.script << "expect state /renderer = " << tag << "\nscreenshot " << shot.string()
                          << (dump.empty() ? "" : "\ndump " + dump.string()) << "\nquit\n";
    std::string cmd = "timeout 300 env SDL_AUDIODRIVER=dummy ";
    cmd += window ? "DISPLAY=" + display_->display() + " " : "";
    cmd += mode == kWindowWithoutGpu ? "SDL_RENDER_DRIVER=software " : "";
    cmd += std::string(std::getenv("WARDROBE_BIN_DIR")) + "/wardrobe --screen 1080x1920";
    cmd += window ? " --renderer gpu" : " --headless";
    if (*c.root) cmd += std::string(" --root ") + c.root;
    cmd += " --data-dir " + (dir / ("data-" + tag)).string() + " --script " + script.string() + " 2>" + log.string();
    int raw = std::system(cmd.c_str());
    std::ostringstream text;
    text << std::ifstream(log).rdbuf();
    err = text.str();
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  static VirtualDisplay* display_;
  TempDir tmp;
  const fs::path& dir = tmp.path();
};

VirtualDisplay* RendererCompare::display_ = nullptr;

TEST_P(RendererCompare, GpuDrawsWhatSoftwareDraws) {
  if (display_->display().empty()) GTEST_SKIP() << "no X server could start (Xvfb is not installed or failed)";
  const Case& c = GetParam();
  const fs::path softShot = dir / "software.png", gpuShot = dir / "gpu.png";
  std::string err;
  ASSERT_EQ(run(c, kHeadless, softShot, err), 0) << err;
  ASSERT_EQ(run(c, kGpuWindow, gpuShot, err), 0) << err;
  auto soft = engine::loadPng(softShot);
  auto gpu = engine::loadPng(gpuShot);
  ASSERT_TRUE(soft.ok()) << soft.error().message;
  ASSERT_TRUE(gpu.ok()) << gpu.error().message;
  ASSERT_EQ(gpu->width, 1080);
  ASSERT_EQ(gpu->height, 1920);
  ASSERT_EQ(soft->width, gpu->width);
  ASSERT_EQ(soft->height, gpu->height);
  PictureDiff diff = comparePictures(*gpu, *soft);
  EXPECT_LT(diff.meanChannel, 3.0) << c.name;
  EXPECT_LT(diff.pixelsOff, diff.pixels / 100) << c.name << ": " << diff.pixelsOff << " of " << diff.pixels
                                               << " pixels off by more than 48";
}

// On the GPU labels draw from the glyph atlas and the buttons under them share a sprite, so
// opening the language list (44 more labels on 43 more buttons) costs a few more geometry calls,
// not one or two per label.
TEST_F(RendererCompare, TheLanguageListCostsAFewCallsNotOnePerLabel) {
  if (display_->display().empty()) GTEST_SKIP() << "no X server could start (Xvfb is not installed or failed)";
  const std::string languages = kCases[3].script;
  const std::string menu = (dir / "menu.json").string();
  const size_t listTap = languages.find("tap Title/Menu/Panel/Card/LanguageRow/LanguageButton");
  const std::string script = languages.substr(0, listTap) + "dump " + menu + "\n" + languages.substr(listTap);
  const Case c{"languages", "", script.c_str()};
  std::string err;
  ASSERT_EQ(run(c, kGpuWindow, dir / "gpu.png", err, dir / "list.json"), 0) << err;
  struct Counts {
    int labels = 0, calls = -1;
  };
  auto counts = [](const fs::path& file) {
    const auto dump = nlohmann::json::parse(std::ifstream(file));
    Counts n;
    for (const auto& node : dump["tree"])
      if (node.value("active", false) && !node.value("shownText", std::string()).empty()) ++n.labels;
    n.calls = dump["state"].value("drawCalls", -1);
    return n;
  };
  const Counts without = counts(menu), with = counts(dir / "list.json");
  EXPECT_GT(without.calls, 0);
  EXPECT_GE(with.labels - without.labels, 44) << "the 42 names, the device entry and the heading";
  // Its own sprites (dim, panel, close button, device entry, name buttons) and the text between
  // them; one call per label would be 44 more.
  EXPECT_LE(with.calls - without.calls, 10) << without.calls << " calls without the list, " << with.calls << " with it";
}

// Where the window cannot draw on a GPU it says so once and draws in software: the demo, not a
// black window.
TEST_F(RendererCompare, WithoutAGpuTheWindowDrawsInSoftwareAndSaysSo) {
  if (display_->display().empty()) GTEST_SKIP() << "no X server could start (Xvfb is not installed or failed)";
  const Case& demo = kCases[1];
  const fs::path softShot = dir / "headless.png", windowShot = dir / "window.png";
  std::string err;
  ASSERT_EQ(run(demo, kHeadless, softShot, err), 0) << err;
  ASSERT_EQ(run(demo, kWindowWithoutGpu, windowShot, err), 0) << err;
  size_t said = 0;
  for (size_t at = err.find("no GPU renderer"); at != std::string::npos; at = err.find("no GPU renderer", at + 1)) ++said;
  EXPECT_EQ(said, 1u) << err;
  auto soft = engine::loadPng(softShot);
  auto window = engine::loadPng(windowShot);
  ASSERT_TRUE(soft.ok() && window.ok());
  // In software the screenshot is the framebuffer the window stretches into itself.
  ASSERT_EQ(window->width, soft->width);
  ASSERT_EQ(window->height, soft->height);
  EXPECT_LT(comparePictures(*window, *soft).meanChannel, 3.0);
}

// A render texture drawn on the GPU comes back into the texture's pixels the right way up
// (texel rows count up from the bottom), with straight alpha: the memo pad's room copy and the
// shared picture read them.
TEST_F(RendererCompare, RenderTexturesDrawnOnTheGpuAreReadBackIntoTheirPixels) {
  if (display_->display().empty()) GTEST_SKIP() << "no X server could start (Xvfb is not installed or failed)";
  ::setenv("DISPLAY", display_->display().c_str(), 1);
  engine::BackendConfig config;
  config.width = 64;
  config.height = 64;
  auto window = engine::createWindowBackend(config);
  ASSERT_TRUE(window.ok()) << window.error().message;
  engine::RenderDevice* gpu = (*window)->renderDevice();
  ASSERT_NE(gpu, nullptr) << "no GPU renderer under Mesa";
  auto texture = engine::Texture::create(4, 4, engine::Color::rgba8(9, 9, 9, 9));
  engine::DrawSurface* surface = gpu->begin(texture.get());
  ASSERT_NE(surface, nullptr);
  surface->clear(engine::Color::clear());
  engine::Quad top;  // target rows 0 and 1: the upper half
  top.rect = {0, 0, 4, 2};
  top.color = engine::Color::rgba8(255, 0, 0);
  surface->draw(top);
  engine::Quad glass = top;  // half-covering green over the lower-left quarter
  glass.rect = {0, 2, 2, 2};
  glass.color = engine::Color::rgba8(0, 255, 0, 128);
  surface->draw(glass);
  gpu->end(texture.get());
  EXPECT_EQ(texture->getPixel32(0, 3), engine::Color::rgba8(255, 0, 0).packed()) << "top row";
  EXPECT_EQ(texture->getPixel32(3, 2), engine::Color::rgba8(255, 0, 0).packed());
  EXPECT_EQ(texture->getPixel32(3, 0) >> 24, 0u) << "bottom right stays clear";
  const uint32_t g = texture->getPixel32(0, 0);
  EXPECT_EQ(g & 0xff, 0u);
  EXPECT_NEAR(int((g >> 8) & 0xff), 255, 2) << "straight colour, not premultiplied";
  EXPECT_NEAR(int(g >> 24), 128, 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, RendererCompare, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
