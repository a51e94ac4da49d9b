// The rasteriser: blending, coverage, clipping, rotation, flips and sprite-sheet sub-rectangles.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "engine/render/render.h"

using namespace engine;

namespace {

using Px = std::array<int, 4>;

Px px(const Bitmap& b, int x, int y) {
  const uint8_t* p = b.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Straight-alpha "over" in floating point, the reference the integer blender must match.
Px overReference(Px s, Px d) {
  double sa = s[3] / 255.0, da = d[3] / 255.0;
  double oa = sa + da * (1 - sa);
  Px out{0, 0, 0, static_cast<int>(std::lround(oa * 255))};
  if (oa <= 0) return {0, 0, 0, 0};
  for (int c = 0; c < 3; ++c) out[c] = static_cast<int>(std::lround((s[c] * sa + d[c] * da * (1 - sa)) / oa));
  return out;
}

void expectNear(Px got, Px want, int tolerance, const std::string& what) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

// A blended pixel against the reference. Over opaque targets the straight colour is exact to
// one level. Over translucent ones the blender works in 8-bit premultiplied colour, so a nearly
// clear pixel's straight colour is coarse; what can be seen of it (colour times alpha) and its
// alpha are still exact to a level or two.
void expectBlend(Px got, Px want, const std::string& what) {
  EXPECT_NEAR(got[3], want[3], 1) << what << " alpha";
  for (int c = 0; c < 3; ++c) {
    if (want[3] == 255) EXPECT_NEAR(got[c], want[c], 1) << what << " channel " << c;
    else EXPECT_NEAR(got[c] * got[3] / 255.0, want[c] * want[3] / 255.0, 2.0) << what << " channel " << c;
  }
}

Color toColor(Px p) { return Color::rgba8(p[0], p[1], p[2], p[3]); }

int countCovered(const Bitmap& b) {
  int n = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) n += b.at(x, y)[3] != 0;
  return n;
}

// A quad of w x h target pixels with its top-left corner at (x, y), local space y-up.
Quad pixelQuad(float x, float y, float w, float h) {
  Quad q;
  q.rect = {0, 0, w, h};
  q.toTarget = {1, 0, 0, -1, x, y + h};
  return q;
}

// 2 x 2 texture: texel (0,1) red, (1,1) green, (0,0) blue, (1,0) white (y up).
TexturePtr quadrants() {
  TexturePtr t = Texture::create(2, 2);
  t->setPixel(0, 1, {1, 0, 0, 1});
  t->setPixel(1, 1, {0, 1, 0, 1});
  t->setPixel(0, 0, {0, 0, 1, 1});
  t->setPixel(1, 0, {1, 1, 1, 1});
  t->filter = FilterMode::Nearest;
  return t;
}

}  // namespace

TEST(Raster, BlendingMatchesStraightAlphaOver) {
  struct Case {
    Px src, dst;
  };
  const Case cases[] = {
      {{255, 0, 0, 128}, {0, 0, 255, 255}},    // half red over opaque blue
      {{255, 0, 0, 128}, {0, 0, 0, 0}},        // over nothing: the source itself
      {{255, 0, 0, 128}, {0, 0, 255, 128}},    // both translucent
      {{10, 200, 30, 255}, {90, 90, 90, 40}},  // opaque source replaces
      {{10, 200, 30, 0}, {90, 90, 90, 40}},    // clear source leaves the target
      {{200, 100, 50, 1}, {0, 255, 0, 255}},
      {{200, 100, 50, 254}, {0, 255, 0, 3}},
      {{77, 66, 55, 33}, {11, 22, 33, 200}},
  };
  // Nine pixels wide, so both the four-pixel blocks and the single-pixel tail take part; the
  // second row mixes opaque and translucent destinations inside one block.
  for (bool textured : {false, true}) {
    for (const Case& c : cases) {
      for (const Case& other : cases) {
        Bitmap target(11, 3);
        Canvas canvas(target);
        canvas.clear(toColor(c.dst));
        for (int x = 0; x < 11; x += 2) std::memcpy(target.at(x, 1), std::array<uint8_t, 4>{
            static_cast<uint8_t>(other.dst[0]), static_cast<uint8_t>(other.dst[1]),
            static_cast<uint8_t>(other.dst[2]), static_cast<uint8_t>(other.dst[3])}.data(), 4);
        Quad q = pixelQuad(1, 0, 9, 2);
        TexturePtr tex = Texture::create(1, 1, toColor(c.src));
        if (textured) q.texture = tex.get();
        else q.color = toColor(c.src);
        canvas.draw(q);
        std::string what = std::string(textured ? "texture " : "colour ") + std::to_string(c.src[3]) + " over " +
                           std::to_string(c.dst[3]) + " / " + std::to_string(other.dst[3]);
        for (int x = 1; x < 10; ++x) {
          expectBlend(px(target, x, 0), overReference(c.src, c.dst), what);
          expectBlend(px(target, x, 1), overReference(c.src, x % 2 ? c.dst : other.dst), what + " mixed");
        }
        expectNear(px(target, 0, 0), c.dst, 0, what + " outside");
        expectNear(px(target, 10, 2), c.dst, 0, what + " outside");
      }
    }
  }
}

