// Text: laying out and drawing labels in every script the game ships.
//
// A TextSystem owns a fallback chain of Noto faces (loaded from the built assets' fonts/
// folder), a cache of shaped runs and a cache of rasterised glyphs. layout() turns a string
// into positioned glyphs inside a box; render() draws a layout into a Bitmap; measureLine() is
// the layout service that gives each character's position and advance on one unbroken line.
//
// The pipeline: UTF-8 decoding, rich-text tags (below), paragraphs at '\n', bidirectional
// levels (FriBidi, base direction from the first strong character, or right to left in a
// right-to-left language), runs split by script, face coverage, level and style, HarfBuzz
// shaping per run, line breaking (ICU), visual reordering, alignment.
//
// Rich-text tags (TextStyle::richText), names case-insensitive, nestable:
//   <b>…</b>  <i>…</i>  <color=red>…</color>  <color=#RRGGBB>  <color=#RRGGBBAA>
//   <size=N> (design pixels)  <size=N%> (of the label's size)  <size=+N> <size=-N>  …</size>
// A colour value may be quoted. Named colours: black, white, red, green, blue, yellow, orange,
// purple, cyan, magenta, grey/gray, brown, pink. Anything else that looks like a tag (an
// unknown name, a bad value, a closing tag with nothing of its kind open, a "<" without ">",
// a tag longer than 128 characters) is shown as ordinary text. A tag left open applies to the
// end of the text. Sizes are kept within 1..1000 design pixels.
//
// Character indices: every index in this header counts Unicode code points of the input
// string (UTF-8; a malformed byte counts as one character, shown as U+FFFD). The characters of
// tags are counted too: they occupy no space (advance 0) and stand where the next visible
// character begins. So an index found by scanning the marked-up string is valid here as it is.
//
// Threading: a TextSystem and its layouts belong to one thread at a time (the main thread in
// the game). Separate TextSystem objects are independent and may be used on separate threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/render/bitmap.h"
#include "engine/render/render.h"

namespace engine::text {

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

struct TextStyle {
  float fontSize = 32;          // design pixels per em
  Color color = Color::white(); // colour of text outside colour tags
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool richText = true;         // false: tags are ordinary text
  bool wrap = true;             // break lines to fit the box width (and always at '\n')
  float lineSpacing = 1;        // multiplier of the natural distance between baselines
  bool bold = false;            // the whole text (a <b> tag adds nothing more)
  bool italic = false;
  // The language of the text (an authors' code: "ja", "en", "zh-hans", "ar"; the game's
  // names "JA", "ZH2", ... are accepted too). It gives HarfBuzz its shaping language and ICU
  // its line breaking rules, and it chooses the CJK face: "ja" Japanese, "ko" Korean,
  // "zh-hans"/"ZH2" simplified Chinese, "zh-hant"/"ZH1" traditional Chinese; anything else
  // uses the Japanese face for CJK characters. For a CJK language the CJK face also comes
  // first in the chain, so Latin letters and punctuation in that text take its designs. In a
  // right-to-left language a paragraph holding right-to-left characters runs right to left.
  std::string language;
};

// One glyph to draw. Positions are in the layout's box: x to the right from the left edge,
// y DOWN from the top edge, at the glyph's origin on its baseline.
struct PlacedGlyph {
  uint32_t glyph = 0;   // glyph id in its face; 0 is the face's missing-glyph box
  uint16_t face = 0;    // face within the TextSystem that made the layout
  bool synthItalic = false;
  float size = 0;       // pixels per em
  Vec2 origin;
  Color color;
  uint32_t charIndex = 0;  // first character of the glyph's cluster
  uint32_t line = 0;
};

// One character of the input (see "Character indices" above), in box coordinates as above.
struct CharBox {
  float x = 0;          // origin: left edge of the character's share of its glyph cluster
  float baseline = 0;   // y of its line's baseline
  float advance = 0;    // 0 for tag characters, line breaks and combining marks
  uint32_t byteOffset = 0;  // where the character starts in the UTF-8 input
  uint32_t line = 0;
  bool visible = false; // false for tag characters and '\n'
};

struct LineBox {
  uint32_t firstChar = 0, endChar = 0;  // input characters [firstChar, endChar)
  float x = 0;          // left edge of the line's content
  float width = 0;      // trailing spaces at a wrap are not counted
  float baseline = 0;
  float ascent = 0, descent = 0;
};

struct TextLayout {
  Vec2 box;                        // the box laid out into (design pixels)
  std::vector<PlacedGlyph> glyphs; // in drawing order: line by line, each in visual order
  std::vector<CharBox> chars;      // one per input character
  std::vector<LineBox> lines;
  std::string plainText;           // the text without tags, UTF-8
  int missingGlyphs = 0;           // visible characters no face of the chain covers
  // The area the lines take (x to the right, y down), before clipping to the box.
  Rect textBounds() const;
  // How far the text runs past the box (design pixels, 0 when it fits): horizontally the
  // lines' width beyond the box's; vertically the lines' height beyond the box's, less the
  // gap the face keeps under its letters, so a single line in a box as tall as its letters
  // fits. Empty text and a zero-sized box never overflow.
  Vec2 overflow() const;
};

// The layout service for one unbroken line, in the coordinates of a label whose pivot is at
// its centre: x to the right from the box's centre, y up from the box's centre.
struct CharPlacement {
  float x = 0;         // origin of the character
  float y = 0;         // its baseline
  float advance = 0;
  uint32_t byteOffset = 0;
  bool visible = false;
};

struct LineMeasure {
  std::vector<CharPlacement> chars;  // one per input character, tags included
  float width = 0;                   // total advance of the line
};

struct CacheStats {
  uint64_t shapeHits = 0, shapeMisses = 0;
  uint64_t glyphHits = 0, glyphMisses = 0;
  size_t glyphBytes = 0;
};

// One glyph of a layout as drawn from the glyph atlas (for a GPU): the target pixels it covers
// (x right, y down), the atlas page and its texels there (y down from the page's top row), and
// its colour (the texels are white with the coverage in alpha).
struct AtlasGlyph {
  IntRect pixels;
  int page = 0;
  IntRect texels;
  Color color;
};
// An atlas page glyphs were taken from, and its epoch then (it moves when the page is emptied).
struct AtlasPageUse {
  int page = 0;
  uint32_t epoch = 0;
};

// The glyph atlas's pages: side x side texels each (RGBA), at most `pages` of them. The default
// holds the glyphs of the most crowded screen at 1080 x 1920 on one page and bounds the atlas
// at 16 MB.
struct AtlasLimits {
  int side = 1024;
  int pages = 4;
};

class TextSystem {
 public:
  // Loads the fallback chain from `fontDir` (build/assets/fonts). Each file of the chain is
  // checked (present, a TrueType/OpenType font or collection, its tables inside the file,
  // readable by HarfBuzz and FreeType); the first that fails gives an Error naming it and what
  // is wrong. Files are mapped, not read; the large CJK faces are opened in FreeType when a
  // glyph of theirs is first drawn (a refusal then is logged once and those glyphs not drawn).
  static Result<std::unique_ptr<TextSystem>> load(const std::filesystem::path& fontDir, AtlasLimits atlas = {});

