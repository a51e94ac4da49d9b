// Text fields: focus by click, typing, editing keys, the character limit, checked input, and
// the value-changed and end-edit bindings.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "ui_fixture.h"

using namespace engine;
using ui_test::Counter;
using ui_test::journal;
using ui_test::UiTest;

namespace {

using Journal = std::vector<std::string>;

// The string in `fields` is pasted raw behind the closing bracket of `onEndEdit`, so it has to
// begin with a comma, as in `, "characterLimit": 8`. The two bindings write to the journal: each
// reported text change as `c.Say(text)` and each finished edit as `c.Take(9)`. Field surrounds the
// origin, 30 units up and down, while Elsewhere lies around y -300 and gives the tests something
// else to press.
std::string fieldScene(const std::string& fields = "") {
  return R"({"nodes": [{"name": "Counter", "components": [{"type": "TestCounter"}]},
    {"name": "Field", "size": [300, 60], "components": [{"type": "RaycastBlocker"}, {"type": "TextInput",
      "placeholder": "Field/Hint",
      "onValueChanged": [{"target": "Counter", "method": "Say"}],
      "onEndEdit": [{"target": "Counter", "method": "Take", "arg": 9}])" +
         fields + R"(}],
      "children": [{"name": "Hint", "size": [10, 10]}]},
    {"name": "Elsewhere", "position": [0, -300], "size": [100, 100], "components": [{"type": "RaycastBlocker"}]}]})";
}

class UiTextInputTest : public UiTest {
 protected:
  // The whole string arrives as one piece of input in one frame, so typing "ab" is reported as one
  // change and not as two.
  void type(const std::string& text) {
    frame([&](Input& in) { in.text(text); });
  }
  // Down and up fall in the same frame, so the field has to act on the key going down and can't
  // rely on seeing it held at the end of the frame.
  void press(const std::string& key) {
    frame([&](Input& in) {
      in.keyDown(key);
      in.keyUp(key);
    });
  }
  // Looks the field up by name on every call, which works only while its node is active. A test
  // that hides the node has to keep its own pointer.
  TextInput* field() { return get<TextInput>("Field"); }
};

TEST_F(UiTextInputTest, AClickFocusesAndTypingGoesToTheCaret) {
  load(fieldScene());
  // Typed before the first tap, so no field takes it. The journal at the end of the test must hold
  // no entry for it either.
  type("lost");
  EXPECT_EQ(field()->text, "") << "no focus yet";
  tap({0, 0});
  EXPECT_TRUE(field()->isFocused());
  EXPECT_EQ(events->focus(), field());
  EXPECT_TRUE(events->textInputWanted());
  type("ab");
  type("日本");
  EXPECT_EQ(field()->text, "ab日本");
  // The caret counts characters: two letters and two Japanese characters make 4, although the
  // string is 8 bytes long.
  EXPECT_EQ(field()->caret(), 4);
  EXPECT_FALSE(node("Field/Hint")->activeSelf()) << "placeholder hidden while there is text";
  EXPECT_EQ(journal(), (Journal{"c.Say(ab)", "c.Say(ab日本)"}));
}

// The steps build on each other, so their order matters. From "aé日c" with the caret at 4,
// Backspace removes "c", Left moves the caret between "é" and "日", and the next Backspace must
// take both bytes of "é" to leave "a日" with the caret at 1.
TEST_F(UiTextInputTest, EditingKeysWorkOnCharactersNotBytes) {
  load(fieldScene());
  tap({0, 0});
  type("aé日c");
  struct Step {
    const char* key;
    const char* text;  // nullptr: type the key as text instead
    std::string expect;
    int caret;
  };
  // The table also covers the ends of the text: Left at 0, Right and Delete behind the last
  // character, and Backspace on an empty field must change neither text nor caret.
  const Step steps[] = {
      {"Backspace", nullptr, "aé日", 3}, {"Left", nullptr, "aé日", 2},
      {"Backspace", nullptr, "a日", 1},  {nullptr, "X", "aX日", 2},
      {"Home", nullptr, "aX日", 0},      {"Delete", nullptr, "X日", 0},
      {"Left", nullptr, "X日", 0},       {"End", nullptr, "X日", 2},
      {"Right", nullptr, "X日", 2},      {"Delete", nullptr, "X日", 2},
      {"Backspace", nullptr, "X", 1},    {"Backspace", nullptr, "", 0},
      {"Backspace", nullptr, "", 0},
  };
  for (const Step& s : steps) {
    if (s.key)
      press(s.key);
    else
      type(s.text);
    EXPECT_EQ(field()->text, s.expect) << (s.key ? s.key : s.text);
    EXPECT_EQ(field()->caret(), s.caret) << (s.key ? s.key : s.text);
  }
  EXPECT_TRUE(node("Field/Hint")->activeSelf()) << "placeholder back when empty";
}