TEST(Raster, TintMultipliesTexelsAndOpacity) {
  Bitmap target(2, 2);
  Canvas canvas(target);
  canvas.clear(Color::black());
  TexturePtr white = Texture::create(1, 1, Color::white());
  Quad q = pixelQuad(0, 0, 2, 2);
  q.texture = white.get();
  q.color = {1, 0.5f, 0, 0.5f};
  canvas.draw(q);
  expectNear(px(target, 1, 1), overReference({255, 128, 0, 128}, {0, 0, 0, 255}), 1, "tinted");

  // A texel that is itself translucent: alphas multiply.
  TexturePtr half = Texture::create(1, 1, Color::rgba8(255, 255, 255, 128));
  q.texture = half.get();
  q.color = {1, 1, 1, 0.5f};
  canvas.clear(Color::black());
  canvas.draw(q);
  expectNear(px(target, 0, 0), overReference({255, 255, 255, 64}, {0, 0, 0, 255}), 1, "alphas");
}

TEST(Raster, CoversPixelCentresInsideTheQuad) {
  Bitmap target(10, 10);
  Canvas canvas(target);
  // From 2.4 to 5.6: centres 2.5 .. 5.5 are inside, so pixels 2..5.
  Quad q = pixelQuad(2.4f, 1.6f, 3.2f, 2.0f);
  q.color = Color::white();
  canvas.draw(q);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(px(target, x, y)[3] != 0, x >= 2 && x <= 5 && y >= 2 && y <= 3) << x << "," << y;
}

TEST(Raster, ClipsToTargetAndClipRectangle) {
  TexturePtr tex = quadrants();
  struct Case {
    float x, y, w, h;
    int covered;
  };
  // Quads hanging over every edge, one far outside, one enormous.
  const Case cases[] = {{-4, -4, 8, 8, 16}, {6, 6, 8, 8, 4}, {-3, 2, 4, 2, 2}, {50, 50, 4, 4, 0},
                        {-1e6f, -1e6f, 2e6f, 2e6f, 64}};
  for (const Case& c : cases) {
    Bitmap target(8, 8);
    Canvas canvas(target);
    Quad q = pixelQuad(c.x, c.y, c.w, c.h);
    q.texture = tex.get();
    canvas.draw(q);
    EXPECT_EQ(countCovered(target), c.covered) << c.x << "," << c.y;
  }

  // The clip rectangle (y down) bounds drawing and clearing.
  Bitmap target(8, 8);
  Canvas canvas(target);
  canvas.setClip({2, 1, 3, 4});
  canvas.clear({0, 0, 1, 1});
  Quad q = pixelQuad(0, 0, 8, 8);
  q.color = {1, 0, 0, 1};
  canvas.draw(q);
  EXPECT_EQ(countCovered(target), 12);
  EXPECT_EQ(px(target, 2, 1), (Px{255, 0, 0, 255}));
  EXPECT_EQ(px(target, 4, 4), (Px{255, 0, 0, 255}));
  EXPECT_EQ(px(target, 5, 4)[3], 0);
  EXPECT_EQ(px(target, 2, 5)[3], 0);
  canvas.resetClip();
  EXPECT_EQ(canvas.clip(), (IntRect{0, 0, 8, 8}));
}

