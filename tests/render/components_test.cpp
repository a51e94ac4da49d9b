// The render components in real scenes: images, cameras, render textures and the frame's render
// step, drawn headless into a small framebuffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/core.h"
#include "engine/render/camera_component.h"
#include "engine/render/image_component.h"
#include "engine/render/render_system.h"

using namespace engine;
using nlohmann::json;

namespace {

using Px = std::array<int, 4>;

// A drawable of the test's own, the way other subsystems (labels) plug in.
class Probe : public Component, public Drawable {
 public:
  int draws = 0;
  void draw(DrawContext&) override { ++draws; }
};

WARDROBE_COMPONENT(Probe, "RenderTestProbe") {}

// A mask of the test's own, the way a scroll view's viewport plugs in.
class Mask : public Component, public DrawMask {};

WARDROBE_COMPONENT(Mask, "RenderTestMask") {}

// One world unit per pixel: a 54 x 96 framebuffer seen by cameras of orthographic size 48, so
// world (x, y) is pixel (x + 27, 48 - y).
class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("wardrobe-render-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "art");
    Bitmap checker(2, 2);
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) std::memcpy(checker.at(i % 2, i / 2), colours[i], 4);
    ASSERT_TRUE(savePng(checker, dir / "art" / "checker.png").ok());
    engine = std::make_unique<Engine>(EngineConfig{dir});
    renderer = std::make_unique<RenderSystem>(*engine, framebuffer);
  }
  void TearDown() override {
    renderer.reset();
    engine.reset();
    std::filesystem::remove_all(dir);
  }

  Scene* load(const std::string& name, const std::string& text) {
    Result<Scene*> s = engine->scenes().loadFromJson(name, json::parse(text), name + ".json");
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
    return s.ok() ? *s : nullptr;
  }
  Px px(int x, int y) const {
    const uint8_t* p = framebuffer.at(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  // The framebuffer pixel under a world point.
  Px world(float x, float y) const { return px(static_cast<int>(x + 27), static_cast<int>(48 - y)); }
  void frame() { engine->frame(1 / 60.f); }

  std::filesystem::path dir;
  Bitmap framebuffer{54, 96};
  std::unique_ptr<Engine> engine;
  std::unique_ptr<RenderSystem> renderer;
};

const Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
const Px kBack{16, 32, 48, 255};

}  // namespace

TEST_F(RenderScene, ImagesDrawInTreeOrderOverTheClearedFramebuffer) {
  load("Main", R"({"nodes": [
    {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 48, "clearColor": "#102030"}]},
    {"name": "Back", "position": [0, 0], "size": [20, 20], "components": [{"type": "Image", "color": "#FF0000"}],
     "children": [{"name": "Child", "position": [5, 0], "size": [10, 10], "components": [{"type": "Image", "color": "#00FF00"}]}]},
    {"name": "Front", "position": [8, 0], "size": [4, 4], "components": [{"type": "Image", "color": "#0000FF80"}]},
    {"name": "Off", "active": false, "size": [40, 40], "components": [{"type": "Image", "color": "#FFFFFF"}]},
    {"name": "Disabled", "size": [40, 40], "components": [{"type": "Image", "color": "#FFFFFF"}]}
  ]})");
  engine->scenes().findNode("Disabled")->getComponent<Image>()->setEnabled(false);
  frame();
  EXPECT_EQ(world(-20, 20), kBack);
  EXPECT_EQ(world(-8, 5), kRed);
  EXPECT_EQ(world(3, 2), kGreen);                   // child after its parent
  EXPECT_EQ(world(8.5f, 0.5f), (Px{0, 127, 128, 255}));  // half blue over the green child
  EXPECT_EQ(renderer->drawnLastFrame(), 3);
}

