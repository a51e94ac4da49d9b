// Line breaking, alignment, line spacing, the layout service and the glyph cache.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/text/text_fixture.h"

using engine::Vec2;
using engine::text::HAlign;
using engine::text::TextLayout;
using engine::text::TextStyle;
using engine::text::VAlign;

namespace {

// The visible text of each line, tags removed.
std::vector<std::string> lineTexts(const TextLayout& l, const std::string& text) {
  std::vector<std::string> out;
  for (const auto& line : l.lines) {
    std::string s;
    for (uint32_t i = line.firstChar; i < line.endChar; ++i) {
      if (!l.chars[i].visible) continue;
      uint32_t b = l.chars[i].byteOffset;
      uint32_t e = i + 1 < l.chars.size() ? l.chars[i + 1].byteOffset : static_cast<uint32_t>(text.size());
      s += text.substr(b, e - b);
    }
    out.push_back(s);
  }
  return out;
}

TextStyle sized(float size) {
  TextStyle s;
  s.fontSize = size;
  return s;
}

TEST(TextWrap, BreaksAtSpacesAndKeepsWordsWhole) {
  std::string text = "the quick brown fox jumps over the lazy dog";
  TextLayout l = textTest::system().layout(text, sized(20), {130, 400});
  auto lines = lineTexts(l, text);
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const auto& line : lines) {
    EXPECT_FALSE(line.starts_with(" ")) << line;
    EXPECT_FALSE(line.ends_with(" ")) << "spaces at a wrap are dropped: " << line;
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, text) << "breaks only at spaces";
  for (const auto& line : l.lines) EXPECT_LE(line.width, 130.f);
  // Lines follow each other downwards.
  for (size_t i = 1; i < l.lines.size(); ++i) EXPECT_GT(l.lines[i].baseline, l.lines[i - 1].baseline);
}

TEST(TextWrap, CjkBreaksBetweenCharactersButNotBeforeClosingMarks) {
  // Chinese breaks between any two characters (Japanese keeps its phrases whole, below).
  TextStyle style = sized(20);
  style.language = "zh-hans";
  // Twenty CJK characters of 20 px each; a 190 px box holds nine a line. The tenth is "。"
  // or "」" in the cases below, which may not start a line, so the ninth moves down with it.
  for (std::string mark : {"。", "」", "、", "ー", "ッ"}) {
    std::string text = "一二三四五六七八九" + mark + "十一二三四五六七八九";
    TextLayout l = textTest::system().layout(text, style, {190, 400});
    auto lines = lineTexts(l, text);
    ASSERT_GE(lines.size(), 2u) << mark;
    EXPECT_EQ(lines[0], "一二三四五六七八") << mark;
    EXPECT_TRUE(lines[1].starts_with("九" + mark)) << mark << ": " << lines[1];
  }
  // An opening bracket does not end a line.
  std::string text = "一二三四五六七八「九十」";
  auto lines = lineTexts(textTest::system().layout(text, style, {190, 400}), text);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "一二三四五六七八");
  EXPECT_EQ(lines[1], "「九十」");
}

// Messages from the game's Japanese strings in the message window (390 px wide, 26 px type),
// where lines once broke inside words ("ログ|イン", "くださ|い。").
TEST(TextWrap, JapaneseLinesBreakBetweenPhrases) {
  struct Case {
    const char* text;
    std::vector<std::string> words;  // none of these may be split across lines
  } cases[] = {
      {"アカウントを作るか、IDとパスワードでログインしてください。", {"ログイン", "ください。", "パスワード"}},
      {"通信がうまくいきませんでした。もう一度ためしてください。", {"ください。", "いきませんでした。", "もう一度"}},
      {"サーバーが混み合っています。しばらくしてからためしてください。", {"ください。", "しばらく", "サーバー"}},
      {"ワードローブを楽しんでいただけましたか？よろしければ、ストアでレビューを書いてください。",
       {"ワードローブ", "レビュー", "ください。", "ストア"}},
      {"IDとパスワードは、なくさないようにメモしてください。", {"パスワード", "ください。", "メモ"}},
  };
  TextStyle style = sized(26);
  style.language = "ja";
  for (const Case& c : cases) {
    std::string text = c.text;
    TextLayout l = textTest::system().layout(text, style, {390, 170});
    auto lines = lineTexts(l, text);
    ASSERT_GE(lines.size(), 2u) << text;
    size_t at = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      at += lines[i].size();
      for (const std::string& word : c.words) {
        for (size_t w = text.find(word); w != std::string::npos; w = text.find(word, w + 1))
          EXPECT_FALSE(w < at && at < w + word.size()) << "\"" << word << "\" split in: " << text;
      }
    }
    EXPECT_TRUE(lines.back().ends_with("。")) << "the full stop stays with its line: " << text;
  }
  // A phrase longer than its line breaks between characters, still never before a small kana,
  // the long-vowel mark or a full stop.
  for (float width : {80.f, 110.f, 140.f}) {
    std::string text = "チョコレートケーキショップ。";
    auto lines = lineTexts(textTest::system().layout(text, style, {width, 400}), text);
    ASSERT_GE(lines.size(), 2u) << width;
    for (const std::string& line : lines)
      for (const char* mark : {"ョ", "ー", "ッ", "。"}) EXPECT_FALSE(line.starts_with(mark)) << width << ": " << line;
  }
}