TEST(Raster, DegenerateQuadsDrawNothing) {
  Bitmap target(4, 4);
  Canvas canvas(target);
  Quad zeroScale = pixelQuad(0, 0, 4, 4);
  zeroScale.toTarget.a = 0;
  Quad notFinite = pixelQuad(0, 0, 4, 4);
  notFinite.toTarget.tx = std::nanf("");
  Quad empty = pixelQuad(0, 0, 0, 4);
  Quad transparent = pixelQuad(0, 0, 4, 4);
  transparent.color.a = 0;
  for (const Quad& q : {zeroScale, notFinite, empty, transparent}) canvas.draw(q);
  EXPECT_EQ(countCovered(target), 0);
}

TEST(Raster, TextureOrientationScalingAndFlips) {
  TexturePtr tex = quadrants();
  const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  struct Case {
    const char* name;
    float sx, sy;  // flips
    Px tl, tr, bl, br;
  };
  const Case cases[] = {{"upright", 1, 1, red, green, blue, white},
                        {"mirrored", -1, 1, green, red, white, blue},
                        {"upside down", 1, -1, blue, white, red, green}};
  for (const Case& c : cases) {
    Bitmap target(20, 20);
    Canvas canvas(target);
    // Local rectangle centred on the origin, scaled 5x into a 10 x 10 square at (5, 5).
    Quad q;
    q.rect = {-1, -1, 2, 2};
    q.toTarget = Affine{1, 0, 0, -1, 10, 10} * Affine::scale({5 * c.sx, 5 * c.sy});
    q.texture = tex.get();
    canvas.draw(q);
    EXPECT_EQ(px(target, 6, 6), c.tl) << c.name;
    EXPECT_EQ(px(target, 13, 6), c.tr) << c.name;
    EXPECT_EQ(px(target, 6, 13), c.bl) << c.name;
    EXPECT_EQ(px(target, 13, 13), c.br) << c.name;
    EXPECT_EQ(countCovered(target), 100) << c.name;
  }
}

TEST(Raster, RotatedQuads) {
  TexturePtr tex = quadrants();
  // A quarter turn counter-clockwise in y-up space: the texture's right column goes to the top.
  Bitmap target(40, 40);
  Canvas canvas(target);
  Quad q;
  q.rect = {-10, -10, 20, 20};
  q.toTarget = Affine{1, 0, 0, -1, 20, 20} * Affine::rotateDegrees(90);
  q.texture = tex.get();
  canvas.draw(q);
  EXPECT_EQ(px(target, 14, 14), (Px{0, 255, 0, 255}));    // top left: green
  EXPECT_EQ(px(target, 25, 14), (Px{255, 255, 255, 255}));  // top right: white
  EXPECT_EQ(px(target, 14, 25), (Px{255, 0, 0, 255}));    // bottom left: red
  EXPECT_EQ(px(target, 25, 25), (Px{0, 0, 255, 255}));    // bottom right: blue
  EXPECT_EQ(countCovered(target), 400);

  // An eighth turn: a diamond of the same area, corners of its bounding box left alone.
  for (FilterMode filter : {FilterMode::Nearest, FilterMode::Bilinear}) {
    Bitmap t2(60, 60);
    Canvas c2(t2);
    TexturePtr solid = Texture::create(8, 8, Color::white());
    solid->filter = filter;
    Quad d;
    d.rect = {-15, -15, 30, 30};
    d.toTarget = Affine{1, 0, 0, -1, 30, 30} * Affine::rotateDegrees(45);
    d.texture = solid.get();
    c2.draw(d);
    EXPECT_NEAR(countCovered(t2), 900, 30);
    EXPECT_EQ(px(t2, 30, 30), (Px{255, 255, 255, 255}));
    EXPECT_EQ(px(t2, 30, 9)[3], 255);   // near the top vertex (30, 8.8)
    EXPECT_EQ(px(t2, 12, 12)[3], 0);    // bounding-box corner
    EXPECT_EQ(px(t2, 47, 47)[3], 0);
  }
}

TEST(Raster, RotationKeepsTranslucentTintAndClipping) {
  Bitmap target(16, 16);
  Canvas canvas(target);
  canvas.clear(Color::black());
  canvas.setClip({0, 0, 8, 16});
  TexturePtr solid = Texture::create(4, 4, Color::white());
  Quad q;
  q.rect = {-20, -20, 40, 40};
  q.toTarget = Affine{1, 0, 0, -1, 8, 8} * Affine::rotateDegrees(30);
  q.texture = solid.get();
  q.color = {1, 0, 0, 0.5f};
  canvas.draw(q);
  expectNear(px(target, 4, 8), overReference({255, 0, 0, 128}, {0, 0, 0, 255}), 1, "inside the clip");
  EXPECT_EQ(px(target, 12, 8), (Px{0, 0, 0, 255}));
}