TEST_F(RenderScene, SpritesFromTheAssetFolderAndBrokenOnes) {
  std::string log;
  log::Sink old = log::setSink([&](log::Level, std::string_view line) { log += std::string(line) + "\n"; });
  load("Main", R"({"nodes": [
    {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 48, "clearColor": "#102030"}]},
    {"name": "Sheet", "size": [20, 20], "components": [{"type": "Image", "sprite": "art/checker.png"}]},
    {"name": "Tinted", "position": [0, -30], "size": [20, 20], "components": [{"type": "Image", "sprite": "art/checker.png", "color": "#00FFFF"}]},
    {"name": "Broken", "position": [0, 30], "size": [20, 20], "components": [{"type": "Image", "sprite": "art/missing.png"}]}
  ]})");
  log::setSink(old);
  frame();
  // Texel rows top to bottom: red green / blue white, shown upright (bilinear, so the corners
  // are pure and the middle is mixed).
  EXPECT_EQ(world(-9, 9), kRed);
  EXPECT_EQ(world(9, 9), kGreen);
  EXPECT_EQ(world(-9, -9), kBlue);
  EXPECT_EQ(world(9, -9), kWhite);
  EXPECT_NE(world(0, 0), kWhite);
  EXPECT_EQ(world(9, -39), (Px{0, 255, 255, 255}));  // white texel times cyan
  EXPECT_EQ(world(0, 30), kBack);  // the broken sprite draws nothing
  EXPECT_NE(log.find("missing.png"), std::string::npos) << log;
  EXPECT_NE(log.find("Broken"), std::string::npos) << log;

  // Two images of one file share the texture.
  auto* a = engine->scenes().findNode("Sheet")->getComponent<Image>();
  auto* b = engine->scenes().findNode("Tinted")->getComponent<Image>();
  EXPECT_EQ(a->texture(), b->texture());
}

TEST_F(RenderScene, ASpriteLoadedWhenShownIsReadAtItsFirstDrawAndCanBeLetGo) {
  Scene* scene = load("Main", R"({"nodes": [
    {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 48, "clearColor": "#102030"}]},
    {"name": "Later", "active": false, "size": [20, 20], "components": [{"type": "Image", "sprite": "art/checker.png", "loadWhenShown": true}]},
    {"name": "Now", "position": [0, -30], "size": [20, 20], "components": [{"type": "Image", "sprite": "art/checker.png"}]}
  ]})");
  ASSERT_NE(scene, nullptr);
  Node* later = scene->findPath("Later");
  auto* image = later->getComponent<Image>();
  auto* now = engine->scenes().findNode("Now")->getComponent<Image>();
  later->setActive(true);
  EXPECT_FALSE(image->texture()) << "awake reads nothing";
  frame();
  ASSERT_TRUE(image->texture());
  EXPECT_EQ(world(-9, 9), kRed);
  image->releaseSprite();
  now->releaseSprite();
  EXPECT_FALSE(image->texture());
  EXPECT_TRUE(now->texture()) << "an image read at once keeps its picture";
  frame();
  EXPECT_TRUE(image->texture());
  EXPECT_EQ(world(9, -9), kWhite);
}

TEST_F(RenderScene, CamerasByDepthWithAndWithoutClearing) {
  load("Main", R"({"nodes": [
    {"name": "Top", "layer": 1, "components": [{"type": "Camera", "orthographicSize": 48, "depth": 5, "clear": false, "cullingMask": 2}]},
    {"name": "Bottom", "components": [{"type": "Camera", "orthographicSize": 48, "depth": -1, "clearColor": "#102030", "cullingMask": 1}]},
    {"name": "World", "size": [20, 20], "components": [{"type": "Image", "color": "#FF0000"}]},
    {"name": "Ui", "layer": 1, "position": [5, 0], "size": [10, 10], "components": [{"type": "Image", "color": "#0000FF"}]}
  ]})");
  frame();
  ASSERT_EQ(renderer->cameras().size(), 2u);
  EXPECT_EQ(renderer->cameras()[0]->node().name, "Bottom");
  EXPECT_EQ(world(-5, 0), kRed);   // layer 0 by the bottom camera
  EXPECT_EQ(world(7, 0), kBlue);   // layer 1 by the top camera, over it
  EXPECT_EQ(world(-20, 30), kBack);

  // A camera on an inactive node or disabled draws nothing.
  engine->scenes().findNode("Bottom")->setActive(false);
  framebuffer = Bitmap(54, 96);
  frame();
  EXPECT_EQ(world(-5, 0)[3], 0);
  EXPECT_EQ(world(7, 0), kBlue);
}

