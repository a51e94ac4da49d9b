// The orthographic camera: world (y up) to target pixels (y down) and back.
#include <gtest/gtest.h>

#include "engine/render/render.h"

using namespace engine;

namespace {
// Checks the camera's arithmetic against hand-computed points, then draws through it to confirm
// that the pixels agree. The tables and rectangles rest on one rule: the camera size is half the
// visible height in world units, and the width follows from the target's aspect. expectVec allows
// a small error because the mapping is done in floats.
void expectVec(Vec2 got, Vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}
}  // namespace

TEST(Camera, MapsWorldToTargetPixels) {
  struct Case {
    const char* name;
    Vec2 camera;
    float size;
    int w, h;
    Vec2 world, pixel;
  };
  // Pixels per unit are h / (2 * size). At 1080 x 1920 that is 2, so (100, 100) lands at 540 + 200
  // = 740 and 960 - 200 = 760.
  const Case cases[] = {
      {"design origin at the centre", {0, 0}, 480, 540, 960, {0, 0}, {270, 480}},
      {"world top-left corner", {0, 0}, 480, 540, 960, {-270, 480}, {0, 0}},
      {"world bottom-right corner", {0, 0}, 480, 540, 960, {270, -480}, {540, 960}},
      {"double resolution", {0, 0}, 480, 1080, 1920, {100, 100}, {740, 760}},
      {"wide target shows more width", {0, 0}, 480, 960, 540, {-853.333f, 0}, {0, 270}},
      {"moved camera", {100, 50}, 480, 540, 960, {100, 50}, {270, 480}},
      {"zoomed in", {0, 0}, 240, 540, 960, {10, 10}, {290, 460}},
  };
  for (const Case& c : cases) {
    OrthoCamera cam{c.camera, c.size};
    expectVec(cam.worldToTarget(c.w, c.h).apply(c.world), c.pixel, c.name);
    expectVec(cam.targetToWorld(c.pixel, c.w, c.h), c.world, std::string(c.name) + " inverse");
  }
}

TEST(Camera, VisibleRectFollowsTheTargetAspect) {
  OrthoCamera cam{{10, 20}, 480};
  EXPECT_EQ(cam.visibleWorldRect(540, 960), (Rect{10 - 270, 20 - 480, 540, 960}));
  Rect wide = cam.visibleWorldRect(1920, 1080);
  EXPECT_NEAR(wide.w, 960 * 1920 / 1080.f, 1e-2);
  EXPECT_NEAR(wide.h, 960, 1e-3);
}

TEST(Camera, DrawsAWorldRectangleWhereTheCameraSeesIt) {
  // One world unit per pixel: a 20 x 10 world box with its lower-left corner at (-10, 0).
  Bitmap target(54, 96);
  Canvas canvas(target);
  OrthoCamera cam{{0, 0}, 48};
  Quad q;
  q.rect = {-10, 0, 20, 10};
  q.toTarget = cam.worldToTarget(54, 96);
  q.color = Color::white();
  canvas.draw(q);
  // World y 0..10 is rows 38..47 (row 48 is just below the world origin).
  EXPECT_EQ(target.at(17, 38)[3], 255);
  EXPECT_EQ(target.at(36, 47)[3], 255);
  // These four pixels each lie just past one edge of the box, which covers columns 17 to 36, so a
  // shift of one pixel in any direction fails.
  EXPECT_EQ(target.at(17, 48)[3], 0);
  EXPECT_EQ(target.at(16, 40)[3], 0);
  EXPECT_EQ(target.at(37, 40)[3], 0);
  EXPECT_EQ(target.at(20, 37)[3], 0);
}
