#include "engine/ui/text_input.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/render_bridge.h"

namespace engine {
namespace {

using Chars = std::vector<std::string>;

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

void TextInput::SetText(std::string value) {
  std::string before = text;
  Chars chars = splitChars(value);
  if (characterLimit > 0 && static_cast<int>(chars.size()) > characterLimit)
    chars.resize(characterLimit);
  text = join(chars);
  caret_ = static_cast<int>(chars.size());
  changed(before);
}

void TextInput::Focus() {
  if (!interactable || !isActiveAndEnabled()) return;
  if (auto* events = engine().service<EventSystem>()) events->setFocus(this);
}

void TextInput::SetInteractable(bool value) {
  interactable = value;
  if (!value && focused_)
    if (auto* events = engine().service<EventSystem>()) events->setFocus(nullptr);
}

void TextInput::onPointerClick(PointerEventData& e) {
  if (e.isPrimary()) Focus();
}

void TextInput::onFocusGained() {
  focused_ = true;
  caret_ = length();
  refresh();
}

void TextInput::onFocusLost() {
  if (!focused_) return;
  focused_ = false;
  refresh();
  onEndEdit.invoke(text);
}

void TextInput::onKeyDown(const std::string& key) {
  if (!focused_) return;
  if (key == "Return" || key == "Keypad Enter" || key == "Enter" || key == "Escape") {
    if (auto* events = engine().service<EventSystem>(); events && events->focus() == this)
      events->setFocus(nullptr);
    else
      onFocusLost();
    return;
  }
  Chars chars = splitChars(text);
  int n = static_cast<int>(chars.size());
  caret_ = std::clamp(caret_, 0, n);
  std::string before = text;
  if (key == "Backspace" && caret_ > 0)
    chars.erase(chars.begin() + --caret_);
  else if (key == "Delete" && caret_ < n)
    chars.erase(chars.begin() + caret_);
  else if (key == "Left")
    caret_ = std::max(0, caret_ - 1);
  else if (key == "Right")
    caret_ = std::min(n, caret_ + 1);
  else if (key == "Home")
    caret_ = 0;
  else if (key == "End")
    caret_ = n;
  else
    return;
  text = join(chars);
  changed(before);
}

void TextInput::onTextInput(const std::string& typed) {
  if (focused_ && interactable) insert(typed);
}

void TextInput::insert(const std::string& typed) {
  Chars chars = splitChars(text);
  Chars add = splitChars(typed);
  caret_ = std::clamp(caret_, 0, static_cast<int>(chars.size()));
  if (characterLimit > 0) {
    int room = std::max(0, characterLimit - static_cast<int>(chars.size()));
    if (static_cast<int>(add.size()) > room) add.resize(room);
  }
  if (add.empty()) return;
  std::string before = text;
  chars.insert(chars.begin() + caret_, add.begin(), add.end());
  caret_ += static_cast<int>(add.size());
  text = join(chars);
  changed(before);
}

void TextInput::changed(const std::string& before) {
  refresh();
  if (text != before) onValueChanged.invoke(text);
}

void TextInput::refresh() {
  if (Node* p = placeholder.get()) p->setActive(text.empty());
  Node* label = textLabel.get();
  if (!label && hasNode()) label = ui_bridge::findLabel(node(), placeholder.get());
  if (!label || (shownOnce_ && shown_ == text)) return;
  if (ui_bridge::setLabelText(*label, text)) {
    shown_ = text;
    shownOnce_ = true;
  }
}

void TextInput::inspect(nlohmann::json& out) const {
  out["text"] = text;
  out["focused"] = focused_;
}

WARDROBE_COMPONENT(TextInput, "TextInput") {
  t.field("text", &TextInput::text);
  t.field("characterLimit", &TextInput::characterLimit);
  t.field("interactable", &TextInput::interactable);
  t.field("textLabel", &TextInput::textLabel);
  t.field("placeholder", &TextInput::placeholder);
  t.field("onValueChanged", &TextInput::onValueChanged);
  t.field("onEndEdit", &TextInput::onEndEdit);
  t.method("SetText", &TextInput::SetText);
  t.method("Clear", &TextInput::Clear);
  t.method("Focus", &TextInput::Focus);
  t.method("SetInteractable", &TextInput::SetInteractable);
}

}  // namespace engine