TEST_F(RenderScene, ACameraDrawsItsOwnSceneUnlessToldAllScenes) {
  load("Root", R"({"nodes": [
    {"name": "RootCamera", "components": [{"type": "Camera", "orthographicSize": 48, "clearColor": "#102030"}]},
    {"name": "RootThing", "position": [-10, 0], "size": [10, 10], "components": [{"type": "Image", "color": "#FF0000"}]}]})");
  Scene* screen = load("Screen", R"({"nodes": [
    {"name": "ScreenThing", "position": [10, 0], "size": [10, 10], "components": [{"type": "Image", "color": "#00FF00"}]}]})");
  frame();
  EXPECT_EQ(world(-10, 0), kRed);
  EXPECT_EQ(world(10, 0), kBack);

  engine->scenes().findNode("RootCamera")->getComponent<Camera>()->allScenes = true;
  frame();
  EXPECT_EQ(world(10, 0), kGreen);
  ASSERT_NE(screen, nullptr);
}

TEST_F(RenderScene, RenderTexturesAndReadBack) {
  load("Main", R"({"nodes": [
    {"name": "Screen", "components": [{"type": "Camera", "orthographicSize": 48, "clearColor": "#102030"}]},
    {"name": "Room", "components": [{"type": "RenderTexture", "width": 16, "height": 8, "filter": 0}]},
    {"name": "RoomCamera", "position": [100, 0], "components": [
      {"type": "Camera", "orthographicSize": 4, "clearColor": "#00000000", "targetTexture": "Room#RenderTexture"}]},
    {"name": "Far", "position": [96, 2], "size": [8, 4], "components": [{"type": "Image", "color": "#FF0000"}]}
  ]})");
  auto* room = RenderTexture::find(*engine, "Room");
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(RenderTexture::find(*engine, "Nowhere"), nullptr);
  TexturePtr texture = room->texture();
  ASSERT_EQ(texture->width(), 16);
  EXPECT_EQ(texture->name, "Room");
  uint64_t before = texture->version();
  frame();
  EXPECT_GT(texture->version(), before);
  // The room camera sees x 92..108, y -4..4 at one texel per unit; the red box (x 92..100,
  // y 0..4) is the upper-left quarter: texels x 0..7, y 4..7.
  EXPECT_EQ(texture->getPixel32(0, 7), 0xff0000ffu);
  EXPECT_EQ(texture->getPixel32(7, 4), 0xff0000ffu);
  EXPECT_EQ(texture->getPixel32(8, 4), 0u);
  EXPECT_EQ(texture->getPixel32(0, 3), 0u);
  EXPECT_EQ(world(0, 0), kBack);  // the screen camera did not see the far box

  // Read the whole target into a page with its lower-left corner at texel (0, 40).
  Texture page(16, 60, Color::white());
  page.readPixels(*texture, {0, 0, 16, 8}, 0, 40);
  page.apply();
  EXPECT_EQ(page.getPixel32(0, 47), 0xff0000ffu);
  EXPECT_EQ(page.getPixel32(8, 44), 0u);
  EXPECT_EQ(page.getPixel32(0, 39), 0xffffffffu);
  EXPECT_EQ(page.getPixel32(0, 48), 0xffffffffu);

  // An image can show the render texture.
  auto* far = engine->scenes().findNode("Far")->getComponent<Image>();
  far->setTexture(texture);
  EXPECT_EQ(far->texture(), texture);
}

TEST_F(RenderScene, RaycastAndPreserveAspect) {
  load("Main", R"({"nodes": [
    {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 48, "clearColor": "#102030"}]},
    {"name": "Wide", "position": [0, 20], "size": [40, 10], "rotation": 0,
     "components": [{"type": "Image", "sprite": "art/checker.png", "preserveAspect": true}]},
    {"name": "Ghost", "position": [0, -20], "size": [10, 10], "rotation": 45,
     "components": [{"type": "Image", "color": "#FFFFFF00", "raycastTarget": true}]},
    {"name": "Passive", "position": [0, -20], "size": [10, 10], "components": [{"type": "Image", "raycastTarget": false}]},
    {"name": "Probe", "components": [{"type": "RenderTestProbe"}]}
  ]})");
  frame();
  // A square picture in a 40 x 10 box: 10 x 10, centred.
  EXPECT_EQ(world(-6, 20), kBack);
  EXPECT_EQ(world(-4, 24), kRed);
  EXPECT_EQ(world(4, 16), kWhite);
  EXPECT_EQ(world(6, 20), kBack);

  auto* ghost = engine->scenes().findNode("Ghost")->getComponent<Image>();
  EXPECT_TRUE(ghost->raycastHit({0, -13}));   // inside the diamond, above the square's corner
  EXPECT_FALSE(ghost->raycastHit({4.5f, -15.5f}));  // inside the unrotated square, outside the diamond
  EXPECT_FALSE(engine->scenes().findNode("Passive")->getComponent<Image>()->raycastHit({0, -20}));

  EXPECT_EQ(engine->scenes().findNode("Probe")->getComponent<Probe>()->draws, 1);
}

