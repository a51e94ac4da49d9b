/*
 * Loads fonts, passes layout on to Impl, and turns a finished TextLayout into pixels in a bitmap
 * or quads that refer to atlas pages. Both drawing paths run through placeGlyphs, so rounding,
 * clipping and skipped glyphs are the same in each. An atlas user calls atlasGlyphs, holds on to
 * the returned page epochs, and hands them to keepAtlasPages to keep using the quads. The helpers
 * at the end cover the process-wide default language and text that needs decoding but no fonts.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/text_impl.h"
#include "engine/text/utf8.h"

namespace engine::text {
namespace {

// A glyph bitmap grows with the square of its size; beyond this one glyph would take megabytes.
constexpr int kMaxGlyphPixels = 2048;

}  // namespace

TextSystem::TextSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs Impl as a complete type.
TextSystem::~TextSystem() = default;

Result<std::unique_ptr<TextSystem>> TextSystem::load(const std::filesystem::path& fontDir, AtlasLimits atlas) {
  auto fonts = FontSet::load(fontDir);
  if (!fonts) return fonts.error();
  return std::unique_ptr<TextSystem>(new TextSystem(std::make_unique<Impl>(std::move(fonts.value()), atlas)));
}

// Callers that ask for the same directory get the same system, and so the same caches. A failed
// load leaves an expired entry behind, so the next call tries again.
Result<std::shared_ptr<TextSystem>> TextSystem::shared(const std::filesystem::path& fontDir) {
  // Weak pointers let the system die with its last user; a later call then loads the fonts anew.
  static std::map<std::filesystem::path, std::weak_ptr<TextSystem>> loaded;
  // Purely textual: "a/./b" and "a/b" share an entry, but a relative and an absolute path to one
  // directory do not.
  std::filesystem::path key = fontDir.lexically_normal();
  if (auto existing = loaded[key].lock()) return existing;
  auto made = load(key);
  if (!made) return made.error();
  std::shared_ptr<TextSystem> system = std::move(made.value());
  loaded[key] = system;
  return system;
}

TextLayout TextSystem::layout(std::string_view text, const TextStyle& style, Vec2 box) {
  return impl_->layout(text, style, box);
}

LineMeasure TextSystem::measureLine(std::string_view text, const TextStyle& style, Vec2 box) {
  TextStyle unbroken = style;
  unbroken.wrap = false;
  TextLayout l = impl_->layout(text, unbroken, box);
  LineMeasure out;
  out.chars.reserve(l.chars.size());
  // Moves from the layout's top-left origin with y down to the box's centre with y up: in a 200 by
  // 100 box, x 30 and baseline 40 become -70 and 10.
  for (const CharBox& c : l.chars)
    out.chars.push_back({c.x - box.x / 2, box.y / 2 - c.baseline, c.advance, c.byteOffset, c.visible});
  for (const LineBox& line : l.lines) out.width = std::max(out.width, line.width);
  return out;
}

void TextSystem::render(const TextLayout& layout, Bitmap& target, Vec2 offset, float scale) {
  impl_->render(layout, target, offset, scale);
}

Bitmap TextSystem::render(const TextLayout& layout, float scale) {
  // Rounded up so a fractional box keeps its last partial pixel: 10.2 at scale 1 gives 11. A
  // negative size becomes 0, and nothing is drawn.
  int w = static_cast<int>(std::ceil(std::max(0.f, layout.box.x * scale)));
  int h = static_cast<int>(std::ceil(std::max(0.f, layout.box.y * scale)));
  Bitmap bitmap(w, h);
  impl_->render(layout, bitmap, {}, scale);
  return bitmap;
}

namespace {

// Every glyph render() draws, where it draws it: `f(spot)` for each in drawing order. The one
// placement both the software path and the atlas follow.
struct GlyphSpot {
  // Borrowed for the duration of the callback, not owned.
  const GlyphBitmap* bitmap;
  uint64_t key;
  int ox, oy;       // target pixel of the bitmap's top-left texel
  IntRect visible;  // the bitmap's texels inside the target
  Color color;
};

template <class F>
void placeGlyphs(TextSystem::Impl& impl, const TextLayout& layout, int width, int height, Vec2 offset, float scale, F&& f) {
  // Written as a negation so that a NaN scale is rejected too.
  if (width <= 0 || height <= 0 || !(scale > 0)) return;
  for (const PlacedGlyph& g : layout.glyphs) {
    // Size in 1/64 pixel, the integer form the cache and the key use: 24 at scale 1.5 gives 2304.
    int size26 = static_cast<int>(std::lround(g.size * scale * 64));
    if (size26 <= 0 || g.face >= impl.fonts->faceCount()) continue;
    if (size26 > kMaxGlyphPixels * 64) {
      log::warnOnce("text: glyphs above " + std::to_string(kMaxGlyphPixels) + " pixels are not drawn");
      continue;
    }
    const GlyphBitmap& b = impl.glyphs.get(g.face, g.glyph, size26, g.synthItalic);
    if (b.coverage.empty()) continue;
    // The pen position is rounded before the bitmap's bearing is added, so glyphs land on whole
    // pixels: offset 10, origin 5.4, scale 2 and left 1 give 21 + 1 = 22. y grows downwards, hence
    // the subtraction of top.
    int ox = static_cast<int>(std::lround(offset.x + g.origin.x * scale)) + b.left;
    int oy = static_cast<int>(std::lround(offset.y + g.origin.y * scale)) - b.top;
    // Clips in bitmap coordinates: with ox = -3 drawing starts at column 3, and with ox = 95 in a
    // target 100 wide it stops before column 5. A glyph wholly outside gives an empty range and is
    // skipped.
    int x0 = std::max(0, -ox), x1 = std::min(b.width, width - ox);
    int y0 = std::max(0, -oy), y1 = std::min(b.height, height - oy);
    if (x0 >= x1 || y0 >= y1) continue;
    f(GlyphSpot{&b, glyphKey(g.face, g.glyph, size26, g.synthItalic), ox, oy, {x0, y0, x1 - x0, y1 - y0}, g.color});
  }
}

}  // namespace

void TextSystem::Impl::render(const TextLayout& layout, Bitmap& target, Vec2 offset, float scale) {
  placeGlyphs(*this, layout, target.width, target.height, offset, scale, [&](const GlyphSpot& spot) {
    const GlyphBitmap& b = *spot.bitmap;
    const int ox = spot.ox, oy = spot.oy;
    const int x0 = spot.visible.x, x1 = x0 + spot.visible.w, y0 = spot.visible.y, y1 = y0 + spot.visible.h;
    auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); };
    uint32_t cr = channel(spot.color.r), cg = channel(spot.color.g), cb = channel(spot.color.b),
             ca = channel(spot.color.a);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* cov = b.coverage.data() + static_cast<size_t>(y) * b.width;
      uint8_t* px = target.at(ox + x0, oy + y);
      for (int x = x0; x < x1; ++x, px += 4) {
        uint32_t sa = (cov[x] * ca + 127) / 255;  // source alpha, 0..255
        if (sa == 0) continue;
        uint32_t da = px[3];
        // An opaque source or an empty destination needs no mixing: the colour is stored as it is.
        if (sa == 255 || da == 0) {
          px[0] = static_cast<uint8_t>(cr);
          px[1] = static_cast<uint8_t>(cg);
          px[2] = static_cast<uint8_t>(cb);
          px[3] = static_cast<uint8_t>(sa + da * (255 - sa) / 255);
          continue;
        }
        // Straight-alpha "over": out = (src * sa + dst * da * (1 - sa)) / outAlpha.
        uint32_t keep = da * (255 - sa);  // 0..65025
        // Not zero here, since sa is at least 1, so the divisions below hold. White at sa 128 over
        // opaque black: keep = 32385, oa = 65025, each colour channel becomes 128 and alpha 255.
        uint32_t oa = sa * 255 + keep;    // out alpha times 255
        px[0] = static_cast<uint8_t>((cr * sa * 255 + px[0] * keep + oa / 2) / oa);
        px[1] = static_cast<uint8_t>((cg * sa * 255 + px[1] * keep + oa / 2) / oa);
        px[2] = static_cast<uint8_t>((cb * sa * 255 + px[2] * keep + oa / 2) / oa);
        px[3] = static_cast<uint8_t>((oa + 127) / 255);
      }
    }
  });
}

// Fills both lists, or returns false with both empty when some glyph finds no place in the atlas,
// so a caller does not get half a label.
bool TextSystem::atlasGlyphs(const TextLayout& layout, int width, int height, Vec2 offset, float scale,
                             uint64_t frame, std::vector<AtlasGlyph>& glyphs, std::vector<AtlasPageUse>& pages) {
  glyphs.clear();
  pages.clear();
  GlyphAtlas& atlas = impl_->atlas;
  bool held = true;
  placeGlyphs(*impl_, layout, width, height, offset, scale, [&](const GlyphSpot& spot) {
    // placeGlyphs has no early exit, so after a failure the remaining spots are passed over here.
    if (!held) return;
    std::optional<GlyphAtlas::Place> place = atlas.place(spot.key, *spot.bitmap, frame);
    if (!place) {
      held = false;
      return;
    }
    // Each side the target does not cut takes in the clear texel beyond it: scaled or turned,
    // the glyph then fades out over the same texels as in a texture of its own.
    const GlyphBitmap& b = *spot.bitmap;
    // The four flags count as 0 or 1. An uncut 10 by 12 glyph becomes {-1, -1, 12, 14}; with three
    // columns cut on the left it is {3, -1, 8, 14}.
    IntRect v = spot.visible;
    const int left = v.x == 0, top = v.y == 0, right = v.x + v.w == b.width, bottom = v.y + v.h == b.height;
    v = {v.x - left, v.y - top, v.w + left + right, v.h + top + bottom};
    glyphs.push_back({{spot.ox + v.x, spot.oy + v.y, v.w, v.h},
                      place->page,
                      {place->texels.x + v.x, place->texels.y + v.y, v.w, v.h},
                      spot.color});
  });
  // Also runs after a failure, because earlier glyphs of this call already have their places.
  atlas.apply();
  if (!held) {
    glyphs.clear();
    return false;
  }
  // One run per page: glyphs of a label rarely overlap, so their order within it hardly shows.
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const AtlasGlyph& a, const AtlasGlyph& b) { return a.page < b.page; });
  // The sort put equal pages next to each other, so comparing with the last entry is enough to
  // list each page once.
  for (const AtlasGlyph& g : glyphs)
    if (pages.empty() || pages.back().page != g.page) pages.push_back({g.page, atlas.epoch(g.page)});
  return true;
}

bool TextSystem::keepAtlasPages(std::span<const AtlasPageUse> pages, uint64_t frame) {
  bool kept = true;
  // keep() stands left of && so that it runs for every page, even after one has failed.
  for (const AtlasPageUse& p : pages) kept = impl_->atlas.keep(p.page, p.epoch, frame) && kept;
  return kept;
}

const TexturePtr& TextSystem::atlasPage(int index) const { return impl_->atlas.page(index); }

// The atlas is not touched here, so pages already handed out are unaffected.
void TextSystem::clearCaches() {
  impl_->shaper.clear();
  impl_->glyphs.clear();
  impl_->breaker.clear();
}

CacheStats TextSystem::stats() const {
  return {impl_->shaper.hits, impl_->shaper.misses, impl_->glyphs.hits, impl_->glyphs.misses, impl_->glyphs.bytes()};
}

std::string TextSystem::faceName(uint16_t face) const {
  return face < impl_->fonts->faceCount() ? impl_->fonts->face(face).name : std::string();
}

namespace {
// A function-local static is built on first use, so the setting works even during another file's
// static initialisation.
std::string& defaultLanguageSetting() {
  static std::string language;
  return language;
}
}  // namespace

void setDefaultLanguage(std::string language) { defaultLanguageSetting() = std::move(language); }
const std::string& defaultLanguage() { return defaultLanguageSetting(); }

bool isRightToLeft(std::string_view language) {
  // Keeps the part before the region: "ar-EG" and "ar_EG" both give "ar". Without a separator the
  // whole string is compared.
  std::string_view code = language.substr(0, language.find_first_of("-_"));
  for (std::string_view rtl : {"ar", "AR", "he", "fa", "ur"})
    if (code == rtl) return true;
  return false;
}

bool containsRightToLeft(std::string_view text) {
  std::vector<char32_t> cps;
  std::vector<uint32_t> offsets;
  decodeUtf8(text, cps, offsets);
  return hasRightToLeft(cps);
}

// Round trip through code points: malformed bytes come back as U+FFFD, three bytes each, so the
// result can be longer than the input.
std::string stripTags(std::string_view text) {
  std::vector<char32_t> cps;
  std::vector<uint32_t> offsets;
  decodeUtf8(text, cps, offsets);
  StyledText styled;
  parseRichText(cps, {}, true, styled);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : styled.text) appendUtf8(out, c);
  return out;
}

}  // namespace engine::text
