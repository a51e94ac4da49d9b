// The glyph atlas, and labels drawing from it: glyphs packed with clear borders, pages emptied
// least recently used first but never under the current frame, new glyphs applied as one block,
// and a label drawn from the atlas showing the very picture of its own texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/render/render_system.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/label.h"
#include "tests/support/picture_diff.h"
#include "tests/text/text_fixture.h"

using namespace engine;

namespace {

text::GlyphBitmap solid(int w, int h, uint8_t coverage = 200) {
  text::GlyphBitmap b;
  b.width = w;
  b.height = h;
  b.coverage.assign(static_cast<size_t>(w) * h, coverage);
  return b;
}

uint8_t alphaAt(const Texture& page, int x, int y) { return page.bitmap().at(x, y)[3]; }

TEST(GlyphAtlas, PacksWhiteGlyphsTwoClearTexelsApartAndAWhiteBlock) {
  text::GlyphAtlas atlas(64, 1);
  std::vector<text::GlyphAtlas::Place> placed;
  for (uint64_t key = 1; key <= 12; ++key) {
    auto p = atlas.place(key, solid(5 + int(key % 4), 7 + int(key % 3), uint8_t(100 + key)), 1);
    ASSERT_TRUE(p) << key;
    placed.push_back(*p);
  }
  const Texture& page = *atlas.page(0);
  for (size_t i = 0; i < placed.size(); ++i) {
    const IntRect r = placed[i].texels;
    const uint8_t* inner = page.bitmap().at(r.x, r.y);
    EXPECT_EQ(inner[0] & inner[1] & inner[2], 255) << "white, tinted by the quad";
    EXPECT_EQ(inner[3], 101 + i) << "coverage in alpha";
    // A glyph is drawn with the clear ring around it; sampled bilinearly at that ring's outer
    // edge, it reads one texel further (the sampler repeats the page's edge texels).
    auto clearAt = [&](int x, int y) {
      return alphaAt(page, std::clamp(x, 0, page.width() - 1), std::clamp(y, 0, page.height() - 1)) == 0;
    };
    for (int d = 1; d <= 2; ++d) {
      for (int x = r.x - d; x < r.x + r.w + d; ++x) {
        EXPECT_TRUE(clearAt(x, r.y - d)) << "row " << d << " above glyph " << i;
        EXPECT_TRUE(clearAt(x, r.y + r.h - 1 + d)) << "row " << d << " below glyph " << i;
      }
      for (int y = r.y - d; y < r.y + r.h + d; ++y) {
        EXPECT_TRUE(clearAt(r.x - d, y)) << "column " << d << " left of glyph " << i;
        EXPECT_TRUE(clearAt(r.x + r.w - 1 + d, y)) << "column " << d << " right of glyph " << i;
      }
    }
  }
  EXPECT_EQ(atlas.place(3, solid(1, 1), 1)->texels, placed[2].texels) << "a glyph is copied once";
  ASSERT_FALSE(page.white.empty());
  for (int y = page.white.y; y < page.white.y + page.white.h; ++y)
    for (int x = page.white.x; x < page.white.x + page.white.w; ++x) EXPECT_EQ(page.getPixel32(x, y), 0xffffffffu);
  EXPECT_FALSE(atlas.place(99, solid(70, 4), 1)) << "larger than a page";
}

TEST(GlyphAtlas, EmptiesThePageUsedLeastRecentlyButNeverOneOfThisFrame) {
  text::GlyphAtlas atlas(32, 2);  // a 20 x 20 glyph takes a page
  ASSERT_TRUE(atlas.place(1, solid(20, 20), 1));
  ASSERT_TRUE(atlas.place(2, solid(20, 20), 2));
  ASSERT_EQ(atlas.pageCount(), 2);
  const uint32_t first = atlas.epoch(0), second = atlas.epoch(1);
  EXPECT_TRUE(atlas.keep(1, second, 3));  // page 1 drawn in frame 3; page 0 last in frame 1
  auto third = atlas.place(3, solid(20, 20), 3);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->page, 0);
  EXPECT_FALSE(atlas.keep(0, first, 3)) << "whoever kept glyph 1 must ask again";
  EXPECT_TRUE(atlas.keep(1, second, 3));
  EXPECT_FALSE(atlas.place(4, solid(20, 20), 3)) << "both pages are drawn from in this frame";
  EXPECT_TRUE(atlas.place(4, solid(20, 20), 4)) << "in the next frame one can go";
}

