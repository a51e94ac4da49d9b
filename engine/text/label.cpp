/*
 * Draws a node's text by way of three cached stages, each made again only when the one before it
 * changes. refreshLayout() lays the text out and raises layoutVersion_; draw() sees the new
 * version, or a new scale, and has frameText() work out the pixel frame; that drops both the atlas
 * quads and the label's own texture, and one of them is then rebuilt. The order matters, since
 * quads and texture are both placed by frame_, and frame_ is measured from layout_. The rest reads
 * alignments from JSON and registers the fields.
 */
#include "engine/text/label.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {
namespace {

struct AlignmentName {
  const char* name;
  TextAlignment value;
};
// Names are stored as read() normalises them, lower case without spaces, hyphens or underscores;
// an entry spelled otherwise would never match.
constexpr AlignmentName kAlignments[] = {
    {"topleft", TextAlignment::TopLeft},       {"top", TextAlignment::Top},
    {"topright", TextAlignment::TopRight},     {"left", TextAlignment::Left},
    {"center", TextAlignment::Center},         {"right", TextAlignment::Right},
    {"bottomleft", TextAlignment::BottomLeft}, {"bottom", TextAlignment::Bottom},
    {"bottomright", TextAlignment::BottomRight},
    {"uppercenter", TextAlignment::Top},       {"upperleft", TextAlignment::TopLeft},
    {"upperright", TextAlignment::TopRight},   {"topcenter", TextAlignment::Top},
    {"middleleft", TextAlignment::Left},       {"middlecenter", TextAlignment::Center},
    {"middle", TextAlignment::Center},         {"middleright", TextAlignment::Right},
    {"centre", TextAlignment::Center},         {"lowerleft", TextAlignment::BottomLeft},
    {"lowercenter", TextAlignment::Bottom},    {"lowerright", TextAlignment::BottomRight},
    {"bottomcenter", TextAlignment::Bottom},
};

// Indexed by TextAlignment's value, as kVertical is, so both must follow the enum's order: Right
// is 5, giving HAlign::Right and VAlign::Middle.
constexpr text::HAlign kHorizontal[9] = {text::HAlign::Left, text::HAlign::Center, text::HAlign::Right,
                                         text::HAlign::Left, text::HAlign::Center, text::HAlign::Right,
                                         text::HAlign::Left, text::HAlign::Center, text::HAlign::Right};
constexpr text::VAlign kVertical[9] = {text::VAlign::Top,    text::VAlign::Top,    text::VAlign::Top,
                                       text::VAlign::Middle, text::VAlign::Middle, text::VAlign::Middle,
                                       text::VAlign::Bottom, text::VAlign::Bottom, text::VAlign::Bottom};

// Texture pixels per design pixel, in quarter steps so a slowly scaling label is not redrawn
// every frame.
float quantisedScale(const Affine& m) {
  // The square root of the area factor gives one scale for uneven stretching: 2 across and 8 down
  // count as 4. The absolute value admits mirrored nodes, whose determinant is negative.
  float s = std::sqrt(std::fabs(m.determinant()));
  // 1.1 becomes round(4.4) / 4 = 1. The lower bound keeps a node scaled to nothing from giving 0,
  // by which frameText() would divide.
  return std::clamp(std::round(s * 4) / 4, 0.25f, 8.f);
}

constexpr int kMaxTextureSide = 4096;

// Decides whether a layout can be kept, so a style setting that affects the result must be
// compared here too, or changing it would leave the old layout on screen.
bool sameStyle(const text::TextStyle& a, const text::TextStyle& b) {
  return a.fontSize == b.fontSize && a.color == b.color && a.hAlign == b.hAlign && a.vAlign == b.vAlign &&
         a.richText == b.richText && a.wrap == b.wrap && a.lineSpacing == b.lineSpacing && a.bold == b.bold &&
         a.italic == b.italic && a.language == b.language;
}

}  // namespace

Status FieldCodec<TextAlignment>::read(const nlohmann::json& j, TextAlignment& out, LoadContext& ctx) {
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < 0 || v > 8) return ctx.error("an alignment index must be 0..8, found " + std::to_string(v));
    out = static_cast<TextAlignment>(v);
    return {};
  }
  if (!j.is_string()) return ctx.error("an alignment must be a name such as \"Center\" or \"TopLeft\"");
  std::string name;
  // "Upper_Left" and "upper left" both become "upperleft". The cast to unsigned char is needed
  // because tolower() is undefined for negative values other than EOF.
  for (char c : j.get<std::string>())
    if (c != ' ' && c != '-' && c != '_') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const AlignmentName& a : kAlignments) {
    if (name == a.name) {
      out = a.value;
      return {};
    }
  }
  return ctx.error("unknown alignment \"" + j.get<std::string>() + "\"");
}

WARDROBE_COMPONENT(Label, "Label") {
  t.field("text", &Label::text);
  t.field("fontSize", &Label::fontSize);
  t.field("color", &Label::color);
  t.field("alignment", &Label::alignment);
  t.field("richText", &Label::richText);
  t.field("wrap", &Label::wrap);
  t.field("lineSpacing", &Label::lineSpacing);
  t.field("language", &Label::language);
  t.field("shrinkToFit", &Label::shrinkToFit);
  t.field("minScale", &Label::minScale);
  t.method("SetText", &Label::SetText);
}

