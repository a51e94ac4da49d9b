// Itemising a paragraph into runs (bidi level, script, face, style) and shaping each run with
// HarfBuzz, with a cache of shaped runs so repeated texts cost a lookup.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <hb.h>

#include "engine/text/font_set.h"
#include "engine/text/rich_text.h"

namespace engine::text {

struct ShapedGlyph {
  uint32_t id = 0;
  uint32_t cluster = 0;  // character index within the paragraph
  float advance = 0, dx = 0, dy = 0;
};

struct Run {
  uint32_t start = 0, end = 0;  // characters of the paragraph
  uint16_t face = 0;
  bool synthItalic = false;
  uint8_t level = 0;  // bidi embedding level; odd is right to left
  float size = 0;
  uint32_t glyphBegin = 0, glyphEnd = 0;  // into ShapedParagraph::glyphs, visual order
};

struct ShapedParagraph {
  std::vector<Run> runs;  // logical order
  std::vector<ShapedGlyph> glyphs;
};

class Shaper {
 public:
  explicit Shaper(FontSet& fonts);
  ~Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  // `text` is one paragraph (no '\n'); style[i] indexes `styles` for text[i].
  void shape(std::span<const char32_t> text, std::span<const uint32_t> style, std::span<const SpanStyle> styles,
             const std::string& language, ShapedParagraph& out);

  void clear() { cache_.clear(); }
  uint64_t hits = 0, misses = 0;

 private:
  void shapeRun(std::span<const char32_t> text, Run& run, hb_script_t script, hb_language_t language,
                ShapedParagraph& out);

  FontSet& fonts_;
  hb_buffer_t* buffer_;
  std::unordered_map<std::string, std::vector<ShapedGlyph>> cache_;
  std::string key_;
  // Scratch, kept to avoid allocations per call.
  std::vector<uint8_t> levels_;
  std::vector<hb_script_t> scripts_;
  std::vector<uint16_t> faces_;
  std::vector<uint8_t> synth_;
  std::vector<char32_t> shapingText_;
};

}  // namespace engine::text

namespace engine::text {
// Combining marks and joiners: they take no advance of their own in the layout service.
bool isCombining(char32_t c);
// Whether `text` holds a right-to-left character or a bidi control.
bool hasRightToLeft(std::span<const char32_t> text);
}  // namespace engine::text
