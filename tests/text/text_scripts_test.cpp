// Every script of the game's languages lays out without missing glyphs and draws ink;
// right-to-left text is ordered and joined; the CJK face follows the language.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/text/text_fixture.h"

using engine::Vec2;
using engine::text::TextLayout;
using engine::text::TextStyle;

namespace {

// One parameter of the script tests. `name` becomes part of the test's name, so it must be unique
// and hold only letters, digits or underscores.
struct Sample {
  const char* name;
  const char* language;
  const char* text;
};

// One sentence per language group, with the letters that language adds to its script.
const Sample kSamples[] = {
    {"English", "EN", "Open the wardrobe, then find the key."},
    {"LatinWest", "FR", "Où est la clé ? Ça, c’est l’œuvre « finale » — naïve, déjà vu."},
    {"LatinGermanic", "DE", "Größe, Straße, Ærø, Øresund, Åland, fåtölj, Ísland, þú, ð."},
    {"LatinIberian", "ES", "¿Dónde está el niño? ¡Sí! Col·lecció, coração, pão, às."},
    {"LatinCentral", "CS", "Příliš žluťoučký kůň úpěl ďábelské ódy; ľúbostný, ŕ, ĺ."},
    {"LatinSouthSlavic", "HR", "Čaša, ćevapi, đak, šuma, žaba; Slovenščina."},
    {"LatinBaltic", "LV", "Ā ē ī ū ķ ļ ņ ģ; Lietuvių: ą č ę ė į š ų ū ž; Eesti: õ ä ö ü."},
    {"LatinPolishHungarian", "PL", "Zażółć gęślą jaźń; Árvíztűrő tükörfúrógép ő ű."},
    {"LatinTurkishRomanian", "TR", "Ağır ışık İstanbul şoför; Română: ă â î ș ț."},
    {"LatinOthers", "SW", "Habari! Sawubona. Selamat pagi. Kumusta ka? Goeie môre. Ciao, perché."},
    {"Greek", "EL", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία; ά έ ή ί ό ύ ώ ϊ ΰ."},
    {"Cyrillic", "RU", "Съешь же ещё этих мягких французьких булок, да выпей чаю."},
    {"CyrillicUkrainianSerbian", "UK", "Ґанок, їжак, єнот, і; Ђорђе, љубав, њива, ћерка, џеп, ј."},
    {"Bulgarian", "BG", "Жълтата дюля беше щастлива, че пухът, който цъфна, замръзна."},
    {"Japanese", "ja", "ワードローブの鍵を見つけて、部屋から脱出しよう。「はい」"},
    {"Korean", "ko", "옷장의 열쇠를 찾아서 방을 탈출하세요."},
    {"ChineseSimplified", "zh-Hans", "找到衣柜的钥匙，然后逃出房间。"},
    {"ChineseTraditional", "zh-Hant", "找到衣櫃的鑰匙，然後逃出房間。"},
    {"Thai", "TH", "ค้นหากุญแจตู้เสื้อผ้าแล้วหนีออกจากห้อง"},
    {"Arabic", "AR", "ابحث عن مفتاح الخزانة ثم اهرب من الغرفة ١٢٣ 2024"},
    {"Devanagari", "HI", "अलमारी की चाबी ढूँढो और कमरे से बाहर निकलो।"},
    {"Ethiopic", "AM", "የልብስ ማስቀመጫውን ቁልፍ ፈልግ እና ከክፍሉ ውጣ።"},
};

// Adds nothing to the GoogleTest base; it only gives the parameterised tests a suite name.
class ScriptSample : public ::testing::TestWithParam<Sample> {};

TEST_P(ScriptSample, HasEveryGlyphAndDrawsInk) {
  const Sample& s = GetParam();
  // All four combinations are tried because bold and italic can select other font files, and a
  // character present in the regular face may be absent from those.
  for (bool bold : {false, true}) {
    for (bool italic : {false, true}) {
      TextStyle style;
      style.fontSize = 28;
      style.language = s.language;
      style.bold = bold;
      style.italic = italic;
      TextLayout layout = textTest::system().layout(s.text, style, {520, 300});
      EXPECT_EQ(layout.missingGlyphs, 0) << s.name << " bold " << bold << " italic " << italic;
      auto ink = textTest::inkOf(textTest::system().render(layout));
      // Finding every glyph does not prove that they draw, so the rendered bitmap must also hold a
      // fair amount of ink.
      EXPECT_GT(ink.pixels, 200) << s.name;
    }
  }
}

// The last argument names each case after its sample, as in
// Text/ScriptSample.HasEveryGlyphAndDrawsInk/Greek, instead of by its position in the array.
INSTANTIATE_TEST_SUITE_P(Text, ScriptSample, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

// The visual x of the glyph drawn for input character `index`.
float glyphX(const TextLayout& layout, uint32_t index) {
  // Takes the first glyph in the layout's list that belongs to the character. A character without
  // one fails the test, and the 0 returned only lets the remaining checks run.
  for (const auto& g : layout.glyphs)
    if (g.charIndex == index) return g.origin.x;
  ADD_FAILURE() << "no glyph for character " << index;
  return 0;
}

TEST(TextBidi, ArabicRunsRightToLeftAndJoins) {
  TextStyle style;
  style.fontSize = 30;
  // "سلام" : four letters that join into one word.
  TextLayout joined = textTest::system().layout("سلام", style, {400, 60});
  ASSERT_EQ(joined.chars.size(), 4u);
  // `chars` is indexed in input order while x is the place on the line, so right-to-left text has
  // its larger x at the smaller index.
  EXPECT_GT(joined.chars[0].x, joined.chars[3].x) << "the first letter stands rightmost";
  // Letters apart (isolated by spaces) use other glyphs than the joined word.
  TextLayout isolated = textTest::system().layout("س ل ا م", style, {400, 60});
  // Gives the font's glyph id rather than a position, since joining shows in which shape was
  // chosen. A character without a glyph gives 0.
  auto glyphFor = [](const TextLayout& l, uint32_t index) {
    for (const auto& g : l.glyphs)
      if (g.charIndex == index) return g.glyph;
    return 0u;
  };
  EXPECT_NE(glyphFor(joined, 0), glyphFor(isolated, 0)) << "initial form differs from the isolated one";
  // The spaces count as characters: the second letter is index 1 in the joined word but index 2 in
  // the spaced text.
  EXPECT_NE(glyphFor(joined, 1), glyphFor(isolated, 2)) << "medial form differs from the isolated one";
}

TEST(TextBidi, MixedWithLatinAndDigitsKeepsEachRunsOrder) {
  TextStyle style;
  style.fontSize = 30;
  // Arabic base direction: "مفتاح 123 key": logical order Arabic, digits, Latin.
  std::string text = "مفتاح 123 key";
  // Input indices: the Arabic word is 0 to 4, a space 5, the digits 6 to 8, a space 9 and "key" 10
  // to 12.
  TextLayout l = textTest::system().layout(text, style, {500, 60});
  EXPECT_EQ(l.missingGlyphs, 0);
  // Paragraph is right to left: the Arabic word is rightmost, the Latin word leftmost.
  uint32_t arabicFirst = 0, digit1 = 6, digit3 = 8, k = 10, y = 12;
  EXPECT_GT(glyphX(l, arabicFirst), glyphX(l, digit1));
  EXPECT_LT(glyphX(l, digit1), glyphX(l, digit3)) << "digits read left to right";
  EXPECT_LT(glyphX(l, k), glyphX(l, y)) << "Latin reads left to right";
  // Together with the checks above this fixes the order on the line, from left to right: "key",
  // then 123, then the first Arabic letter at the right.
  EXPECT_LT(glyphX(l, y), glyphX(l, digit1)) << "later runs stand further left";

  // A Latin paragraph keeps an embedded Arabic word right to left.
  TextLayout ltr = textTest::system().layout("key مفتاح end", style, {500, 60});
  // Here "key" is 0 to 2, the Arabic word 4 to 8 and "end" 10 to 12. Index 4 is the first Arabic
  // letter and so the rightmost of its word, which makes it the strictest one to compare with
  // "end".
  EXPECT_LT(glyphX(ltr, 0), glyphX(ltr, 4));
  EXPECT_GT(glyphX(ltr, 4), glyphX(ltr, 8)) << "Arabic letters right to left";
  EXPECT_GT(glyphX(ltr, 10), glyphX(ltr, 4)) << "\"end\" after the Arabic word";
}

TEST(TextFaces, CjkFaceFollowsLanguage) {
  struct Case {
    const char* language;
    const char* face;
  } cases[] = {
      {"ja", "NotoSansCJK-Regular.ttc"},          {"JA", "NotoSansCJK-Regular.ttc"},
      {"ko", "NotoSansCJK-Regular.ttc#1"},        {"KO", "NotoSansCJK-Regular.ttc#1"},
      {"zh-Hans", "NotoSansCJK-Regular.ttc#2"},   {"ZH2", "NotoSansCJK-Regular.ttc#2"},
      {"zh-Hant", "NotoSansCJK-Regular.ttc#3"},   {"ZH1", "NotoSansCJK-Regular.ttc#3"},
      {"", "NotoSansCJK-Regular.ttc"},            {"EN", "NotoSansCJK-Regular.ttc"},
  };
  // The same character is laid out each time, so only the language can change the face. The number
  // after # tells the faces of one .ttc file apart, and the first has none; comparing the end of
  // the name therefore also rejects "#1" where the plain name is expected.
  for (const Case& c : cases) {
    TextStyle style;
    style.language = c.language;
    TextLayout l = textTest::system().layout("直", style, {100, 50});
    // Stops the test here if the count is wrong, because the next line reads glyphs[0].
    ASSERT_EQ(l.glyphs.size(), 1u);
    std::string name = textTest::system().faceName(l.glyphs[0].face);
    EXPECT_TRUE(name.ends_with(c.face)) << c.language << " gave " << name;
  }
  // U+76F4 is drawn differently in the Japanese and the simplified Chinese faces.
  TextStyle ja, sc;
  ja.language = "ja";
  sc.language = "zh-Hans";
  auto a = textTest::system().render(textTest::system().layout("直", ja, {60, 60}));
  auto b = textTest::system().render(textTest::system().layout("直", sc, {60, 60}));
  // Checks the drawn pixels as well as the name, so a face reported correctly but drawn from the
  // wrong member of the collection would show.
  EXPECT_NE(a.pixels, b.pixels);
}

TEST(TextFaces, BoldAndItalicPickTheirFaces) {
  TextStyle style;
  style.bold = true;
  // One Latin and one CJK character in a single layout: glyph 0 and glyph 1 must each come from
  // the bold file of their own script.
  auto l = textTest::system().layout("A直", style, {200, 50});
  ASSERT_EQ(l.glyphs.size(), 2u);
  EXPECT_TRUE(textTest::system().faceName(l.glyphs[0].face).ends_with("NotoSans-Bold.ttf"));
  EXPECT_TRUE(textTest::system().faceName(l.glyphs[1].face).ends_with("NotoSansCJK-Bold.ttc"));
  // Bold is cleared so that the second layout tests italic alone.
  style.bold = false;
  style.italic = true;
  l = textTest::system().layout("A直", style, {200, 50});
  EXPECT_TRUE(textTest::system().faceName(l.glyphs[0].face).ends_with("NotoSans-Italic.ttf"));
  // A real italic face must not be slanted a second time.
  EXPECT_FALSE(l.glyphs[0].synthItalic);
  EXPECT_TRUE(l.glyphs[1].synthItalic) << "CJK has no italic face: slanted when drawn";
}

}  // namespace
