#include "engine/text/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace engine::text {
namespace {

// The white block: 3 x 3 so that a sample at its centre texel stays white under any filtering.
constexpr int kWhite = 3;
// Clear texels right of and below each cell, so two glyphs stand two clear texels apart: a glyph
// drawn with the clear texel around it (see TextSystem::atlasGlyphs) and sampled bilinearly at
// that texel's outer edge reads the next clear one, never its neighbour.
constexpr int kGap = 2;


}  // namespace

GlyphAtlas::GlyphAtlas(int side, int maxPages) : side_(std::max(16, side)), maxPages_(std::max(1, maxPages)) {}

void GlyphAtlas::reset(Page& page) {
  if (!page.texture) {
    page.texture = Texture::create(side_, side_);
    page.texture->name = "glyph atlas page";
  } else {
    page.texture->fill(Color::clear());
  }
  for (uint64_t key : page.keys) places_.erase(key);
  page.keys.clear();
  page.shelves.clear();
  ++page.epoch;
  // Row 0 and column 0 stay clear (beyond them the sampler repeats the edge texels); every cell
  // keeps its own clear texels right and below.
  std::optional<IntRect> white = allocate(page, kWhite + kGap, kWhite + kGap);
  Bitmap& b = page.texture->bitmap();
  for (int y = 0; y < kWhite; ++y)
    std::memset(b.at(white->x, white->y + y), 0xff, static_cast<size_t>(kWhite) * 4);
  page.texture->white = {white->x, side_ - white->y - kWhite, kWhite, kWhite};
  page.texture->apply();
  page.dirty = {};
}

std::optional<IntRect> GlyphAtlas::allocate(Page& page, int w, int h) {
  Shelf* best = nullptr;
  for (Shelf& s : page.shelves)
    if (s.height >= h && s.height <= h + h / 2 + 4 && s.x + w <= side_ && (!best || s.height < best->height)) best = &s;
  if (!best) {
    const int y = page.shelves.empty() ? 1 : page.shelves.back().y + page.shelves.back().height;
    // Heights in steps of 4, so glyphs of nearby sizes share shelves.
    const int height = std::min((h + 3) / 4 * 4, side_ - y);
    if (height < h || w + 1 > side_) return std::nullopt;
    page.shelves.push_back({y, height, 1});
    best = &page.shelves.back();
  }
  IntRect cell{best->x, best->y, w, h};
  best->x += w;
  return cell;
}

std::optional<GlyphAtlas::Place> GlyphAtlas::place(uint64_t key, const GlyphBitmap& bitmap, uint64_t frame) {
  if (auto it = places_.find(key); it != places_.end()) {
    pages_[static_cast<size_t>(it->second.page)].lastUsed = frame;
    return it->second;
  }
  const int w = bitmap.width, h = bitmap.height;
  if (w <= 0 || h <= 0 || bitmap.coverage.size() < static_cast<size_t>(w) * h) return std::nullopt;
  std::optional<IntRect> cell;
  int index = 0;
  for (; index < pageCount() && !cell; ++index) cell = allocate(pages_[static_cast<size_t>(index)], w + kGap, h + kGap);
  if (cell) {
    --index;
  } else if (pageCount() < maxPages_) {
    pages_.emplace_back();
    reset(pages_.back());
    cell = allocate(pages_.back(), w + kGap, h + kGap);
  } else {
    // The page used longest ago, unless this frame draws from it.
    auto oldest = std::min_element(pages_.begin(), pages_.end(),
                                   [](const Page& a, const Page& b) { return a.lastUsed < b.lastUsed; });
    if (oldest->lastUsed >= frame) return std::nullopt;
    index = static_cast<int>(oldest - pages_.begin());
    reset(*oldest);
    cell = allocate(*oldest, w + kGap, h + kGap);
  }
  if (!cell) return std::nullopt;  // larger than a page
  Page& page = pages_[static_cast<size_t>(index)];
  Bitmap& b = page.texture->bitmap();
  for (int y = 0; y < h; ++y) {
    uint8_t* px = b.at(cell->x, cell->y + y);
    const uint8_t* cov = bitmap.coverage.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x, px += 4) {
      px[0] = px[1] = px[2] = 0xff;
      px[3] = cov[x];
    }
  }
  const Place placed{index, {cell->x, cell->y, w, h}};
  page.dirty = page.dirty.unite(placed.texels);
  page.keys.push_back(key);
  page.lastUsed = frame;
  places_.emplace(key, placed);
  return placed;
}

bool GlyphAtlas::keep(int index, uint32_t epoch, uint64_t frame) {
  if (index < 0 || index >= pageCount()) return false;
  Page& page = pages_[static_cast<size_t>(index)];
  if (page.epoch != epoch) return false;
  page.lastUsed = frame;
  return true;
}

void GlyphAtlas::apply() {
  for (Page& page : pages_) {
    if (page.dirty.empty()) continue;
    page.texture->apply({page.dirty.x, side_ - page.dirty.y - page.dirty.h, page.dirty.w, page.dirty.h});
    page.dirty = {};
  }
}

}  // namespace engine::text