text::TextStyle Label::style() const {
  text::TextStyle s;
  s.fontSize = fontSize;
  // Alpha stays 1 so that fading a label does not change its style, which would force a new
  // layout; draw() applies color.a instead.
  s.color = {color.r, color.g, color.b, 1};
  s.hAlign = kHorizontal[static_cast<int>(alignment) % 9];
  s.vAlign = kVertical[static_cast<int>(alignment) % 9];
  s.richText = richText;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing;
  s.language = language.empty() ? text::defaultLanguage() : language;
  // An English stand-in for a missing translation keeps its alignment.
  if (s.hAlign != text::HAlign::Center && text::isRightToLeft(s.language) && text::containsRightToLeft(text))
    s.hAlign = s.hAlign == text::HAlign::Left ? text::HAlign::Right : text::HAlign::Left;
  return s;
}

// An engine service is asked for first on each call, so it wins over a system this label loaded
// earlier. A failed load is remembered, and the label does not try the folder again.
text::TextSystem* Label::textSystem() {
  if (text::TextSystem* provided = engine().service<text::TextSystem>()) return provided;
  if (shared_) return shared_.get();
  if (loadFailed_) return nullptr;
  auto loaded = text::TextSystem::shared(engine().assetDir() / "fonts");
  if (!loaded) {
    loadFailed_ = true;
    log::warnOnce("Label: " + loaded.error().message + "; labels show no text");
    return nullptr;
  }
  shared_ = std::move(loaded).value();
  return shared_.get();
}

// Does nothing while the text, box, style and shrink settings equal those in made_. Without a text
// system it returns before touching made_, so the layout is still due when one appears.
void Label::refreshLayout() {
  text::TextStyle s = style();
  Vec2 size = hasNode() ? node().size : Vec2{};
  if (made_.valid && made_.text == text && made_.size == size && sameStyle(made_.style, s) &&
      made_.shrink == shrinkToFit && made_.minScale == minScale)
    return;
  text::TextSystem* sys = textSystem();
  if (!sys) return;
  layout_ = sys->layout(text, s, size);
  shownSize_ = s.fontSize;
  // overflow() reports zero for a box with an empty side, so a node without a size never shrinks
  // its text.
  auto fits = [](const text::TextLayout& l) { return l.overflow().x <= 0 && l.overflow().y <= 0; };
  if (shrinkToFit && !fits(layout_)) {
    // The largest scale that fits, to a sixty-fourth of the range; the smallest if none does.
    float lo = std::clamp(std::isfinite(minScale) ? minScale : 0.5f, 0.05f, 1.f), hi = 1;
    text::TextStyle tried = s;
    auto at = [&](float scale) {
      tried.fontSize = s.fontSize * scale;
      return sys->layout(text, tried, size);
    };
    // The smallest scale is tried first: if even that overflows, the loop is skipped and it is
    // used as it is. Otherwise lo always fits. From 0.5 to 1, the first try is 0.75; if that fits,
    // 0.875 comes next.
    text::TextLayout best = at(lo);
    float bestScale = lo;
    for (int step = 0; step < 6 && fits(best); ++step) {
      float mid = (lo + hi) / 2;
      text::TextLayout l = at(mid);
      if (fits(l)) {
        lo = bestScale = mid;
        best = std::move(l);
      } else {
        hi = mid;
      }
    }
    layout_ = std::move(best);
    shownSize_ = s.fontSize * bestScale;
  }
  made_ = {text, s, size, true, shrinkToFit, minScale};
  // Tells draw() that the frame, and whatever was drawn from it, is out of date.
  ++layoutVersion_;
}

const text::TextLayout* Label::layout() {
  if (!textSystem()) return nullptr;
  refreshLayout();
  return &layout_;
}

text::LineMeasure Label::measureLine(std::string_view line) {
  text::TextSystem* sys = textSystem();
  if (!sys) return {};
  return sys->measureLine(line, style(), hasNode() ? node().size : Vec2{});
}