TEST(TextWrap, ThaiBreaksBetweenWords) {
  // "ค้นหา กุญแจ ตู้ เสื้อผ้า แล้ว หนี ออก จาก ห้อง" written, as Thai is, without spaces.
  const std::string words[] = {"ค้นหา", "กุญแจ", "ตู้", "เสื้อผ้า", "แล้ว", "หนี", "ออก", "จาก", "ห้อง"};
  std::string text;
  for (const auto& w : words) text += w;
  TextLayout l = textTest::system().layout(text, sized(24), {120, 400});
  auto lines = lineTexts(l, text);
  ASSERT_GT(lines.size(), 2u);
  // Every line is a whole number of words.
  size_t word = 0;
  for (const auto& line : lines) {
    std::string rebuilt;
    while (word < std::size(words) && rebuilt.size() < line.size()) rebuilt += words[word++];
    EXPECT_EQ(rebuilt, line) << "a line ends inside a word";
  }
  EXPECT_EQ(word, std::size(words));
}

TEST(TextWrap, LongWordBreaksBetweenLettersAndNewlinesAlwaysBreak) {
  std::string word(40, 'W');
  TextLayout l = textTest::system().layout(word, sized(20), {100, 400});
  EXPECT_GT(l.lines.size(), 3u);
  for (const auto& line : l.lines) EXPECT_LE(line.width, 100.f);

  TextStyle noWrap = sized(20);
  noWrap.wrap = false;
  std::string text = "a b c d e f g h i j k l m n o p\nsecond\n\nfourth";
  l = textTest::system().layout(text, noWrap, {50, 400});
  auto lines = lineTexts(l, text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "a b c d e f g h i j k l m n o p");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "fourth");
  EXPECT_GT(l.lines[0].width, 50.f) << "without wrap a line runs past the box";
}

TEST(TextAlign, HorizontalAndVerticalPlacement) {
  const Vec2 box{300, 200};
  TextStyle style = sized(24);
  style.hAlign = HAlign::Left;
  TextLayout left = textTest::system().layout("Hi", style, box);
  style.hAlign = HAlign::Center;
  TextLayout centre = textTest::system().layout("Hi", style, box);
  style.hAlign = HAlign::Right;
  TextLayout right = textTest::system().layout("Hi", style, box);
  float w = left.lines[0].width;
  EXPECT_FLOAT_EQ(left.lines[0].x, 0);
  EXPECT_NEAR(centre.lines[0].x, (box.x - w) / 2, 0.01);
  EXPECT_NEAR(right.lines[0].x, box.x - w, 0.01);

  auto lr = textTest::inkOf(textTest::system().render(left));
  auto rr = textTest::inkOf(textTest::system().render(right));
  EXPECT_LT(lr.maxX, 60);
  EXPECT_GT(rr.minX, 240);

  style.hAlign = HAlign::Left;
  TextLayout top = textTest::system().layout("Hi\nthere", style, box);
  style.vAlign = VAlign::Middle;
  TextLayout middle = textTest::system().layout("Hi\nthere", style, box);
  style.vAlign = VAlign::Bottom;
  TextLayout bottom = textTest::system().layout("Hi\nthere", style, box);
  auto topBounds = top.textBounds(), midBounds = middle.textBounds(), botBounds = bottom.textBounds();
  EXPECT_NEAR(topBounds.y, 0, 0.01);
  EXPECT_NEAR(midBounds.y + midBounds.h / 2, box.y / 2, 0.01);
  EXPECT_NEAR(botBounds.y + botBounds.h, box.y, 0.01);

  style.vAlign = VAlign::Top;
  style.lineSpacing = 2;
  TextLayout spaced = textTest::system().layout("Hi\nthere", style, box);
  float natural = top.lines[1].baseline - top.lines[0].baseline;
  EXPECT_NEAR(spaced.lines[1].baseline - spaced.lines[0].baseline, natural * 2, 0.01);
}