  // A TextSystem shared by everyone asking for the same folder while any holder keeps it
  // (labels use this when no TextSystem was provided to the engine). Main thread only.
  static Result<std::shared_ptr<TextSystem>> shared(const std::filesystem::path& fontDir);

  ~TextSystem();
  TextSystem(const TextSystem&) = delete;
  TextSystem& operator=(const TextSystem&) = delete;

  // Lays `text` out in a box of `box` design pixels (width, height). With wrap on and a
  // positive width, lines break where ICU's line breaking for the style's language allows: at
  // spaces, between Japanese phrases, between Chinese characters (never before closing
  // punctuation, small kana or the long-vowel mark, never after opening punctuation), between
  // Thai, Lao, Khmer and Burmese words; a word longer than the line breaks between characters.
  // Text that does not fit is laid out past the box edges, not dropped.
  TextLayout layout(std::string_view text, const TextStyle& style, Vec2 box);

  // The layout service: `text` laid out as one unbroken line (wrap off; '\n' still starts a
  // new line) with `style`, aligned in `box`, each character's position and advance.
  LineMeasure measureLine(std::string_view text, const TextStyle& style, Vec2 box);

  // Draws `layout` over `target` ("over" blending, straight alpha) with the box's top-left
  // corner at pixel `offset` and `scale` target pixels per design pixel; glyphs are
  // rasterised at the scaled size. Glyphs outside the target are clipped; glyphs above 2048
  // target pixels per em are not drawn (logged once).
  void render(const TextLayout& layout, Bitmap& target, Vec2 offset = {}, float scale = 1);
  // A transparent bitmap of the box's size times `scale` (rounded up) with the text drawn in.
  Bitmap render(const TextLayout& layout, float scale = 1);

  // The glyphs of `layout` exactly where render() draws them into a target of width x height
  // with the same offset and scale (each with the clear texel around it where the target does
  // not cut it), taken from the glyph atlas (new ones copied in), grouped by
  // page (drawing order kept within a page), and the pages they use. `frame` numbers the
  // current frame: pages used in it are not emptied for other glyphs. False (and no glyphs)
  // when the atlas cannot hold them all in this frame: draw with render() instead.
  bool atlasGlyphs(const TextLayout& layout, int width, int height, Vec2 offset, float scale, uint64_t frame,
                   std::vector<AtlasGlyph>& glyphs, std::vector<AtlasPageUse>& pages);
  // Marks the pages as used in `frame`; false when one was emptied since its glyphs were taken
  // (take them again with atlasGlyphs).
  bool keepAtlasPages(std::span<const AtlasPageUse> pages, uint64_t frame);
  // An atlas page, for drawing (white texels with coverage in alpha; Texture::white is set).
  const TexturePtr& atlasPage(int index) const;

  // Drops shaped runs, line breaks and glyph bitmaps (for measuring cold layouts).
  void clearCaches();
  CacheStats stats() const;

  // The file a face of a layout came from, for messages and tests.
  std::string faceName(uint16_t face) const;

  struct Impl;

 private:
  explicit TextSystem(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// `text` without its tags, as a label with rich text on shows it (UTF-8).
std::string stripTags(std::string_view text);

// The language labels are typeset in when they name none of their own (see
// TextStyle::language); the game sets it to the language its strings are shown in. Empty at
// start. Main thread only.
void setDefaultLanguage(std::string language);
const std::string& defaultLanguage();

// Whether `language` (as TextStyle::language) is written right to left.
bool isRightToLeft(std::string_view language);
// Whether `text` (UTF-8) holds a right-to-left character or a bidi control.
bool containsRightToLeft(std::string_view text);

}  // namespace engine::text
