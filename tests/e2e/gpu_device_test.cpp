// The GPU device in a window on a virtual X display: after the GPU lost its render targets or
// every texture (SDL's reset events, which the window backend handles), the next frame draws the
// same picture again: atlas pages, sprites and a render texture shown on screen (as the memo pad
// shows its room copy) are all made again.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "engine/render/camera_component.h"
#include "engine/render/image_component.h"
#include "engine/render/render_system.h"

#include "tests/support/picture_diff.h"
#include "tests/support/virtual_display.h"

namespace {

// A room (a sprite and a label) drawn by its own camera into "RoomCopy", and a screen with
// labels over a backdrop and the copy shown by an image.
constexpr const char* kScene = R"({"nodes": [
  {"name": "RoomCopy", "components": [{"type": "RenderTexture", "width": 128, "height": 128}]},
  {"name": "RoomCamera", "position": [1000, 0], "components": [{"type": "Camera", "orthographicSize": 64,
    "clearColor": "#3060A0", "targetTexture": "RoomCopy#RenderTexture", "cullingMask": 2}]},
  {"name": "Room", "position": [1000, 0], "layer": 1, "children": [
    {"name": "Button", "size": [120, 40], "layer": 1, "components": [{"type": "Image", "sprite": "art/title/small_button.png"}]},
    {"name": "Caption", "size": [120, 40], "layer": 1,
     "components": [{"type": "Label", "text": "Room", "fontSize": 24, "color": "#402010", "alignment": "Center"}]}]},
  {"name": "ScreenCamera", "components": [{"type": "Camera", "orthographicSize": 240, "depth": 1,
    "clearColor": "#F0E8D8", "cullingMask": 1}]},
  {"name": "Title", "position": [0, 170], "size": [260, 60],
   "components": [{"type": "Label", "text": "Wardrobe 衣装 <b>bold</b>", "fontSize": 30, "color": "#202020", "alignment": "Center"}]},
  {"name": "Copy", "position": [0, 0], "size": [200, 200], "components": [{"type": "Image"}]},
  {"name": "Footer", "position": [0, -170], "size": [260, 60],
   "components": [{"type": "Label", "text": "Привет · مرحبا · สวัสดี", "fontSize": 26, "color": "#804020", "alignment": "Center"}]}
]})";

class GpuReset : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new wardrobe_test::VirtualDisplay; }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    if (display_->display().empty()) GTEST_SKIP() << "no X server could start (Xvfb is not installed or failed)";
    ::setenv("DISPLAY", display_->display().c_str(), 1);
    engine::BackendConfig config;
    config.width = 270;
    config.height = 480;
    auto window = engine::createWindowBackend(config);
    ASSERT_TRUE(window.ok()) << window.error().message;
    backend = std::move(window.value());
    ASSERT_NE(backend->renderDevice(), nullptr) << "no GPU renderer under Mesa";
    eng = std::make_unique<engine::Engine>(engine::EngineConfig{std::getenv("WARDROBE_ASSET_DIR")});
    render = std::make_unique<engine::RenderSystem>(*eng, framebuffer);
    render->setDevice(backend->renderDevice());
    auto scene = eng->scenes().loadFromJson("Main", nlohmann::json::parse(kScene), "Main.json");
    ASSERT_TRUE(scene.ok()) << scene.error().message;
    auto* copy = eng->scenes().findNode("Copy")->getComponent<engine::Image>();
    copy->setTexture(engine::RenderTexture::find(*eng, "RoomCopy")->texture());
  }
  void TearDown() override {
    render.reset();
    eng.reset();
    backend.reset();
  }

  // One frame as the app runs it; the picture read back.
  engine::Bitmap frame() {
    backend->pollEvents(input);
    input.beginFrame();
    eng->frame(1 / 60.f);
    backend->present(framebuffer);
    return backend->lastFrame();
  }

  static wardrobe_test::VirtualDisplay* display_;
  engine::Input input;
  engine::Bitmap framebuffer{270, 480};
  std::unique_ptr<engine::Backend> backend;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::RenderSystem> render;
};

wardrobe_test::VirtualDisplay* GpuReset::display_ = nullptr;

TEST_F(GpuReset, AfterAResetTheNextFrameDrawsTheSamePicture) {
  frame();
  const engine::Bitmap before = frame();
  ASSERT_EQ(before.width, 270);
  ASSERT_EQ(before.height, 480);
  // The copy shows the room's blue through the middle of the screen; the labels put ink on the
  // backdrop above and below it.
  const uint8_t* middle = before.at(135, 240 + 60);
  EXPECT_GT(middle[2], middle[0] + 60) << "the room copy is on screen";
  auto inkRows = [&](int y0, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < before.width; ++x) ink += before.at(x, y)[0] < 160;
    return ink;
  };
  EXPECT_GT(inkRows(40, 100), 200) << "the title label";
  EXPECT_GT(inkRows(380, 440), 200) << "the footer label";

  for (Uint32 reset : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
    SDL_Event e{};
    e.type = reset;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    const engine::Bitmap after = frame();
    ASSERT_EQ(after.width, before.width);
    EXPECT_EQ(comparePictures(after, before, 0).pixelsOff, 0u)
        << (reset == SDL_RENDER_DEVICE_RESET ? "device" : "targets") << " reset";
  }
}

}  // namespace