// A stored clipboard, as headless runs have.
class HeldClipboard : public Clipboard {
 public:
  std::string text() const override { return held; }
  void setText(const std::string& t) override { held = t; }
  std::string held;
};

TEST_F(UiTextInputTest, ShiftSelectsAndTheClipboardCopiesCutsAndPastesOverTheSelection) {
  HeldClipboard clipboard;
  eng->provide<Clipboard>(&clipboard);
  load(fieldScene(R"(, "characterLimit": 8)"));
  tap({0, 0});
  type("ab日本");
  struct Step {
    std::vector<std::string> keys;  // held down together, in order
    std::string text;
    int begin, end;  // the selection; the caret is at `end` unless noted by `caret`
    int caret;
    std::string clipboard;
  };
  // The steps share one field, one selection and one clipboard. Shift moves only the caret and
  // leaves the other end in place, so two steps left from 4 select 2 to 4 with the caret at 2. The
  // text has four characters and the limit is 8, so a second copy just fills the field and the
  // third paste adds nothing.
  const Step steps[] = {
      {{"Left Shift", "Left"}, "ab日本", 3, 4, 3, ""},
      {{"Left Shift", "Left"}, "ab日本", 2, 4, 2, ""},
      {{"Left Ctrl", "C"}, "ab日本", 2, 4, 2, "日本"},
      {{"Right"}, "ab日本", 4, 4, 4, "日本"},  // a plain move ends the selection at its edge
      {{"Left Shift", "Home"}, "ab日本", 0, 4, 0, "日本"},
      {{"Left Ctrl", "X"}, "", 0, 0, 0, "ab日本"},
      {{"Left Ctrl", "V"}, "ab日本", 4, 4, 4, "ab日本"},
      {{"Left Shift", "Insert"}, "ab日本ab日本", 8, 8, 8, "ab日本"},
      {{"Paste"}, "ab日本ab日本", 8, 8, 8, "ab日本"},  // full: nothing fits
      {{"Left Ctrl", "A"}, "ab日本ab日本", 0, 8, 8, "ab日本"},
      {{"Backspace"}, "", 0, 0, 0, "ab日本"},
  };
  for (const Step& st : steps) {
    frame([&](Input& in) {
      // The modifier goes down first so that it is already held when the second key arrives.
      for (const auto& k : st.keys) in.keyDown(k);
      // Released in reverse, so the modifier is the last key to come up.
      for (auto k = st.keys.rbegin(); k != st.keys.rend(); ++k) in.keyUp(*k);
    });
    std::string name = st.keys.back();
    EXPECT_EQ(field()->text, st.text) << name;
    EXPECT_EQ(field()->selectionBegin(), st.begin) << name;
    EXPECT_EQ(field()->selectionEnd(), st.end) << name;
    EXPECT_EQ(field()->caret(), st.caret) << name;
    EXPECT_EQ(clipboard.held, st.clipboard) << name;
  }
  // Typing replaces a selection; a paste button pastes with the field unfocused.
  type("xyz");
  // Selects the "z" just typed, so that "Q" takes its place and "xyz" becomes "xyQ".
  frame([&](Input& in) {
    in.keyDown("Left Shift");
    in.keyDown("Left");
    in.keyUp("Left");
    in.keyUp("Left Shift");
  });
  type("Q");
  EXPECT_EQ(field()->text, "xyQ");
  tap({0, -300});
  // The tap above took the focus away, yet the paste must still land behind "Q". Without the tab
  // and the line break three characters remain, and 3 + 3 fits the limit of 8.
  clipboard.held = "\t12\n3";
  field()->Paste();
  EXPECT_EQ(field()->text, "xyQ123") << "control characters are dropped from a paste too";
  // The clipboard is a local of this test while the engine comes from the fixture and outlives it,
  // so the pointer is withdrawn before the object goes away.
  eng->provide<Clipboard>(nullptr);
}

TEST_F(UiTextInputTest, TheLimitCountsCharactersAndTypedTextIsChecked) {
  load(fieldScene(R"(, "characterLimit": 4)"));
  tap({0, 0});
  type("ab\x01\n\x7f");  // control characters dropped
  type("\xC3");          // a lone lead byte
  type("\xE6\x97");      // a truncated sequence
  type("\xC0\xAF");      // an overlong form
  type("\xED\xA0\x80");  // a surrogate
  EXPECT_EQ(field()->text, "ab");
  // "ab" has used two of the four places, so only the first two of these three characters fit.
  type("日本語");
  EXPECT_EQ(field()->text, "ab日本") << "cut at 4 characters, never inside one";
  journal().clear();
  type("x");
  EXPECT_TRUE(journal().empty()) << "nothing changed, nothing reported";

  // Setting the text from code obeys the same limit as typing: seven digits are cut to four and
  // the caret ends up behind the last one.
  field()->SetText("0123456");
  EXPECT_EQ(field()->text, "0123");
  EXPECT_EQ(field()->caret(), 4);
}

