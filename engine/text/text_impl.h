// The state behind a TextSystem, shared by its source files.
#pragma once

#include <memory>
#include <vector>

#include "engine/text/font_set.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line_break.h"
#include "engine/text/rich_text.h"
#include "engine/text/shaper.h"
#include "engine/text/text.h"

namespace engine::text {

// Holds the font set and the caches, atlas and scratch buffers built around it. Text goes through
// layout into a TextLayout, which render then draws into a bitmap. Both run on one instance and
// share its caches, and the private vectors keep their capacity from one call to the next.
struct TextSystem::Impl {
  Impl(std::unique_ptr<FontSet> f, AtlasLimits limits)
      : fonts(std::move(f)), shaper(*fonts), glyphs(*fonts), atlas(limits.side, limits.pages) {}

  TextLayout layout(std::string_view text, const TextStyle& style, Vec2 box);
  void render(const TextLayout& layout, Bitmap& target, Vec2 offset, float scale);

  // Declared before shaper and glyphs because members are initialised in declaration order and
  // both are constructed from *fonts.
  std::unique_ptr<FontSet> fonts;
  Shaper shaper;
  GlyphCache glyphs;
  GlyphAtlas atlas;
  LineBreaker breaker;

 private:
  struct Line {
    float width = 0, ascent = 0, descent = 0;
  };
  void layoutParagraph(size_t begin, size_t end, const TextStyle& style, float maxWidth, TextLayout& out);
  void emitLine(size_t p, uint32_t ls, uint32_t te, uint32_t le, const TextStyle& style, TextLayout& out);

  // Scratch reused between calls.
  std::vector<char32_t> cps_;
  std::vector<uint32_t> offsets_;
  StyledText styled_;
  ShapedParagraph para_;
  std::vector<float> advance_, clusterX_, clusterW_;
  std::vector<uint8_t> clusterStart_, breaks_;
  std::vector<Line> lines_;
  struct Piece {
    uint32_t run, begin, end;
  };
  std::vector<Piece> pieces_;
};

}  // namespace engine::text
