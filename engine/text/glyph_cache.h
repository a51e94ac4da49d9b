// Rasterised glyph coverage bitmaps keyed by face, pixel size, glyph id and slant.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/text/font_set.h"

namespace engine::text {

struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;         // from the pen position: right, and up to the first row
  std::vector<uint8_t> coverage; // width * height, rows top to bottom
};

// One glyph drawn one way: face, glyph id, size in 26.6 pixels per em, slanted or not.
constexpr uint64_t glyphKey(uint16_t face, uint32_t glyph, int size26, bool synthItalic) {
  return uint64_t(face) << 48 | uint64_t(glyph & 0xFFFFFF) << 24 | uint64_t(size26 & 0x7FFFFF) << 1 |
         (synthItalic ? 1 : 0);
}

class GlyphCache {
 public:
  explicit GlyphCache(FontSet& fonts) : fonts_(fonts) {}

  // The bitmap of `glyph` in `face` at size26 (26.6 pixels per em); an empty bitmap when the
  // glyph cannot be loaded (logged once).
  const GlyphBitmap& get(uint16_t face, uint32_t glyph, int size26, bool synthItalic);

  void clear();
  uint64_t hits = 0, misses = 0;
  size_t bytes() const { return bytes_; }

 private:
  FontSet& fonts_;
  std::unordered_map<uint64_t, GlyphBitmap> cache_;
  size_t bytes_ = 0;
};

}  // namespace engine::text
