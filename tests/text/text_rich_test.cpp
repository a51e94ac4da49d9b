// Rich-text tags: what is a tag, what stays text, and what each tag does to the glyphs.
#include <string>

#include <gtest/gtest.h>

#include "tests/text/text_fixture.h"

using engine::Color;
using engine::text::TextLayout;
using engine::text::TextStyle;

namespace {

// Markup counts as a tag only if its name is known, its value parses and, for a closing tag,
// something is open; otherwise it stays in the text. An opening tag that is not closed still
// counts, so "<b>left open" shows "left open".
TEST(TextRichTags, VisibleTextOfMarkup) {
  struct Case {
    const char* markup;
    const char* shown;
  } cases[] = {
      {"<b>bold</b> plain", "bold plain"},
      {"<B>a</B><I>b</I>", "ab"},
      {"<color=red>r</color><color=#00FF00>g</color><color=#0000FF80>b</color>", "rgb"},
      {"<color=\"blue\">q</color>", "q"},
      {"<size=40>big</size><size=50%>half</size><size=+4>more</size>", "bighalfmore"},
      {"<b><i><color=red>nested</color></i></b>", "nested"},
      {"<b>left open", "left open"},
      {"stray </b> close", "stray </b> close"},
      {"</color>first", "</color>first"},
      {"<u>unknown</u>", "<u>unknown</u>"},
      {"<color=nosuch>x</color>", "<color=nosuch>x</color>"},
      {"<color=#12345>x", "<color=#12345>x"},
      {"<size=abc>x", "<size=abc>x"},
      {"<b=1>x", "<b=1>x"},
      {"a < b and c > d", "a < b and c > d"},
      {"<<b>x</b>", "<x"},
      {"1 <b", "1 <b"},
      {"<ruby=かな>字</ruby>", "<ruby=かな>字</ruby>"},
      {"<b>日本</b>語", "日本語"},
  };
  for (const Case& c : cases) {
    // stripTags and the layout are held to the same expected text, so the two cannot drift apart
    // on what a tag is.
    EXPECT_EQ(engine::text::stripTags(c.markup), c.shown) << c.markup;
    TextLayout l = textTest::system().layout(c.markup, {}, {800, 100});
    EXPECT_EQ(l.plainText, c.shown) << c.markup;
  }
}

TEST(TextRichTags, PlainModeShowsTagsAsText) {
  TextStyle style;
  style.richText = false;
  TextLayout l = textTest::system().layout("<b>x</b>", style, {400, 60});
  EXPECT_EQ(l.plainText, "<b>x</b>");
  // Three characters of "<b>", the x and four of "</b>" make eight glyphs.
  EXPECT_EQ(l.glyphs.size(), 8u);
}

// `index` counts characters of the markup, tags included. The result refers into `l`, so the
// layout must outlive it; the static fallback keeps the reference valid after a failure.
const engine::text::PlacedGlyph& glyphOf(const TextLayout& l, uint32_t index) {
  for (const auto& g : l.glyphs)
    if (g.charIndex == index) return g;
  static engine::text::PlacedGlyph none;
  ADD_FAILURE() << "no glyph for character " << index;
  return none;
}

TEST(TextRichTags, ColourSizeBoldItalicReachTheGlyphs) {
  TextStyle style;
  style.color = Color::white();
  style.fontSize = 20;
  // The indices below count tag characters too: a is 0, "<color=red>" fills 1 to 11, b is 12, the
  // 17 characters of the next tag fill 13 to 29, and c is 30. Editing the markup shifts every
  // index after the edit.
  std::string markup = "a<color=red>b<color=#00FF0080>c</color>d</color>e<size=40>f</size>g<b>h</b><i>i</i>";
  TextLayout l = textTest::system().layout(markup, style, {800, 100});
  EXPECT_EQ(l.plainText, "abcdefghi");
  EXPECT_EQ(glyphOf(l, 0).color, Color::white());
  EXPECT_EQ(glyphOf(l, 12).color, Color::rgba8(255, 0, 0));
  EXPECT_EQ(glyphOf(l, 30).color, Color::rgba8(0, 255, 0, 128));
  EXPECT_EQ(glyphOf(l, 39).color, Color::rgba8(255, 0, 0)) << "inner colour closed, outer again";
  EXPECT_EQ(glyphOf(l, 48).color, Color::white());
  EXPECT_FLOAT_EQ(glyphOf(l, 58).size, 40);
  EXPECT_FLOAT_EQ(glyphOf(l, 66).size, 20);
  EXPECT_TRUE(textTest::system().faceName(glyphOf(l, 70).face).ends_with("NotoSans-Bold.ttf"));
  EXPECT_TRUE(textTest::system().faceName(glyphOf(l, 78).face).ends_with("NotoSans-Italic.ttf"));
  // The bigger glyph makes its line taller than a line of the base size.
  TextLayout small = textTest::system().layout("abc", style, {800, 100});
  // Size 40 against 20 should double the ascent; 1.9 leaves room for rounding.
  EXPECT_GT(l.lines[0].ascent, small.lines[0].ascent * 1.9f);
}

TEST(TextRichTags, ColourTagsColourTheRenderedPixels) {
  TextStyle style;
  style.fontSize = 40;
  auto bitmap = textTest::system().render(textTest::system().layout("<color=#FF0000>█</color>", style, {60, 60}));
  int red = 0, other = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const uint8_t* p = bitmap.at(x, y);
      // Uncovered pixels carry no colour to judge. Any other pixel must be full red even at an
      // edge: with premultiplied colour a half-covered one would hold about 128 and count as
      // `other`.
      if (p[3] == 0) continue;
      (p[0] == 255 && p[1] == 0 && p[2] == 0 ? red : other)++;
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_EQ(other, 0) << "straight alpha keeps the colour at partial coverage";
}

}  // namespace
