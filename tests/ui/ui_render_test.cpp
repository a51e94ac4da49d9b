// Hit testing through the render subsystem's cameras and images, and button tints on images.
#include "engine/render/camera_component.h"
#include "engine/render/image_component.h"
#include "ui_fixture.h"

using namespace engine;
using ui_test::Counter;
using ui_test::journal;
using ui_test::UiTest;

namespace {

using Journal = std::vector<std::string>;

TEST_F(UiTest, ImagesBlockAndCamerasMapTheScreen) {
  load(
      R"({"nodes": [{"name": "Cam", "position": [100, 0], "components": [{"type": "Camera", "orthographicSize": 480}]},
    {"name": "Counter", "components": [{"type": "TestCounter"}]},
    {"name": "Btn", "position": [100, 0], "size": [100, 50], "components": [{"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Counter", "method": "Count"}]}]},
    {"name": "Glass", "position": [100, 0], "size": [300, 300], "components": [{"type": "Image", "raycastTarget": false}]}]})");
  auto* counter = get<Counter>("Counter");
  // The camera looks at x = 100, so the button is at the screen centre.
  EXPECT_EQ(*events->screenPointOf(*node("Btn")), (Vec2{270, 480}));
  // Raw screen pixels are used because the fixture's screen() assumes a camera at the origin: it
  // would turn the button's world x of 100 into 370, while this camera shows it at 270.
  frame([&](Input& in) { in.pointerDown(-1, {270, 480}); });
  frame([&](Input& in) { in.pointerUp(-1, {270, 480}); });
  EXPECT_EQ(counter->count, 1) << "an image without input blocking lets the tap through";

  // Glass comes later in the tree and covers the button completely, so this flag alone decides
  // which of the two gets the tap.
  node("Glass")->getComponent<Image>()->raycastTarget = true;
  frame([&](Input& in) { in.pointerDown(-1, {270, 480}); });
  frame([&](Input& in) { in.pointerUp(-1, {270, 480}); });
  EXPECT_EQ(counter->count, 1) << "a blocking image above takes it";
}

TEST_F(UiTest, ACameraHitsOnlyTheNodesItDraws) {
  // The root scene's camera draws only its own scene; the screen scene has a camera above it.
  load(R"({"nodes": [{"name": "RootCam", "components": [{"type": "Camera"}]},
    {"name": "Counter", "components": [{"type": "TestCounter"}]},
    {"name": "Under", "size": [100, 100], "components": [{"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Counter", "method": "Take", "arg": 0}]}]}]})",
       "Root");
  load(
      R"({"nodes": [{"name": "ScreenCam", "components": [{"type": "Camera", "depth": 1, "cullingMask": 2}]},
    {"name": "Layer0", "size": [300, 300], "components": [{"type": "Image"}]},
    {"name": "Over", "layer": 1, "position": [0, 200], "size": [100, 100], "components": [{"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Over", "method": "Press"}]}]}]})");
  // ScreenCam's mask 2 is bit 1, so it draws layer 1 only, and Layer0 has the default layer 0.
  // Over spans y 150 to 250 and is missed as well, so the tap falls through to the root scene's
  // button.
  tap({0, 0});
  EXPECT_EQ(journal(), (Journal{"c.Take(0)"})) << "no camera draws Layer0, so it blocks nothing";
  // An active node that no camera draws has no place on screen, so there is no rectangle to
  // report.
  EXPECT_FALSE(events->screenRect(*node("Layer0")).has_value());
  EXPECT_TRUE(events->screenRect(*node("Over")).has_value());
}

TEST_F(UiTest, AButtonTintsItsImageByState) {
  load(
      R"({"nodes": [{"name": "Btn", "size": [100, 100], "components": [{"type": "Image", "color": [1, 0.5, 1, 1]},
    {"type": "Button", "targetGraphic": "Btn", "pressedColor": [0.5, 0.5, 0.5, 1], "disabledColor": [1, 1, 1, 0.5]}]}]})");
  auto* image = node("Btn")->getComponent<Image>();
  auto* button = node("Btn")->getComponent<Button>();
  EXPECT_EQ(image->color, (Color{1, 0.5f, 1, 1}));
  frame([&](Input& in) { in.pointerDown(0, screen({0, 0})); });
  // The state colour multiplies the image's own colour channel by channel: 1 x 0.5, 0.5 x 0.5 and
  // 1 x 0.5, with alpha left at 1.
  EXPECT_EQ(image->color, (Color{0.5f, 0.25f, 0.5f, 1}));
  frame([&](Input& in) { in.pointerUp(0, screen({0, 0})); });
  // The release must bring back the exact original, so the tint may not build up on an already
  // tinted colour.
  EXPECT_EQ(image->color, (Color{1, 0.5f, 1, 1}));
  button->SetInteractable(false);
  // Here only alpha changes, 1 x 0.5, and it does so at once, without a frame in between.
  EXPECT_EQ(image->color, (Color{1, 0.5f, 1, 0.5f}));
  button->SetInteractable(true);
  image->color = Color{0, 1, 0, 1};  // the game recolours it
  frame([&](Input& in) { in.pointerDown(0, screen({0, 0})); });
  // The new colour has become the base: green 1 x 0.5 gives 0.5. Tinting from the colour seen at
  // load would give (0.5, 0.25, 0.5) and lose the game's change.
  EXPECT_EQ(image->color, (Color{0, 0.5f, 0, 1}));
}

}  // namespace