// Valid UTF-8 without control characters, as the field promises to keep.
bool cleanUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    // Gives the sequence length by lead byte. Continuation bytes can't start a character, 0xC0 and
    // 0xC1 could only begin overlong forms, and 0xF5 upwards would pass the last code point, so
    // they all get 0.
    int len = b < 0x80                 ? 1
              : b >= 0xC2 && b <= 0xDF ? 2
              : b >= 0xE0 && b <= 0xEF ? 3
              : b >= 0xF0 && b <= 0xF4 ? 4
                                       : 0;
    // Catches a sequence cut off by the end of the string, and keeps the loop below from reading
    // past it.
    if (!len || i + len > s.size()) return false;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    uint32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      unsigned char c = s[i + k];
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    // The smallest code point each length may encode, indexed by length. The bytes E0 80 AF decode
    // to 0x2F, which is below 0x800, so they are refused as overlong.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < 0x20 ||
        cp == 0x7F)
      return false;
    i += len;
  }
  return true;
}

TEST_F(UiTextInputTest, RandomBytesNeverLeaveBrokenTextOrPassTheLimit) {
  load(fieldScene(R"(, "characterLimit": 12)"));
  tap({0, 0});
  // A fixed seed gives the same rounds on every run, so a failing round number can be reproduced.
  uint32_t seed = 12345;
  // A linear congruential generator that relies on unsigned wrap-around. It hands out bits 16 to
  // 23 because the lowest bits of such a generator repeat after very short periods.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
  const char* keys[] = {"Backspace", "Delete", "Left", "Right", "Home", "End"};
  int longest = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // Zero to five bytes of any value, so most strings are not valid UTF-8. They are drawn even in
    // a round that then presses a key.
    for (int n = next() % 6; n > 0; --n) bytes += static_cast<char>(next());
    if (next() % 3 == 0)
      press(keys[next() % 6]);
    else
      type(bytes);
    ASSERT_TRUE(cleanUtf8(field()->text)) << "round " << round;
    ASSERT_LE(field()->length(), 12);
    ASSERT_GE(field()->caret(), 0);
    ASSERT_LE(field()->caret(), field()->length());
    longest = std::max(longest, field()->length());
  }
  // Without this check the test could pass with text that never came near the limit.
  EXPECT_EQ(longest, 12) << "the run reached the limit";
}

TEST_F(UiTextInputTest, ReturnOrAPressElsewhereEndsTheEdit) {
  load(fieldScene());
  tap({0, 0});
  type("42");
  // Typing "42" was itself reported, so the journal is emptied to leave only what ends the edit.
  journal().clear();
  press("Return");
  EXPECT_FALSE(field()->isFocused());
  EXPECT_EQ(events->focus(), nullptr);
  EXPECT_EQ(journal(), (Journal{"c.Take(9)"}));
  type("x");
  EXPECT_EQ(field()->text, "42");

  tap({0, 0});
  tap({0, 10});
  EXPECT_TRUE(field()->isFocused()) << "a press on the field itself keeps the focus";
  journal().clear();
  tap({0, -300});
  EXPECT_FALSE(field()->isFocused());
  EXPECT_EQ(journal(), (Journal{"c.Take(9)"}));
}

TEST_F(UiTextInputTest, AHiddenOrDisabledFieldLosesTheFocus) {
  load(fieldScene());
  TextInput* input = field();  // found by name only while active
  tap({0, 0});
  input->node().setActive(false);
  // The loss of focus is checked after a frame has run. With SetInteractable(false) further down
  // it must be gone as soon as the call returns.
  frame();
  EXPECT_FALSE(input->isFocused());
  EXPECT_EQ(events->focus(), nullptr);
  input->node().setActive(true);
  input->interactable = false;
  tap({0, 0});
  EXPECT_FALSE(input->isFocused()) << "not interactable";
  input->SetInteractable(true);
  input->Focus();
  EXPECT_TRUE(input->isFocused());
  input->SetInteractable(false);
  EXPECT_FALSE(input->isFocused());
}

TEST_F(UiTextInputTest, SetTextReportsAChangeAndTheDumpShowsTheText) {
  load(fieldScene(R"(, "text": "seed")"));
  EXPECT_FALSE(node("Field/Hint")->activeSelf());
  field()->Clear();
  // Exactly one entry: clearing reports the empty text, while the text loaded with the scene was
  // not reported as a change.
  EXPECT_EQ(journal(), (Journal{"c.Say()"}));
  nlohmann::json out;
  field()->SetText("ok");
  field()->inspect(out);
  EXPECT_EQ(out["text"], "ok");
}

}  // namespace