TEST(TextMeasure, CharactersCountCodePointsAndTagsTakeNoSpace) {
  TextStyle style = sized(30);
  style.hAlign = HAlign::Left;
  const Vec2 box{400, 60};
  std::string text = "A<b>日本</b>é";  // é as one code point
  auto m = textTest::system().measureLine(text, style, box);
  ASSERT_EQ(m.chars.size(), 11u);  // A, 3 tag chars, 日, 本, 4 tag chars, é
  EXPECT_EQ(m.chars[4].byteOffset, 4u);
  EXPECT_EQ(m.chars[5].byteOffset, 7u);
  EXPECT_EQ(m.chars[10].byteOffset, 14u);
  EXPECT_NEAR(m.chars[0].x, -box.x / 2, 0.01) << "left-aligned: starts at the left edge, measured from the centre";
  for (int tag : {1, 2, 3}) {
    EXPECT_FALSE(m.chars[tag].visible);
    EXPECT_EQ(m.chars[tag].advance, 0);
    EXPECT_FLOAT_EQ(m.chars[tag].x, m.chars[4].x) << "a tag stands where the next character begins";
  }
  // Each visible character starts where the previous ended.
  int visible[] = {0, 4, 5, 10};
  for (int k = 1; k < 4; ++k)
    EXPECT_NEAR(m.chars[visible[k]].x, m.chars[visible[k - 1]].x + m.chars[visible[k - 1]].advance, 0.01);
  EXPECT_NEAR(m.chars[4].advance, 30, 0.5) << "a CJK character is one em wide";
  EXPECT_NEAR(m.width, m.chars[10].x + m.chars[10].advance - m.chars[0].x, 0.01);

  // Two spaces: x(1) - x(0) is the width of a space (how a ruby row measures its padding).
  auto spaces = textTest::system().measureLine("  ", style, box);
  ASSERT_EQ(spaces.chars.size(), 2u);
  EXPECT_GT(spaces.chars[1].x - spaces.chars[0].x, 5.f);

  // Baseline: y up from the centre, the line's baseline of the same text laid out in the box.
  auto laid = textTest::system().layout(text, style, box);
  for (const auto& c : m.chars) EXPECT_NEAR(c.y, box.y / 2 - laid.lines[0].baseline, 0.01);
}

TEST(TextMeasure, AdvancesMatchWhatIsDrawn) {
  TextStyle style = sized(32);
  const Vec2 box{600, 60};
  std::string text = "ab日本語xy";
  auto m = textTest::system().measureLine(text, style, box);
  auto layout = textTest::system().layout(text, style, box);
  ASSERT_EQ(m.chars.size(), 7u);
  // Drawing characters 0..k alone ends their ink within the measured span.
  for (size_t k = 1; k < m.chars.size(); ++k) {
    std::string prefix = text.substr(0, k + 1 < m.chars.size() ? m.chars[k + 1].byteOffset : text.size());
    auto ink = textTest::inkOf(textTest::system().render(textTest::system().layout(prefix, style, box)));
    float end = m.chars[k].x + m.chars[k].advance + box.x / 2;
    EXPECT_LE(ink.maxX, end + 2) << "prefix of " << k + 1 << " characters";
    EXPECT_GE(ink.maxX, m.chars[k].x + box.x / 2) << "prefix of " << k + 1;
  }
  // The layout's glyph origins are the measured positions.
  for (const auto& g : layout.glyphs) EXPECT_NEAR(g.origin.x - box.x / 2, m.chars[g.charIndex].x, 0.01);

  // Centre alignment moves every character by the same amount.
  style.hAlign = HAlign::Center;
  auto centred = textTest::system().measureLine(text, style, box);
  float shift = centred.chars[0].x - m.chars[0].x;
  EXPECT_NEAR(centred.chars[0].x, -m.width / 2, 0.01);
  for (size_t k = 0; k < m.chars.size(); ++k) EXPECT_NEAR(centred.chars[k].x - m.chars[k].x, shift, 0.01);
}

TEST(TextCache, RepeatedLayoutsAndRendersHitTheCaches) {
  auto& sys = textTest::system();
  TextStyle style = sized(26);
  std::string text = "cache me 一度だけ";
  sys.render(sys.layout(text, style, {400, 60}));
  auto before = sys.stats();
  sys.render(sys.layout(text, style, {400, 60}));
  auto after = sys.stats();
  EXPECT_EQ(after.shapeMisses, before.shapeMisses);
  EXPECT_GT(after.shapeHits, before.shapeHits);
  EXPECT_EQ(after.glyphMisses, before.glyphMisses);
  EXPECT_GT(after.glyphHits, before.glyphHits);
  // The same text at another scale rasterises afresh.
  sys.render(sys.layout(text, style, {400, 60}), 2.0f);
  EXPECT_GT(sys.stats().glyphMisses, after.glyphMisses);
}

TEST(TextRender, ScaleAndOffsetPlaceTheInk) {
  auto& sys = textTest::system();
  TextStyle style = sized(20);
  auto layout = sys.layout("Ink", style, {100, 40});
  auto one = textTest::inkOf(sys.render(layout, 1));
  auto two = textTest::inkOf(sys.render(layout, 2));
  EXPECT_NEAR(two.maxX - two.minX, 2 * (one.maxX - one.minX), 3);
  engine::Bitmap target(300, 100);
  sys.render(layout, target, {150, 50});
  auto shifted = textTest::inkOf(target);
  EXPECT_NEAR(shifted.minX, one.minX + 150, 1);
  EXPECT_NEAR(shifted.minY, one.minY + 50, 1);
  // Off the target entirely: nothing drawn, nothing broken.
  engine::Bitmap small(10, 10);
  sys.render(layout, small, {-500, -500});
  EXPECT_EQ(textTest::inkOf(small).pixels, 0);
  // A size tag at its limit drawn at a large scale is refused, not rasterised into megabytes.
  size_t before = sys.stats().glyphBytes;
  sys.render(sys.layout("<size=1000>W</size>", style, {100, 40}), small, {}, 8);
  EXPECT_LT(sys.stats().glyphBytes, before + 4096);
}

}  // namespace
