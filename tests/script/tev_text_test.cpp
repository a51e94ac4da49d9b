/*
 * Checks how the story text window wraps, types, scrolls and annotates its text. Each test hands a
 * string to SetText, which splits it into m_text and fills m_rubyData at once; Frame then advances
 * the typing clock, and the tests compare what the rows show. Break positions are not hard-coded:
 * the helpers measure with the window's own labels, so the expectations follow the font. OnClick
 * either hurries the typing, scrolls a row or reports that the text is finished, depending on how
 * far typing has got.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/script/script_fixture.h"


// The window of the story layer prefab: three rows, left-aligned labels laid out unbroken.
class TextTest : public ScriptTest {
 protected:
  void SetUp() override {
    // The base fixture and Start() must run first, since the window's labels are read right after.
    // Both pointers are borrowed from the window, which keeps ownership.
    ScriptTest::SetUp();
    Start();
    main = window->m_mainText[0].get();
    ruby = window->m_rubyText[0].get();
  }
  // Left edge of character k of `line` in the main row.
  float L(const std::string& line, int k) { return main->measureLine(line).chars.at(k).x + window->m_width / 2; }
  // Label coordinates have their origin at the row's centre, so half the width is added to count
  // from the left edge. A last character ending exactly on the right edge does not cross. The line
  // must not be empty, because its last character is read.
  bool Crosses(const std::string& line) {
    auto measure = main->measureLine(line);
    const auto& c = measure.chars.back();
    return c.x + window->m_width / 2 + c.advance > window->m_width;
  }
  // A prefix that fits the row and after which `mark` would cross the right edge: wide
  // characters first, then narrow ones to close the gap.
  std::string FitBefore(const std::string& mark) {
    std::string prefix;
    // The second condition keeps the prefix itself inside the row. If the mark still fits when
    // neither filler does, the result is empty, and callers can detect that no such prefix was
    // found.
    for (const char* fill : {"あ", "i"})
      while (!Crosses(prefix + mark) && !Crosses(prefix + fill)) prefix += fill;
    return Crosses(prefix + mark) ? prefix : std::string();
  }
  // Types everything there is room for.
  void TypeAll() {
    // The click only requests the rest of the text; it takes the following frame to put it into
    // the rows.
    window->OnClick();
    Frame();
  }
  engine::Label* main = nullptr;
  engine::Label* ruby = nullptr;
};

TEST_F(TextTest, ClosingTags) {
  EXPECT_EQ(TevText::GetRichEndString("<color=#E05A4F>"), "</color>");
  EXPECT_EQ(TevText::GetRichEndString("<color=red>"), "</color>");
  EXPECT_EQ(TevText::GetRichEndString("<b>"), "</b>");
  EXPECT_EQ(TevText::GetRichEndString("<size=20>"), "</size>");
}

TEST_F(TextTest, SeveralCharactersPerLongFrameWithTheSurplusCarried) {
  window->SetText("あいうえお");
  // One character takes 0.05 s, so 0.12 s types two and leaves 0.02 s. Adding 0.04 s gives 0.06 s,
  // enough for a third.
  Frame(0.12f);
  EXPECT_EQ(Row(0), "あい");
  EXPECT_NEAR(window->m_timer, 0.02f, 1e-4f);
  Frame(0.04f);
  EXPECT_EQ(Row(0), "あいう");
}

TEST_F(TextTest, TagsAreNeverTypedAsText) {
  window->SetText("<b>ab</b>c");
  Frame(0.06f);
  // The closing tag is supplied while the bold run is still half typed, so the row is well-formed
  // at every step.
  EXPECT_EQ(Row(0), "<b>a</b>");
  Frame(0.05f);
  EXPECT_EQ(Row(0), "<b>ab</b>");
  Frame(0.05f);
  EXPECT_EQ(Row(0), "<b>ab</b>c");
}

TEST_F(TextTest, BreaksBeforeTheCharacterThatCrossesTheEdgeButHangsTheFourMarks) {
  struct Case {
    std::string mark;
    bool hangs;
  } cases[] = {{"。", true}, {"、", true}, {"，", true}, {",", true}, {"い", false}, {"a", false}};
  for (const auto& c : cases) {
    std::string prefix = FitBefore(c.mark);
    ASSERT_FALSE(prefix.empty()) << c.mark;
    // The extra character after the mark shows where the second row begins: after a hanging mark,
    // or after a mark that was itself moved down.
    window->SetText(prefix + c.mark + "う");
    ASSERT_EQ(window->m_text.size(), 2u) << c.mark;
    if (c.hangs) {
      EXPECT_EQ(window->m_text[0], prefix + c.mark);
      EXPECT_EQ(window->m_text[1], "う");
    } else {
      EXPECT_EQ(window->m_text[0], prefix);
      EXPECT_EQ(window->m_text[1], c.mark + "う");
    }
  }
}

TEST_F(TextTest, AWordWrittenWithSpacesMovesWholeToTheNextRow) {
  // The loop stops when one more word would cross, so the word appended next has to move down. Its
  // preceding space stays on the first row, and joining both rows gives back the text unchanged.
  std::string text;
  while (!Crosses(text + "wardrobe")) text += "wardrobe ";
  text += "wardrobe door";
  window->SetText(text);
  ASSERT_EQ(window->m_text.size(), 2u);
  EXPECT_EQ(window->m_text[0] + window->m_text[1], text);
  EXPECT_EQ(window->m_text[0].back(), ' ');
  EXPECT_EQ(window->m_text[1], "wardrobe door");
}

TEST_F(TextTest, AWordWiderThanTheRowStillBreaksWhereItCrosses) {
  // This is the shortest run that crosses, so even on a row of its own it is exactly one letter
  // too long, which leaves a single "w" for the third row.
  std::string word = "w";
  while (!Crosses(word)) word += "w";
  window->SetText("a " + word);
  ASSERT_EQ(window->m_text.size(), 3u);
  EXPECT_EQ(window->m_text[0], "a ");
  EXPECT_EQ(window->m_text[1] + window->m_text[2], word);
  EXPECT_EQ(window->m_text[2], "w");
}

TEST_F(TextTest, ColourTagAcrossABreakIsClosedAndReopened) {
  std::string prefix = FitBefore("あ");
  window->SetText("<color=#E05A4F>" + prefix + "ああ</color>い");
  ASSERT_EQ(window->m_text.size(), 2u);
  EXPECT_EQ(window->m_text[0], "<color=#E05A4F>" + prefix + "</color>");
  EXPECT_EQ(window->m_text[1], "<color=#E05A4F>ああ</color>い");
  TypeAll();
  EXPECT_EQ(Row(0), window->m_text[0]);
  EXPECT_EQ(Row(1), window->m_text[1]);
}

TEST_F(TextTest, ThreeRowsFiveLinesScrollOneRowPerTap) {
  // Five lines in three rows need two scrolls: 1-2-3, then 2-3-4, then 3-4-5. OnClick returns true
  // only for the tap after the last line is typed.
  window->SetText("1\n2\n3\n4\n5");
  TypeAll();
  EXPECT_EQ(Row(0), "1");
  EXPECT_EQ(Row(2), "3");
  EXPECT_FALSE(window->IsEnd());
  Frames(20);  // typing stays paused while the rows are full
  EXPECT_EQ(window->m_drawLine, 3);
  EXPECT_FALSE(window->OnClick());  // scroll
  EXPECT_EQ(Row(0), "2");
  EXPECT_EQ(Row(1), "3");
  EXPECT_EQ(Row(2), "");
  Frames(10);
  EXPECT_EQ(Row(2), "4");
  EXPECT_FALSE(window->OnClick());
  Frames(10);
  EXPECT_EQ(Row(0), "3");
  EXPECT_EQ(Row(2), "5");
  EXPECT_TRUE(window->IsEnd());
  EXPECT_TRUE(window->OnClick());
}

TEST_F(TextTest, TapWhileTypingShowsTheRestOnTheNextFrame) {
  window->SetText("あいうえお\nかきく");
  Frame(0.06f);
  EXPECT_EQ(Row(0), "あ");
  EXPECT_FALSE(window->OnClick());
  // Only about 0.02 s is on the timer here, less than one step, so the remaining text can only
  // come from the tap.
  Frame(0.01f);
  EXPECT_EQ(Row(0), "あいうえお");
  EXPECT_EQ(Row(1), "かきく");
  EXPECT_TRUE(window->IsEnd());
}

TEST_F(TextTest, EmptyTextIsOneLineTypedAtTheFirstStep) {
  window->SetText("");
  EXPECT_EQ(window->m_text.size(), 1u);
  EXPECT_FALSE(window->IsEnd());
  Frame(0.06f);
  EXPECT_TRUE(window->IsEnd());
}

TEST_F(TextTest, RubyIsDrawnWhenItsBaseIsTypedCentredOverIt) {
  window->SetText("<ruby=よみかた>漢字四字</ruby>です");
  ASSERT_EQ(window->m_rubyData.size(), 1u);
  const RubyData& r = window->m_rubyData[0];
  EXPECT_EQ(r.start, 0);
  EXPECT_EQ(r.end, 4);
  // The end index is exclusive, so the left edge of character 4 is also the right edge of the
  // four-character base.
  float B = L("漢字四字です", 4) - L("漢字四字です", 0);
  auto reading = ruby->measureLine("よみかた");
  float R = reading.chars.back().x + reading.chars.back().advance - reading.chars.front().x;
  EXPECT_NEAR(r.startX, B / 2 - R / 2, 0.01f);
  // Slightly more than one step per frame types one character each time. After three frames the
  // base is incomplete and its reading must still be absent.
  for (int i = 0; i < 3; ++i) Frame(0.051f);
  EXPECT_EQ(Row(0), "漢字四");
  EXPECT_EQ(RubyRow(0), "");
  Frame(0.051f);
  EXPECT_EQ(Row(0), "漢字四字");
  // The offset is made of whole spaces, rounded down; a reading wider than its base has a negative
  // startX and gets none.
  int spaces = int(r.startX / window->m_rubySpaceWidth);
  EXPECT_EQ(RubyRow(0), std::string(size_t(std::max(spaces, 0)), ' ') + "よみかた");
}

TEST_F(TextTest, RubyWithoutItsClosingTagCoversTheRestOfTheLine) {
  window->SetText("<ruby=よ>あいう\nえお");
  ASSERT_EQ(window->m_rubyData.size(), 1u);
  EXPECT_EQ(window->m_rubyData[0].end, 3);
  EXPECT_EQ(window->m_text[0], "あいう");
}

TEST_F(TextTest, SeveralRubiesInOneRowArePaddedIntoPlace) {
  window->SetText("<ruby=いち>一</ruby>二三四五六七<ruby=なな>八</ruby>九");
  ASSERT_EQ(window->m_rubyData.size(), 2u);
  TypeAll();
  std::string row = RubyRow(0);
  size_t first = row.find("いち"), second = row.find("なな");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // Each reading starts within one space of where it was placed.
  auto laid = ruby->measureLine(row);
  // Turns a byte offset in the row into a distance from the row's first character, or -1 if no
  // character starts there.
  auto leftOf = [&](size_t byte) {
    for (const auto& c : laid.chars)
      if (c.byteOffset == byte) return c.x - laid.chars.front().x;
    return -1.0f;
  };
  float space = window->m_rubySpaceWidth;
  ASSERT_GT(space, 0);
  EXPECT_NEAR(leftOf(first), std::max(0.0f, window->m_rubyData[0].startX), space);
  EXPECT_NEAR(leftOf(second), window->m_rubyData[1].startX, space);
}

TEST_F(TextTest, RubyOnAContinuedRowWaitsForItsBase) {
  window->SetText("<b>" + FitBefore("字") + "<ruby=よ>字</ruby></b>");
  ASSERT_EQ(window->m_text.size(), 2u);
  ASSERT_EQ(window->m_text[1], "<b>字</b>");
  // Indexes count the characters of the reopened "<b>", hence 3, while the ruby tags have been
  // removed.
  const RubyData& r = window->m_rubyData[0];
  EXPECT_EQ(r.line, 1);
  // The base is the character after the reopened tag.
  EXPECT_EQ(r.start, 3);
  EXPECT_EQ(r.end, 4);
}
