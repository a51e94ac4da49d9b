// Laying out: paragraphs, line breaking, visual order, alignment and character boxes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/line_break.h"
#include "engine/text/text_impl.h"
#include "engine/text/utf8.h"

namespace engine::text {
namespace {

constexpr float kAlign[3] = {0, 0.5f, 1};
constexpr float kMinFontSize = 1, kMaxFontSize = 1000;

// The bidi rule L2: from the highest level down to the lowest odd one, reverse every run of
// pieces at that level or above.
template <class Piece>
void reorderVisually(std::vector<Piece>& pieces, const std::vector<Run>& runs) {
  uint8_t highest = 0, lowestOdd = 255;
  for (const Piece& p : pieces) {
    uint8_t level = runs[p.run].level;
    highest = std::max(highest, level);
    if (level & 1) lowestOdd = std::min(lowestOdd, level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < pieces.size();) {
      if (runs[pieces[i].run].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < pieces.size() && runs[pieces[j].run].level >= level) ++j;
      std::reverse(pieces.begin() + static_cast<ptrdiff_t>(i), pieces.begin() + static_cast<ptrdiff_t>(j));
      i = j;
    }
  }
}

}  // namespace

Rect TextLayout::textBounds() const {
  if (lines.empty()) return {};
  float x0 = std::numeric_limits<float>::max(), x1 = std::numeric_limits<float>::lowest();
  for (const LineBox& l : lines) {
    x0 = std::min(x0, l.x);
    x1 = std::max(x1, l.x + l.width);
  }
  float top = lines.front().baseline - lines.front().ascent;
  float bottom = lines.back().baseline + lines.back().descent;
  return {x0, top, x1 - x0, bottom - top};
}

Vec2 TextLayout::overflow() const {
  if (lines.empty() || plainText.empty() || box.x <= 0 || box.y <= 0) return {};
  Rect r = textBounds();
  // The line boxes hold the face's whole ascent and descent; letters leave about this share
  // of a line empty, above and below them together.
  float slack = 0.15f * (lines.front().ascent + lines.front().descent);
  return {std::max(0.f, r.w - box.x), std::max(0.f, r.h - slack - box.y)};
}

TextLayout TextSystem::Impl::layout(std::string_view text, const TextStyle& style, Vec2 box) {
  TextLayout out;
  out.box = box;
  decodeUtf8(text, cps_, offsets_);
  float size = std::isfinite(style.fontSize) ? std::clamp(style.fontSize, kMinFontSize, kMaxFontSize) : 32;
  parseRichText(cps_, {size, style.color, style.bold, style.italic}, style.richText, styled_);
  out.chars.resize(cps_.size());
  for (size_t i = 0; i < cps_.size(); ++i) out.chars[i].byteOffset = offsets_[i];
  out.plainText.reserve(text.size());
  for (char32_t c : styled_.text) appendUtf8(out.plainText, c);

  lines_.clear();
  float maxWidth = style.wrap && box.x > 0 ? box.x : std::numeric_limits<float>::infinity();
  size_t n = styled_.text.size();
  for (size_t p = 0;;) {
    size_t e = p;
    while (e < n && styled_.text[e] != U'\n') ++e;
    layoutParagraph(p, e, style, maxWidth, out);
    if (e >= n) break;
    p = e + 1;
  }

  // Vertical placement: baselines one natural line apart (times the spacing), the block
  // aligned in the box; then each line aligned horizontally.
  float spacing = std::isfinite(style.lineSpacing) ? style.lineSpacing : 1;
  for (size_t i = 0; i < out.lines.size(); ++i) {
    LineBox& l = out.lines[i];
    l.baseline = i == 0 ? l.ascent : out.lines[i - 1].baseline + (out.lines[i - 1].descent + l.ascent) * spacing;
  }
  float total = out.lines.back().baseline + out.lines.back().descent;
  float dy = (box.y - total) * kAlign[static_cast<int>(style.vAlign)];
  for (LineBox& l : out.lines) {
    l.baseline += dy;
    l.x = (box.x - l.width) * kAlign[static_cast<int>(style.hAlign)];
  }
  for (PlacedGlyph& g : out.glyphs) {
    const LineBox& l = out.lines[g.line];
    g.origin.x += l.x;
    g.origin.y += l.baseline;
    if (g.glyph == 0) ++out.missingGlyphs;
  }

  // Characters without a box of their own (tags, '\n', spaces dropped at a wrap) stand where
  // the next visible character begins, or at the end of the last line.
  const CharBox* next = nullptr;
  for (size_t i = out.chars.size(); i-- > 0;) {
    CharBox& c = out.chars[i];
    if (c.visible) {
      const LineBox& l = out.lines[c.line];
      c.x += l.x;
      c.baseline = l.baseline;
      next = &c;
    } else if (next) {
      c.x = next->x;
      c.baseline = next->baseline;
      c.line = next->line;
    } else {
      const LineBox& l = out.lines.back();
      c.x = l.x + l.width;
      c.baseline = l.baseline;
      c.line = static_cast<uint32_t>(out.lines.size() - 1);
    }
  }
  for (LineBox& l : out.lines) l.firstChar = l.endChar = 0;
  std::vector<bool> seen(out.lines.size());
  for (size_t i = 0; i < out.chars.size(); ++i) {
    LineBox& l = out.lines[out.chars[i].line];
    if (!seen[out.chars[i].line]) l.firstChar = static_cast<uint32_t>(i);
    seen[out.chars[i].line] = true;
    l.endChar = static_cast<uint32_t>(i + 1);
  }
  return out;
}

void TextSystem::Impl::layoutParagraph(size_t p, size_t e, const TextStyle& style, float maxWidth, TextLayout& out) {
  auto text = std::span<const char32_t>(styled_.text).subspan(p, e - p);
  auto styleIndex = std::span<const uint32_t>(styled_.style).subspan(p, e - p);
  shaper.shape(text, styleIndex, styled_.styles, style.language, para_);
  size_t m = text.size();

  // Each cluster's advance, kept on its first character. The lines fill in where each cluster
  // is drawn (lines never share a cluster, so nothing is reset between them).
  clusterX_.assign(m, std::numeric_limits<float>::quiet_NaN());
  clusterW_.assign(m, 0);
  advance_.assign(m, 0);
  clusterStart_.assign(m, 0);
  for (const Run& run : para_.runs) {
    if (run.start < run.end) clusterStart_[run.start] = 1;
    for (uint32_t g = run.glyphBegin; g < run.glyphEnd; ++g) {
      const ShapedGlyph& glyph = para_.glyphs[g];
      clusterStart_[glyph.cluster] = 1;
      advance_[glyph.cluster] += glyph.advance;
    }
  }

  if (m == 0 || !std::isfinite(maxWidth)) {
    emitLine(p, 0, static_cast<uint32_t>(m), static_cast<uint32_t>(m), style, out);
    return;
  }
  breaks_.resize(m);
  breaker.find(text, style.language, breaks_);
  uint32_t ls = 0, lastBreak = 0, lastInWord = 0;
  float width = 0;
  for (uint32_t i = 0; i < m; ++i) {
    if (i > ls && clusterStart_[i] && breaks_[i] == LineBreaker::kBreak) lastBreak = i;
    if (i > ls && clusterStart_[i] && breaks_[i] >= LineBreaker::kInWord) lastInWord = i;
    if (isBreakSpace(text[i])) {  // spaces may hang past the edge
      width += advance_[i];
      continue;
    }
    if (width + advance_[i] > maxWidth && i > ls) {
      // A word or phrase longer than the line breaks where its language allows, else anywhere.
      uint32_t at = lastBreak > ls ? lastBreak : lastInWord > ls ? lastInWord : clusterStart_[i] ? i : ls;
      if (at > ls) {
        uint32_t te = at;
        while (te > ls && isBreakSpace(text[te - 1])) --te;
        emitLine(p, ls, te, at, style, out);
        ls = at;
        width = 0;
        for (uint32_t k = ls; k < i; ++k) width += advance_[k];
      }
    }
    width += advance_[i];
  }
  emitLine(p, ls, static_cast<uint32_t>(m), static_cast<uint32_t>(m), style, out);
}

// Emits the paragraph's characters [ls, te) as a line; [te, le) are spaces dropped at a wrap.
void TextSystem::Impl::emitLine(size_t p, uint32_t ls, uint32_t te, uint32_t le, const TextStyle& style,
                                TextLayout& out) {
  uint32_t lineIndex = static_cast<uint32_t>(out.lines.size());
  LineBox line;
  const Face& metrics = fonts->metricsFace();
  float biggest = 0;
  for (uint32_t i = ls; i < le; ++i) biggest = std::max(biggest, styled_.styles[styled_.style[p + i]].size);
  if (le == ls) {  // an empty line takes the size in force where it stands
    size_t at = std::min(p, styled_.style.size());
    biggest = at < styled_.style.size() ? styled_.styles[styled_.style[at]].size
              : !styled_.style.empty()  ? styled_.styles[styled_.style.back()].size
                                        : styled_.styles[0].size;
  }
  line.ascent = biggest * metrics.ascender;
  line.descent = biggest * metrics.descender;

  pieces_.clear();
  for (uint32_t r = 0; r < para_.runs.size(); ++r) {
    const Run& run = para_.runs[r];
    if (run.end <= ls || run.start >= te) continue;
    uint32_t b = run.glyphBegin;
    while (b < run.glyphEnd && (para_.glyphs[b].cluster < ls || para_.glyphs[b].cluster >= te)) ++b;
    uint32_t g = b;
    while (g < run.glyphEnd && para_.glyphs[g].cluster >= ls && para_.glyphs[g].cluster < te) ++g;
    if (b < g) pieces_.push_back({r, b, g});
  }
  reorderVisually(pieces_, para_.runs);

  float pen = 0;
  for (const Piece& piece : pieces_) {
    const Run& run = para_.runs[piece.run];
    for (uint32_t g = piece.begin; g < piece.end; ++g) {
      const ShapedGlyph& sg = para_.glyphs[g];
      PlacedGlyph pg;
      pg.glyph = sg.id;
      pg.face = run.face;
      pg.synthItalic = run.synthItalic;
      pg.size = run.size;
      pg.origin = {pen + sg.dx, -sg.dy};
      pg.color = styled_.styles[styled_.style[p + sg.cluster]].color;
      pg.charIndex = styled_.source[p + sg.cluster];
      pg.line = lineIndex;
      out.glyphs.push_back(pg);
      if (!(clusterX_[sg.cluster] <= pen)) clusterX_[sg.cluster] = pen;
      clusterW_[sg.cluster] += sg.advance;
      pen += sg.advance;
    }
  }
  line.width = pen;

  // Characters share their cluster's width; marks add none. Right-to-left clusters count
  // their characters from the right.
  uint32_t runIndex = 0;
  for (uint32_t i = ls; i < te;) {
    uint32_t j = i + 1;
    while (j < te && !clusterStart_[j]) ++j;
    while (runIndex + 1 < para_.runs.size() && para_.runs[runIndex].end <= i) ++runIndex;
    bool rtl = !para_.runs.empty() && (para_.runs[runIndex].level & 1);
    float x0 = std::isnan(clusterX_[i]) ? pen : clusterX_[i], w = clusterW_[i];
    int bases = 0;
    for (uint32_t c = i; c < j; ++c) bases += c == i || !isCombining(styled_.text[p + c]);
    float share = w / static_cast<float>(bases);
    int k = 0;
    float lastX = rtl ? x0 + w - share : x0;
    for (uint32_t c = i; c < j; ++c) {
      CharBox& box = out.chars[styled_.source[p + c]];
      box.visible = true;
      box.line = lineIndex;
      if (c == i || !isCombining(styled_.text[p + c])) {
        lastX = rtl ? x0 + w - static_cast<float>(k + 1) * share : x0 + static_cast<float>(k) * share;
        box.advance = share;
        ++k;
      }
      box.x = lastX;
    }
    i = j;
  }
  out.lines.push_back(line);
}

}  // namespace engine::text