TEST_F(RenderScene, MasksClipTheirSubtree) {
  load("Main", R"({"nodes": [
    {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 48, "clearColor": "#102030"}]},
    {"name": "Viewport", "size": [20, 20], "components": [{"type": "RenderTestMask"}], "children": [
      {"name": "Content", "size": [40, 40], "components": [{"type": "Image", "color": "#FF0000"}], "children": [
        {"name": "Inner", "position": [10, 10], "size": [10, 10], "components": [{"type": "RenderTestMask"}], "children": [
          {"name": "Deep", "size": [30, 30], "components": [{"type": "Image", "color": "#00FF00"}]}]}]}]},
    {"name": "After", "position": [0, 20], "size": [40, 6], "components": [{"type": "Image", "color": "#0000FF"}]}
  ]})");
  frame();
  EXPECT_EQ(world(-9, -9), kRed);
  EXPECT_EQ(world(-12, 0), kBack);   // the content reaches here, the viewport does not
  EXPECT_EQ(world(0, -15), kBack);
  EXPECT_EQ(world(7, 7), kGreen);    // inside both masks
  EXPECT_EQ(world(3, 3), kRed);      // inside the viewport, outside the inner mask
  EXPECT_EQ(world(12, 12), kBack);   // inside the inner mask, outside the viewport
  EXPECT_EQ(world(-15, 21), kBlue);  // a later sibling is not clipped

  // A disabled mask clips nothing.
  engine->scenes().findNode("Viewport")->getComponent<Mask>()->setEnabled(false);
  frame();
  EXPECT_EQ(world(-12, 0), kRed);
}

namespace {

// The window skips frames whose picture matches the last one; anything that changes the picture
// must draw again, and headless (no skipping) draws every frame.
TEST_F(RenderScene, OnlyAFrameThatChangesThePictureIsDrawnWhenSkipping) {
  load("Main", R"({"nodes": [
    {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 48, "clearColor": "#102030"}]},
    {"name": "Box", "size": [10, 10], "components": [{"type": "Image"}]}
  ]})");
  Node* box = engine->scenes().findNode("Box");
  Image* image = box->getComponent<Image>();
  auto picture = Texture::create(2, 2, Color::rgba8(255, 0, 0));
  image->setTexture(picture);
  frame();
  EXPECT_TRUE(renderer->changedLastFrame());
  frame();
  EXPECT_TRUE(renderer->changedLastFrame()) << "without skipping every frame draws";
  renderer->setSkipUnchanged(true);
  frame();
  frame();
  EXPECT_FALSE(renderer->changedLastFrame());
  EXPECT_EQ(world(0, 0), kRed);

  struct Change {
    const char* what;
    std::function<void()> apply;
    Px at00;  // the pixel under the world origin afterwards
  };
  const Change changes[] = {
      {"pixels written and applied", [&] { picture->fill(Color::rgba8(0, 255, 0)), picture->apply(); }, kGreen},
      {"another texture of the same size", [&] { image->setTexture(Texture::create(2, 2, Color::rgba8(0, 0, 255))); }, kBlue},
      {"the tint", [&] { image->color = Color::rgba8(255, 255, 255, 0); }, kBack},
      {"the node moved aside", [&] { image->color = Color::white(), box->position = {30, 0}; }, kBack},
      {"the clear colour", [&] { engine->scenes().findNode("Camera")->getComponent<Camera>()->clearColor = Color::white(); }, kWhite},
  };
  for (const Change& c : changes) {
    c.apply();
    frame();
    EXPECT_TRUE(renderer->changedLastFrame()) << c.what;
    EXPECT_EQ(world(0, 0), c.at00) << c.what;
    frame();
    EXPECT_FALSE(renderer->changedLastFrame()) << c.what << ", a frame later";
  }
}

}  // namespace
