/*
 * Edits a one-line UTF-8 string by whole characters: an edit splits the text into a list of
 * characters, changes the list and joins it again. Keys come in through onKeyDown, which tries
 * editCommand and then moveCommand; typed and pasted text goes through insert. These share caret_
 * and anchor_, character indexes whose lower and higher values bound the selection. An edit of the
 * text ends in changed, which updates the label and marks before listeners are told. Only the
 * focus callbacks change focused_, and the caret is shown only while it is set.
 */
#include "engine/ui/text_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/render_bridge.h"

namespace engine {
namespace {

using Chars = std::vector<std::string>;

// Refuses the control ranges below 0x20, 0x7F and 0x80 to 0x9F. A pasted tab or line break is
// dropped by this, which keeps the field to one line.
bool printable(uint32_t cp) { return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0); }

// Splits UTF-8 into characters, dropping malformed sequences (overlong forms, surrogates,
// stray continuation bytes, code points past U+10FFFF) and control characters.
Chars splitChars(const std::string& s) {
  Chars out;
  size_t i = 0, n = s.size();
  auto cont = [&](size_t k) { return k < n && (static_cast<uint8_t>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    size_t len = 0;
    uint32_t cp = 0, min = 0;
    // Lead bytes C0, C1 and F5 upwards match no branch and leave len at 0. min is the smallest
    // code point that needs the length, so a longer spelling of a smaller one fails below. For E2
    // 82 AC, cp goes 0x02, 0x82, 0x20AC, which is above 0x800 and is kept.
    if (b < 0x80)
      len = 1, cp = b;
    else if (b >= 0xC2 && b <= 0xDF)
      len = 2, cp = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
      len = 3, cp = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
      len = 4, cp = b & 0x07, min = 0x10000;
    bool ok = len > 0;
    for (size_t k = 1; ok && k < len; ++k) {
      ok = cont(i + k);
      if (ok) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    }
    ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    // Skips one byte, not the length the lead byte claimed, so a good character after a broken one
    // survives: E2 41 loses E2 and keeps "A".
    if (!ok) {
      ++i;
      continue;
    }
    if (printable(cp)) out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string join(const Chars& chars) {
  std::string out;
  for (const auto& c : chars) out += c;
  return out;
}

}  // namespace

int TextInput::length() const { return static_cast<int>(splitChars(text).size()); }

// Does not look at interactable, so code can fill a field that the user cannot edit.
void TextInput::SetText(std::string value) {
  std::string before = text;
  Chars chars = splitChars(value);
  if (characterLimit > 0 && static_cast<int>(chars.size()) > characterLimit)
    chars.resize(characterLimit);
  text = join(chars);
  caret_ = anchor_ = static_cast<int>(chars.size());
  changed(before);
}

// Only asks for the focus; focused_ changes when onFocusGained is called.
void TextInput::Focus() {
  if (!interactable || !isActiveAndEnabled()) return;
  if (auto* events = engine().service<EventSystem>()) events->setFocus(this);
}

// The flag is stored before the focus is dropped, so whatever runs because of the drop already
// sees the new value.
void TextInput::SetInteractable(bool value) {
  interactable = value;
  if (!value && focused_)
    if (auto* events = engine().service<EventSystem>()) events->setFocus(nullptr);
}

// Needs no focus. Losing the focus leaves caret_ and anchor_ alone, so a paste button still
// inserts where the edit stopped.
void TextInput::Paste() {
  if (!interactable) return;
  if (const Clipboard* clipboard = engine().service<Clipboard>()) insert(clipboard->text());
}

void TextInput::onPointerClick(PointerEventData& e) {
  if (e.isPrimary()) Focus();
}

void TextInput::onFocusGained() {
  focused_ = true;
  caret_ = anchor_ = length();
  blink_ = 0;
  refresh();
}

// The guard makes a repeated call do nothing, so onEndEdit fires once for each time the focus was
// gained. The refresh hides the marks and slides the label back to its start.
void TextInput::onFocusLost() {
  if (!focused_) return;
  focused_ = false;
  refresh();
  onEndEdit.invoke(text);
}

void TextInput::update(float dt) {
  // The caret blinks at one change a half second, and shows at once after every edit.
  if (!focused_) return;
  blink_ += dt;
  if (Node* mark = caretMark.get()) mark->setActive(std::fmod(blink_, 1.0f) < 0.5f);
}

void TextInput::onKeyDown(const std::string& key, KeyModifiers held) {
  if (!focused_) return;
  if (key == "Return" || key == "Keypad Enter" || key == "Enter" || key == "Escape" || key == "AC Back") {
    // If the EventSystem holds this field as its focus, the focus is given up there; otherwise the
    // edit is ended directly, so that onEndEdit still runs.
    if (auto* events = engine().service<EventSystem>(); events && events->focus() == this)
      events->setFocus(nullptr);
    else
      onFocusLost();
    return;
  }
  // Key combinations are folded into one command name for editCommand, while moveCommand gets the
  // plain key with Shift as its extend flag.
  std::string command = key;
  if (held.ctrl && (key == "A" || key == "C" || key == "X" || key == "V")) command = "Ctrl+" + key;
  if (held.shift && key == "Insert") command = "Paste";
  // A caret move does not pass through changed, so the marks are refreshed here.
  if (editCommand(command) || moveCommand(key, held.shift)) {
    blink_ = 0;
    refresh();
  }
}

// Commands that change the text or the clipboard; false for any other key.
bool TextInput::editCommand(const std::string& key) {
  Clipboard* clipboard = engine().service<Clipboard>();
  if (key == "Ctrl+A") {
    anchor_ = 0;
    caret_ = length();
    return true;
  }
  // Copying works in a field that is not interactable; there Ctrl+X only copies. With nothing
  // selected the clipboard keeps its content and insert returns early.
  if (key == "Ctrl+C" || key == "Ctrl+X") {
    if (clipboard && selectionBegin() != selectionEnd()) clipboard->setText(selectedText());
    if (key == "Ctrl+X" && interactable) insert({});
    return true;
  }
  if (key == "Ctrl+V" || key == "Paste") {
    Paste();
    return true;
  }
  if (key != "Backspace" && key != "Delete") return false;
  if (selectionBegin() != selectionEnd()) {
    insert({});
    return true;
  }
  Chars chars = splitChars(text);
  int n = static_cast<int>(chars.size());
  // text is a public field and may have been replaced without moving the caret, so the index is
  // clamped before it is used to erase.
  caret_ = std::clamp(caret_, 0, n);
  std::string before = text;
  // With the caret at 3, Backspace erases index 2 and leaves the caret at 2, while Delete erases
  // index 3 and leaves it at 3.
  if (key == "Backspace" && caret_ > 0) chars.erase(chars.begin() + --caret_);
  else if (key == "Delete" && caret_ < n) chars.erase(chars.begin() + caret_);
  anchor_ = caret_;
  text = join(chars);
  changed(before);
  return true;
}

// Caret moves; with `extend` the selection's other end stays where it was.
bool TextInput::moveCommand(const std::string& key, bool extend) {
  int n = length();
  int from = std::clamp(caret_, 0, n);
  // Without Shift, Left and Right collapse a selection to its edge instead of stepping. With
  // anchor 2 and caret 5, Left gives 2 and Right gives 5; Shift+Left gives 4 and keeps the anchor
  // at 2.
  bool selected = selectionBegin() != selectionEnd();
  if (key == "Left")
    caret_ = selected && !extend ? selectionBegin() : std::max(0, from - 1);
  else if (key == "Right")
    caret_ = selected && !extend ? selectionEnd() : std::min(n, from + 1);
  else if (key == "Home")
    caret_ = 0;
  else if (key == "End")
    caret_ = n;
  else
    return false;
  if (!extend) anchor_ = caret_;
  return true;
}

void TextInput::onTextInput(const std::string& typed) {
  if (focused_ && interactable) insert(typed);
}

// Replaces the selection (or nothing, at the caret) with `typed`.
void TextInput::insert(const std::string& typed) {
  Chars chars = splitChars(text);
  int n = static_cast<int>(chars.size());
  int begin = std::clamp(selectionBegin(), 0, n), end = std::clamp(selectionEnd(), 0, n);
  Chars add = splitChars(typed);
  if (characterLimit > 0) {
    // The selected characters are about to go, so their places count as free: limit 10, length 8
    // and 3 selected leave room for 5. Surplus characters are cut from the end of the addition.
    int room = std::max(0, characterLimit - (n - (end - begin)));
    if (static_cast<int>(add.size()) > room) add.resize(room);
  }
  // An empty addition over a selection goes on, since that is how cutting and deleting a selection
  // work.
  if (add.empty() && begin == end) return;
  std::string before = text;
  chars.erase(chars.begin() + begin, chars.begin() + end);
  chars.insert(chars.begin() + begin, add.begin(), add.end());
  // Set before changed runs, because its refresh places the marks from these indexes.
  caret_ = anchor_ = begin + static_cast<int>(add.size());
  text = join(chars);
  blink_ = 0;
  changed(before);
}

std::string TextInput::selectedText() const {
  Chars chars = splitChars(text);
  int n = static_cast<int>(chars.size());
  int begin = std::clamp(selectionBegin(), 0, n), end = std::clamp(selectionEnd(), 0, n);
  return join(Chars(chars.begin() + begin, chars.begin() + end));
}

void TextInput::changed(const std::string& before) {
  refresh();
  if (text != before) onValueChanged.invoke(text);
}

void TextInput::refresh() {
  if (Node* p = placeholder.get()) p->setActive(text.empty());
  Node* label = textLabel.get();
  if (!label && hasNode()) label = ui_bridge::findLabel(node(), placeholder.get());
  // shown_ is stored only when the label took the text, so a failed attempt is repeated at the
  // next refresh. shownOnce_ tells an empty text already shown from none shown yet, as shown_
  // starts empty.
  if (label && !(shownOnce_ && shown_ == text) && ui_bridge::setLabelText(*label, text)) {
    shown_ = text;
    shownOnce_ = true;
  }
  placeMarks();
}

// The caret bar and the selection highlight follow the text as the label lays it out.
void TextInput::placeMarks() {
  Node* label = textLabel.get();
  if (!label && hasNode()) label = ui_bridge::findLabel(node(), placeholder.get());
  Node* bar = caretMark.get();
  Node* band = selectionMark.get();
  bool selected = focused_ && selectionBegin() != selectionEnd();
  float x = 0, x0 = 0, x1 = 0;
  bool placed = focused_ && label && ui_bridge::labelCaretX(*label, text, caret_, x);
  // Without a placed caret the null pointer sends the label home. The marks are children of the
  // label's node, so their own x needs no scroll added.
  if (label) scrollTo(*label, placed ? &x : nullptr);
  if (bar) {
    bar->setActive(placed);
    if (placed) bar->position.x = x;
  }
  if (band) {
    selected = selected && label && ui_bridge::labelCaretX(*label, text, selectionBegin(), x0) &&
               ui_bridge::labelCaretX(*label, text, selectionEnd(), x1);
    band->setActive(selected);
    if (selected) {
      // The band is set at the middle of the selection: edges 10 and 34 give position 22 and width
      // 24.
      band->position.x = (x0 + x1) / 2;
      band->size.x = x1 - x0;
    }
  }
}

// A text longer than its label slides sideways so the caret stays in view (a mask on the
// label's parent cuts what runs outside); it rests at its start without the focus.
void TextInput::scrollTo(Node& label, const float* caretX) {
  // Remembered once, before the first shift is added; later calls start from this x, so shifts do
  // not add up.
  if (!home_) home_ = label.position.x;
  float half = label.size.x / 2;
  float end = 0;
  if (!caretX || !ui_bridge::labelCaretX(label, text, length(), end)) {
    scroll_ = 0;
  } else {
    float shown = *caretX + scroll_;
    // With half 100 and the caret and text end at 130, scroll_ becomes -30. If deleting then
    // brings both to 110, the gap rule below pulls it to -10.
    if (shown > half) scroll_ -= shown - half;
    if (shown < -half) scroll_ += -half - shown;
    // No gap after the end of a text that was scrolled, none before its start.
    if (end + scroll_ < half) scroll_ = half - end;
    // A text shorter than the label would get a positive shift from the gap rule; this holds it at
    // 0.
    scroll_ = std::min(scroll_, 0.0f);
  }
  label.position.x = *home_ + scroll_;
}

void TextInput::inspect(nlohmann::json& out) const {
  out["text"] = text;
  out["focused"] = focused_;
  out["caret"] = caret_;
  out["selection"] = {selectionBegin(), selectionEnd()};
}

WARDROBE_COMPONENT(TextInput, "TextInput") {
  t.field("text", &TextInput::text);
  t.field("characterLimit", &TextInput::characterLimit);
  t.field("interactable", &TextInput::interactable);
  t.field("textLabel", &TextInput::textLabel);
  t.field("placeholder", &TextInput::placeholder);
  t.field("caretMark", &TextInput::caretMark);
  t.field("selectionMark", &TextInput::selectionMark);
  t.field("onValueChanged", &TextInput::onValueChanged);
  t.field("onEndEdit", &TextInput::onEndEdit);
  t.method("SetText", &TextInput::SetText);
  t.method("Clear", &TextInput::Clear);
  t.method("Focus", &TextInput::Focus);
  t.method("SetInteractable", &TextInput::SetInteractable);
  t.method("Paste", &TextInput::Paste);
}

}  // namespace engine