TEST(Raster, UvSubRectanglesNeverBleed) {
  // A 4 x 4 sheet of four 2 x 2 cells (y up): bottom-left red, bottom-right green,
  // top-left blue, top-right yellow.
  TexturePtr sheet = Texture::create(4, 4);
  const Color cell[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) sheet->setPixel(x, y, cell[(y / 2) * 2 + x / 2]);
  struct Case {
    Rect uv;
    Px want;
  };
  const Case cases[] = {{{0, 0, 0.5f, 0.5f}, {255, 0, 0, 255}},
                        {{0.5f, 0, 0.5f, 0.5f}, {0, 255, 0, 255}},
                        {{0, 0.5f, 0.5f, 0.5f}, {0, 0, 255, 255}},
                        {{0.5f, 0.5f, 0.5f, 0.5f}, {255, 255, 0, 255}}};
  for (FilterMode filter : {FilterMode::Nearest, FilterMode::Bilinear}) {
    sheet->filter = filter;
    for (float degrees : {0.f, 20.f}) {
      for (const Case& c : cases) {
        Bitmap target(40, 40);
        Canvas canvas(target);
        Quad q;
        q.rect = {-12, -12, 24, 24};  // magnified 12x
        q.toTarget = Affine{1, 0, 0, -1, 20, 20} * Affine::rotateDegrees(degrees);
        q.texture = sheet.get();
        q.uv = c.uv;
        canvas.draw(q);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x)
            if (px(target, x, y)[3] != 0) {
              ASSERT_EQ(px(target, x, y), c.want) << "uv " << c.uv.x << "," << c.uv.y << " at " << x << "," << y
                                                  << " rotated " << degrees;
            }
      }
    }
  }
}

TEST(Raster, BilinearSmoothsWhenMagnifiedAndEqualsNearestOneToOne) {
  TexturePtr tex = Texture::create(2, 1);
  tex->setPixel(0, 0, Color::black());
  tex->setPixel(1, 0, Color::white());
  tex->filter = FilterMode::Bilinear;

  Bitmap target(8, 1);
  Canvas canvas(target);
  Quad q = pixelQuad(0, 0, 8, 1);
  q.texture = tex.get();
  canvas.draw(q);
  // Texel centres fall on x = 1.5 and 5.5; between them the grey ramps up.
  EXPECT_EQ(px(target, 0, 0)[0], 0);
  EXPECT_EQ(px(target, 7, 0)[0], 255);
  for (int x = 1; x < 8; ++x) EXPECT_GE(px(target, x, 0)[0], px(target, x - 1, 0)[0]);
  EXPECT_NEAR(px(target, 4, 0)[0], 159, 2);  // 0.625 of the way

  // Bilinear on a translucent edge does not darken it: premultiplied weights.
  TexturePtr edge = Texture::create(2, 1);
  edge->setPixel(0, 0, {1, 1, 1, 1});
  edge->setPixel(1, 0, {0, 0, 0, 0});
  Bitmap t2(8, 1);
  Canvas c2(t2);
  Quad e = pixelQuad(0, 0, 8, 1);
  e.texture = edge.get();
  c2.draw(e);
  for (int x = 0; x < 8; ++x)
    if (px(t2, x, 0)[3] > 0) {
      EXPECT_EQ(px(t2, x, 0)[0], 255) << x;
    }

  // 1:1 on pixel boundaries: every texel exactly as it is.
  TexturePtr noise = Texture::create(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) noise->setPixel32(x, y, 0xff000000u | (x * 40 + y * 7) * 0x010203u);
  noise->filter = FilterMode::Bilinear;
  Bitmap t3(9, 9);
  Canvas c3(t3);
  Quad n = pixelQuad(2, 3, 5, 3);
  n.texture = noise.get();
  c3.draw(n);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uint32_t want = noise->getPixel32(x, 2 - y), got = 0;
      std::memcpy(&got, t3.at(2 + x, 3 + y), 4);
      EXPECT_EQ(got, want) << x << "," << y;
    }
}
