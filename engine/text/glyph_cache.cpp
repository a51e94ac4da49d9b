/*
 * Renders single glyphs with FreeType and remembers their coverage. A miss sets the face's size if
 * it differs from the last one set, loads the outline, slants it if asked, renders it and copies
 * the rows out. A failure is stored too, as an empty bitmap, so that glyph is not tried again
 * until the cache is emptied.
 */
#include "engine/text/glyph_cache.h"

#include <cstring>

#include FT_OUTLINE_H

#include "engine/core/log.h"

namespace engine::text {
namespace {

// Beyond this the cache starts again rather than growing without bound.
constexpr size_t kMaxBytes = 32u << 20;
constexpr FT_Fixed kSlant = 0x3333;  // 0.2: the shear of a slanted upright face

}  // namespace

// The reference survives later insertions but not clear(), which a later miss calls once bytes_
// has passed kMaxBytes.
const GlyphBitmap& GlyphCache::get(uint16_t faceId, uint32_t glyph, int size26, bool synthItalic) {
  const uint64_t key = glyphKey(faceId, glyph, size26, synthItalic);
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    ++hits;
    return it->second;
  }
  ++misses;
  if (bytes_ > kMaxBytes) clear();
  GlyphBitmap bitmap;
  Face& face = fonts_.face(faceId);
  FT_Face ft = fonts_.freetype(faceId);
  if (!ft) {
    bytes_ += sizeof(GlyphBitmap) + 32;
    return cache_.emplace(key, std::move(bitmap)).first->second;
  }
  FT_Error err = 0;
  if (face.ftSize != size26) {
    // At 72 dpi a point is a pixel, so size26 passes straight through: 2048 asks for 32 pixels per
    // em.
    err = FT_Set_Char_Size(face.ft, 0, size26, 72, 72);
    face.ftSize = err ? 0 : size26;
  }
  if (!err) err = FT_Load_Glyph(face.ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
  if (!err && synthItalic && face.ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Moves x by 0.2 times y: a point 20 pixels above the baseline goes 4 right. Done before
    // rendering, so bitmap_left accounts for it.
    FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
    FT_Outline_Transform(&face.ft->glyph->outline, &shear);
  }
  if (!err) err = FT_Render_Glyph(face.ft->glyph, FT_RENDER_MODE_NORMAL);
  if (err) {
    log::warnOnce(face.name + ": cannot draw glyph " + std::to_string(glyph) + " (FreeType error " +
                  std::to_string(err) + ")");
  } else {
    const FT_Bitmap& src = face.ft->glyph->bitmap;
    bitmap.width = static_cast<int>(src.width);
    bitmap.height = static_cast<int>(src.rows);
    bitmap.left = face.ft->glyph->bitmap_left;
    bitmap.top = face.ft->glyph->bitmap_top;
    bitmap.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
      // Source rows lie pitch bytes apart, which may exceed the width; coverage is packed without
      // gaps.
      const uint8_t* row = src.buffer + static_cast<ptrdiff_t>(y) * src.pitch;
      if (bitmap.width > 0) std::memcpy(bitmap.coverage.data() + static_cast<size_t>(y) * bitmap.width, row, bitmap.width);
    }
  }
  bytes_ += bitmap.coverage.size() + sizeof(GlyphBitmap) + 32;
  return cache_.emplace(key, std::move(bitmap)).first->second;
}

void GlyphCache::clear() {
  cache_.clear();
  bytes_ = 0;
}

}  // namespace engine::text