TEST(GlyphAtlas, NewGlyphsAreAppliedAsOneBlockPerPage) {
  text::GlyphAtlas atlas(64, 1);
  ASSERT_TRUE(atlas.place(1, solid(4, 4), 1));
  atlas.apply();
  const Texture& page = *atlas.page(0);
  const uint64_t held = page.version();
  auto a = atlas.place(2, solid(6, 5), 2), b = atlas.place(3, solid(3, 8), 2);
  atlas.apply();
  EXPECT_EQ(page.version(), held + 1);
  const IntRect changed = page.changedSince(held);  // texels, y up
  const int top = std::min(a->texels.y, b->texels.y);
  const int bottom = std::max(a->texels.y + a->texels.h, b->texels.y + b->texels.h);
  EXPECT_EQ(changed, (IntRect{std::min(a->texels.x, b->texels.x), 64 - bottom,
                              std::max(a->texels.x + a->texels.w, b->texels.x + b->texels.w) - std::min(a->texels.x, b->texels.x),
                              bottom - top}));
}

// Software drawing of quads, as a GPU device would get them: labels then draw from the atlas.
class AtlasDevice final : public RenderDevice {
 public:
  explicit AtlasDevice(Bitmap& framebuffer) : framebuffer_(framebuffer) {}
  const char* name() const override { return "atlas test"; }
  bool drawsOnGpu() const override { return true; }
  IntRect targetRect(const Texture*) const override { return {0, 0, framebuffer_.width, framebuffer_.height}; }
  DrawSurface* begin(Texture* texture) override { return texture ? nullptr : &canvas_.emplace(framebuffer_); }
  void end(Texture*) override { canvas_.reset(); }

 private:
  Bitmap& framebuffer_;
  std::optional<Canvas> canvas_;
};

// Labels of several scripts, colour tags, a fade and a rotation.
constexpr const char* kScene = R"({"nodes": [
  {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 480, "clearColor": "#203040"}]},
  {"name": "Latin", "position": [0, 400], "size": [500, 80], "components": [{"type": "Label",
    "text": "Wardrobe <color=#FF8040>keys</color> <i>and</i> <b>locks</b>", "fontSize": 40, "alignment": "Center"}]},
  {"name": "Scripts", "position": [0, 300], "size": [500, 80], "components": [{"type": "Label",
    "text": "衣装 · Привет · مرحبا · สวัสดี", "fontSize": 36, "color": "#F0E080", "alignment": "Center"}]},
  {"name": "Faded", "position": [0, 200], "size": [500, 60], "components": [{"type": "Label",
    "text": "half seen", "fontSize": 32, "color": "#FFFFFF80", "alignment": "Left"}]},
  {"name": "Turned", "position": [0, 60], "rotation": 17, "size": [400, 80], "components": [{"type": "Label",
    "text": "turned text", "fontSize": 44, "color": "#80FFC0", "alignment": "Center"}]},
  {"name": "Story", "position": [0, -250], "size": [480, 300], "components": [{"type": "Label",
    "text": "ある日、猫は<color=#FFD080>古い箪笥</color>の鍵を見つけた。扉の向こうには何がある？", "fontSize": 30}]}
]})";

// With the atlas's usual pages every label draws from it; with one small page most cannot, and
// draw their own textures for the frame. Either way the picture is the software one.
TEST(AtlasLabels, DrawTheSamePictureAsTheirOwnTextures) {
  for (const text::AtlasLimits limits : {text::AtlasLimits{}, text::AtlasLimits{128, 1}}) {
    auto sys = text::TextSystem::load(textTest::fontDir(), limits);
    ASSERT_TRUE(sys.ok()) << sys.error().message;
    Bitmap soft(540, 960), fromAtlas(540, 960);
    Engine eng(EngineConfig{textTest::fontDir().parent_path()});
    eng.provide<text::TextSystem>(sys->get());
    RenderSystem render(eng, soft);
    ASSERT_TRUE(eng.scenes().loadFromJson("Main", nlohmann::json::parse(kScene), "Main.json").ok());
    eng.frame(1 / 60.f);
    AtlasDevice device(fromAtlas);
    render.setDevice(&device);
    eng.frame(1 / 60.f);
    int ownTextures = 0;
    for (const char* name : {"Latin", "Scripts", "Faded", "Turned", "Story"})
      ownTextures += eng.scenes().findNode(name)->getComponent<Label>()->texture() != nullptr;
    if (limits.pages == 1) EXPECT_GE(ownTextures, 3) << "one 128 x 128 page holds few of these glyphs";
    else EXPECT_EQ(ownTextures, 0);
    const PictureDiff diff = comparePictures(fromAtlas, soft, 8);
    EXPECT_LT(diff.meanChannel, 0.1) << limits.side;
    EXPECT_EQ(diff.pixelsOff, 0u) << limits.side << ": pixels off by more than 8";
    render.setDevice(nullptr);
  }
}

}  // namespace
