// The Label component: text drawn over its node's rectangle.
//
// Scene type "Label"; fields "text", "fontSize" (design pixels per em), "color" (text outside
// colour tags; its alpha fades the whole label), "alignment" ("TopLeft", "Top", "TopRight",
// "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"; "Middle…" and "Upper…"/
// "Lower…" spellings are accepted too, as is the index 0..8 in that order), "richText",
// "wrap", "lineSpacing" (times the natural line distance), "language" (the text's language,
// see text::TextStyle::language; empty: the engine's default language, the one the game shows
// its strings in), "shrinkToFit" and "minScale" (a text that would run past the rectangle is
// drawn smaller, down to minScale times fontSize, until it fits). Bindable method "SetText"
// (text).
//
// In a right-to-left language a text holding right-to-left characters has its alignment
// mirrored: text set to the left starts at the right edge and the other way round; centred
// text stays centred. (A text without any, such as an English stand-in, keeps its alignment.)
//
// The text is laid out and drawn into a texture only when the text, a setting, the node's size
// or the drawing scale changes; every other frame draws the cached texture. The texture covers
// the rectangle and any text running past it, so overflowing text is not cut off. On a GPU
// (DrawContext::gpu) the label draws one quad per glyph from the text system's glyph atlas
// instead, at the very pixels the texture would show them, so that labels batch; for a frame in
// which the atlas cannot hold its glyphs it draws its own texture as above.
//
// The label finds its TextSystem as the engine's service, or else shares one loaded from the
// asset folder's fonts/. A font folder that cannot be loaded is logged once and the label
// draws nothing. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspect.h"
#include "engine/core/types.h"
#include "engine/render/render.h"
#include "engine/render/render_system.h"
#include "engine/text/text.h"

namespace engine {

enum class TextAlignment : uint8_t {
  TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight,
};

template <>
struct FieldCodec<TextAlignment> {
  static Status read(const nlohmann::json& j, TextAlignment& out, LoadContext& ctx);
};

class Label : public Component, public Drawable, public Inspectable {
 public:
  std::string text;
  float fontSize = 32;
  Color color = Color::white();
  TextAlignment alignment = TextAlignment::TopLeft;
  bool richText = true;
  bool wrap = true;
  float lineSpacing = 1;
  std::string language;
  bool shrinkToFit = false;
  float minScale = 0.5f;

  void SetText(const std::string& value) { text = value; }

  // The settings above as a text style (the colour's alpha left at 1: it is applied when
  // drawn), in the language the label shows, its alignment mirrored for right-to-left.
  text::TextStyle style() const;

  // The layout service: `line` laid out unbroken with this label's settings in its node's
  // rectangle; positions from the rectangle's centre, x right, y up (see text::LineMeasure).
  // Empty when no TextSystem could be loaded.
  text::LineMeasure measureLine(std::string_view line);

  // The current text laid out in the node's rectangle (refreshed if anything changed); nullptr
  // when no TextSystem could be loaded.
  const text::TextLayout* layout();
  // The texture drawn last (nullptr before the first draw, for an empty text, or while the
  // label draws from the glyph atlas).
  const TexturePtr& texture() const { return texture_; }
  // How many times the text was drawn anew (into the texture, or its glyphs taken from the
  // atlas).
  int renderCount() const { return renders_; }

  void draw(DrawContext& context) override;
  // "text" (as set, tags included) and "shownText" (tags removed); once laid out, "language",
  // "fontSize" (as drawn, after any shrinking), "overflow" ([x, y], design pixels the text runs
  // past the rectangle) and "missingGlyphs" (characters no face covers).
  void inspect(nlohmann::json& out) const override;

 private:
  text::TextSystem* textSystem();
  void refreshLayout();
  // Where the text's picture goes at `scale`: frame_.
  void frameText(float scale);
  // glyphQuads_ made or kept for this frame; false when the atlas cannot hold the glyphs.
  bool takeAtlasGlyphs(text::TextSystem& sys);

  std::shared_ptr<text::TextSystem> shared_;
  bool loadFailed_ = false;

  // What the cached layout and texture were made from.
  struct Made {
    std::string text;
    text::TextStyle style;
    Vec2 size;
    bool valid = false;
    bool shrink = false;
    float minScale = 0;
  } made_;
  int layoutVersion_ = 0, frameVersion_ = -1;
  text::TextLayout layout_;
  float shownSize_ = 0;  // the font size laid out, after shrinking
  // The text's picture: width x height target pixels at `scale` per design pixel, the box's
  // top-left corner at pixel `offset`, covering `rect` of the node's local space.
  struct Frame {
    float scale = 0;
    int width = 0, height = 0;
    Vec2 offset;
    Rect rect;
  } frame_;
  TexturePtr texture_;
  // Drawing from the atlas: one quad per glyph in local space, and the pages they use.
  struct GlyphQuad {
    Rect rect, uv;
    const Texture* page = nullptr;
    Color color;
  };
  std::vector<GlyphQuad> glyphQuads_;
  std::vector<text::AtlasGlyph> atlasGlyphs_;
  std::vector<text::AtlasPageUse> atlasPages_;
  bool atlasHeld_ = false;  // glyphQuads_ are made for frame_
  int renders_ = 0;
};

}  // namespace engine