// Sets frame_ from layout_ at `scale`. An empty layout leaves the width and height at 0, which
// draw() takes as nothing to draw.
void Label::frameText(float scale) {
  frame_ = {};
  frame_.scale = scale;
  if (layout_.glyphs.empty()) return;
  // The box and the lines, with room for ink past the line boxes (italics, tall marks).
  Rect lines = layout_.textBounds();
  float pad = 0;
  for (const auto& g : layout_.glyphs) pad = std::max(pad, g.size * 0.3f);
  // Whole design pixels, so a label on whole coordinates puts texels on target pixels.
  float x0 = std::floor(std::min(0.f, lines.x - pad)), y0 = std::floor(std::min(0.f, lines.y - pad));
  float x1 = std::ceil(std::max(layout_.box.x, lines.right() + pad));
  float y1 = std::ceil(std::max(layout_.box.y, lines.top() + pad));
  frame_.width = std::min(kMaxTextureSide, static_cast<int>(std::ceil((x1 - x0) * scale)));
  frame_.height = std::min(kMaxTextureSide, static_cast<int>(std::ceil((y1 - y0) * scale)));
  // The frame may begin left of or above the box, so the box's corner lies inside it: x0 = -3 at
  // scale 2 puts it at pixel 6.
  frame_.offset = {-x0 * scale, -y0 * scale};
  // Box coordinates run down from the rectangle's top edge; local ones run up.
  Rect r = node().localRect();
  // Taken back from the rounded pixel size so that a texel spans exactly 1 / scale design pixels:
  // 101 wide at 0.75 is 75.75, rounded to 76, hence 101.33.
  float tw = frame_.width / scale, th = frame_.height / scale;
  frame_.rect = {r.x + x0, r.top() - y0 - th, tw, th};
}

// Keeps the quads while all their pages still hold what they held. keepAtlasPages() must be asked
// every frame, as it also marks the pages used; once it refuses, the texel places are stale and
// the glyphs are requested again.
bool Label::takeAtlasGlyphs(text::TextSystem& sys) {
  const uint64_t frame = engine().frameCount();
  if (atlasHeld_ && sys.keepAtlasPages(atlasPages_, frame)) return true;
  atlasHeld_ = false;
  glyphQuads_.clear();
  if (!sys.atlasGlyphs(layout_, frame_.width, frame_.height, frame_.offset, frame_.scale, frame, atlasGlyphs_,
                       atlasPages_))
    return false;
  // Target pixels (y down from the frame's top) to the node's local space (y up).
  const float s = frame_.scale;
  for (const text::AtlasGlyph& g : atlasGlyphs_) {
    const Texture* page = sys.atlasPage(g.page).get();
    const float side = static_cast<float>(page->width());
    const IntRect& p = g.pixels;
    const IntRect& t = g.texels;
    GlyphQuad q;
    q.rect = {frame_.rect.x + p.x / s, frame_.rect.top() - (p.y + p.h) / s, p.w / s, p.h / s};
    // Texel rows count down from the page's top while v runs up, so v starts at the glyph's bottom
    // row: y 10 and height 20 on a side of 1024 give 994 / 1024.
    q.uv = {t.x / side, (side - t.y - t.h) / side, t.w / side, t.h / side};
    q.page = page;
    q.color = g.color;
    glyphQuads_.push_back(q);
  }
  ++renders_;
  return atlasHeld_ = true;
}

void Label::draw(DrawContext& context) {
  text::TextSystem* sys = textSystem();
  if (!sys) return;
  refreshLayout();
  Affine toTarget = context.nodeToTarget(node());
  float scale = quantisedScale(toTarget);
  // Layout must be refreshed before this test. Clearing atlasHeld_ matters as much as dropping the
  // texture, since the quads were placed for the old frame.
  if (frameVersion_ != layoutVersion_ || frame_.scale != scale) {
    frameVersion_ = layoutVersion_;
    frameText(scale);
    texture_.reset();
    atlasHeld_ = false;
  }
  if (frame_.width <= 0 || frame_.height <= 0) return;
  // On a GPU the glyphs come from the shared atlas, so labels batch; should the atlas be unable
  // to hold them this frame, the label's own texture serves (nothing is ever left out).
  if (context.gpu && takeAtlasGlyphs(*sys)) {
    texture_.reset();
    for (const GlyphQuad& g : glyphQuads_) {
      Quad q;
      q.rect = g.rect;
      q.toTarget = toTarget;
      q.texture = g.page;
      q.uv = g.uv;
      // The glyph's own colour, perhaps from a tag, multiplied by the label's fade: 0.5 and 0.5
      // give 0.25.
      q.color = {g.color.r, g.color.g, g.color.b, g.color.a * color.a};
      context.canvas.draw(q);
    }
    return;
  }
  // Kept from frame to frame until the frame changes or the atlas takes over.
  if (!texture_) {
    Bitmap bitmap(frame_.width, frame_.height);
    sys->render(layout_, bitmap, frame_.offset, scale);
    texture_ = Texture::fromBitmap(std::move(bitmap));
    texture_->name = "label " + node().path();
    ++renders_;
  }
  Quad q;
  q.rect = frame_.rect;
  q.toTarget = toTarget;
  q.texture = texture_.get();
  // White, because the text's colours are already in the texture; only the fade is applied here.
  q.color = {1, 1, 1, color.a};
  context.canvas.draw(q);
}

// Lays nothing out itself: the text is current, but the values after the check describe the last
// layout and can lag behind a change until the next one.
void Label::inspect(nlohmann::json& out) const {
  out["text"] = text;
  out["shownText"] = richText ? text::stripTags(text) : text;
  if (!made_.valid) return;
  Vec2 over = layout_.overflow();
  out["language"] = made_.style.language;
  out["fontSize"] = shownSize_;
  out["overflow"] = {over.x, over.y};
  out["missingGlyphs"] = layout_.missingGlyphs;
}

}  // namespace engine
