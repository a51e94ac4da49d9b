// Glyphs for drawing on a GPU: pages of RGBA textures, white with the glyph's coverage in alpha
// (so a quad's colour tints them), glyphs packed on shelves two clear texels apart, so
// bilinear sampling of a scaled or rotated label never reads a neighbour. Each page also keeps
// a small white block (Texture::white) from which plain colours can be drawn in the same batch.
//
// Pages are made as needed up to a cap; when all are full, the page used least recently that no
// glyph of the current frame uses is emptied and filled again (its epoch moves, so whoever kept
// places on it knows to ask again). New glyphs are collected per page and applied as one block
// (apply()), so a device refreshes only those texels.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/render.h"
#include "engine/text/glyph_cache.h"

namespace engine::text {

class GlyphAtlas {
 public:
  // Where a glyph is: its page and the texels holding its bitmap (y down from the page's top
  // row, as the bitmap's rows run).
  struct Place {
    int page = 0;
    IntRect texels;
  };

  // Pages of side x side texels, at most maxPages of them.
  GlyphAtlas(int side, int maxPages);

  // The place of the glyph `key` (glyphKey()), copied from `bitmap` when it is new, and its
  // page marked as used in `frame`. Nothing when the bitmap is empty or larger than a page, or
  // when every page is full and used in this frame.
  std::optional<Place> place(uint64_t key, const GlyphBitmap& bitmap, uint64_t frame);
  // Marks `page` as used in `frame`; false when it was emptied since its epoch was `epoch`.
  bool keep(int page, uint32_t epoch, uint64_t frame);

  // Applies the glyphs copied since the last call, one block per page.
  void apply();

  const TexturePtr& page(int index) const { return pages_[static_cast<size_t>(index)].texture; }
  uint32_t epoch(int index) const { return pages_[static_cast<size_t>(index)].epoch; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  int side() const { return side_; }

 private:
  struct Shelf {
    int y = 0, height = 0, x = 0;  // top row, rows taken, next free column
  };
  struct Page {
    TexturePtr texture;
    std::vector<Shelf> shelves;
    std::vector<uint64_t> keys;  // the glyphs on it
    uint64_t lastUsed = 0;
    uint32_t epoch = 0;
    IntRect dirty;  // copied and not yet applied (bitmap rows)
  };

  // A cell of w x h texels (border included) on `page`, or nothing when it has no room.
  std::optional<IntRect> allocate(Page& page, int w, int h);
  // Empties a page (or makes a fresh one) with its white block in place.
  void reset(Page& page);

  int side_, maxPages_;
  std::vector<Page> pages_;
  std::unordered_map<uint64_t, Place> places_;
};

}  // namespace engine::text
