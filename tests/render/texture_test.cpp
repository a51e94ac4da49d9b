// Texture pixel access (texel y up) and render-target read-back.
#include <gtest/gtest.h>

#include "engine/render/render.h"

using namespace engine;

TEST(Texture, TexelsCountFromTheBottomRow) {
  Texture t(3, 2);
  t.setPixel(0, 0, {1, 0, 0, 1});
  t.setPixel(2, 1, {0, 0, 1, 0.5f});
  // Texel (0, 0) is the first pixel of the bitmap's last row.
  EXPECT_EQ(t.bitmap().at(0, 1)[0], 255);
  EXPECT_EQ(t.bitmap().at(2, 0)[2], 255);
  EXPECT_EQ(t.bitmap().at(2, 0)[3], 128);
  EXPECT_EQ(t.getPixel(2, 1), Color::rgba8(0, 0, 255, 128));
  EXPECT_EQ(t.getPixel32(0, 0), 0xff0000ffu);

  std::vector<Color> all = t.getPixels();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], Color::rgba8(255, 0, 0));     // (0, 0)
  EXPECT_EQ(all[2 + 1 * 3], t.getPixel(2, 1));    // element x + y * width

  // Out of range: writes are ignored, reads are clear.
  t.setPixel(-1, 0, Color::white());
  t.setPixel(3, 0, Color::white());
  t.setPixel(0, 2, Color::white());
  EXPECT_EQ(t.getPixel(5, 5), Color::clear());
  EXPECT_EQ(t.getPixels(), all);
}

TEST(Texture, BlocksAndWholeArrays) {
  Texture t(4, 4, Color::black());
  // A 3 x 2 block whose lower-left corner is at (2, 3): only its lower-left 2 x 1 lands.
  std::vector<Color> block(6);
  for (int i = 0; i < 6; ++i) block[i] = Color::rgba8(static_cast<uint8_t>(i * 10), 0, 0);
  t.setPixels(2, 3, 3, 2, block);
  EXPECT_EQ(t.getPixel(2, 3), block[0]);
  EXPECT_EQ(t.getPixel(3, 3), block[1]);
  EXPECT_EQ(t.getPixel(1, 3), Color::black());
  std::vector<Color> back = t.getPixels(2, 3, 3, 2);
  EXPECT_EQ(back[0], block[0]);
  EXPECT_EQ(back[2], Color::clear());  // outside the texture

  std::vector<Color> page(16);
  for (int i = 0; i < 16; ++i) page[i] = Color::rgba8(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 200);
  t.setPixels(page);
  EXPECT_EQ(t.getPixels(), page);
  EXPECT_EQ(t.getPixel(1, 2), page[1 + 2 * 4]);
}

TEST(Texture, ApplyBumpsTheVersion) {
  TexturePtr t = Texture::create(2, 2);
  uint64_t v = t->version();
  t->setPixel(0, 0, Color::white());
  EXPECT_EQ(t->version(), v);
  t->apply();
  EXPECT_GT(t->version(), v);
}

// What a device holding an older version must refresh: the blocks applied since, joined; all
// of it when that version is too old to know or was never uploaded.
TEST(Texture, ChangedSinceJoinsTheBlocksAppliedAfterAVersion) {
  TexturePtr t = Texture::create(64, 64);
  const uint64_t v0 = t->version();
  t->apply({4, 4, 8, 8});
  t->apply({20, 10, 4, 4});
  const IntRect whole{0, 0, 64, 64};
  EXPECT_EQ(t->changedSince(t->version()), IntRect{});
  EXPECT_EQ(t->changedSince(v0 + 1), (IntRect{20, 10, 4, 4}));
  EXPECT_EQ(t->changedSince(v0), (IntRect{4, 4, 20, 10}));
  EXPECT_EQ(t->changedSince(0), whole);
  t->apply({60, 60, 10, 10});
  EXPECT_EQ(t->changedSince(t->version() - 1), (IntRect{60, 60, 4, 4})) << "kept inside the texture";
  const uint64_t v3 = t->version();
  for (int i = 0; i < 20; ++i) t->apply({1, 1, 1, 1});
  EXPECT_EQ(t->changedSince(v3), whole) << "older than the blocks kept";
  t->apply();
  EXPECT_EQ(t->changedSince(t->version() - 1), whole);
}

TEST(Texture, ReadBackFromARenderTarget) {
  // A 6 x 4 target (rows top down) drawn with a distinct value per pixel.
  Texture target(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) target.bitmap().at(x, y)[0] = static_cast<uint8_t>(10 * y + x), target.bitmap().at(x, y)[3] = 255;
  auto targetTexel = [&](int x, int y) { return target.bitmap().at(x, 3 - y)[0]; };  // y up

  // The whole target into a taller texture with its lower-left corner at texel (0, 3).
  Texture page(6, 9);
  page.readPixels(target.bitmap(), {0, 0, 6, 4}, 0, 3);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 6; ++x) {
      if (y >= 3 && y < 7) EXPECT_EQ(page.getPixel32(x, y) & 0xff, targetTexel(x, y - 3)) << x << "," << y;
      else EXPECT_EQ(page.getPixel32(x, y), 0u) << x << "," << y;
    }

  // Parts outside either picture are skipped, the rest lands in step.
  Texture small(4, 4);
  small.readPixels(target, {4, 2, 5, 5}, -1, 1);
  // Source texels (4..5, 2..3) land at (-1..0, 1..2): only x = 0 survives, from source x = 5.
  EXPECT_EQ(small.getPixel32(0, 1) & 0xff, targetTexel(5, 2));
  EXPECT_EQ(small.getPixel32(0, 2) & 0xff, targetTexel(5, 3));
  EXPECT_EQ(small.getPixel32(1, 1), 0u);
  EXPECT_EQ(small.getPixel32(0, 3), 0u);

  // Reading a texture into itself with overlap reads the rows before overwriting them.
  Texture self(1, 4);
  for (int y = 0; y < 4; ++y) self.setPixel32(0, y, 0xff000000u | static_cast<uint32_t>(y));
  self.readPixels(self, {0, 0, 1, 3}, 0, 1);
  for (int y = 1; y < 4; ++y) EXPECT_EQ(self.getPixel32(0, y) & 0xff, static_cast<uint32_t>(y - 1));
}

TEST(Texture, DrawingShowsPixelWritesAfterApply) {
  // Reads see a write at once; what is drawn follows apply(), as an upload would.
  TexturePtr t = Texture::create(1, 1, Color::black());
  Bitmap target(1, 1);
  Canvas canvas(target);
  Quad q;
  q.rect = {0, 0, 1, 1};
  q.toTarget = {1, 0, 0, -1, 0, 1};
  q.texture = t.get();
  canvas.draw(q);
  t->setPixel(0, 0, Color::white());
  EXPECT_EQ(t->getPixel(0, 0), Color::white());
  canvas.draw(q);
  EXPECT_EQ(target.at(0, 0)[0], 0);
  t->apply();
  canvas.draw(q);
  EXPECT_EQ(target.at(0, 0)[0], 255);
}
