// TextInput: a one-line text field. A click gives it the keyboard focus; typed text is inserted
// at the caret; Backspace, Delete, Left, Right, Home and End edit and move (with Shift held they
// select); Ctrl+A selects everything, Ctrl+C and Ctrl+X copy and cut the selection, Ctrl+V,
// Shift+Insert and the Paste key paste from the clipboard; typing or pasting replaces the
// selection. Return, Keypad Enter, Escape or the back key ends the edit, as does a press anywhere
// else.
//
// Scene type "TextInput". Fields: "text", "characterLimit" (characters, 0 = none),
// "interactable", "textLabel" (the node of the label that shows the text; without one, the
// first label below the field outside the placeholder; it is switched to plain text),
// "placeholder" (a node shown while the text is empty; optional), "caretMark" and
// "selectionMark" (optional children of the text label's node: the caret bar, blinking while the
// field has the focus, and the highlight stretched over the selected characters). A text longer
// than its label slides sideways to keep the caret shown; put a RectMask on the label's parent
// to cut what runs outside. "onValueChanged" and "onEndEdit"
// (bindings; the argument is the text). Bindable methods: "SetText" (text), "Clear", "Focus",
// "SetInteractable" (bool), "Paste" (for a paste button: inserts the clipboard at the caret).
//
// Typed and pasted text is checked: invalid UTF-8 and control characters are dropped, and the
// limit counts characters (code points), never cutting one in half.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/inspect.h"
#include "engine/core/types.h"
#include "engine/ui/event_system.h"

namespace engine {

class TextInput : public Component,
                  public PointerClickHandler,
                  public KeyboardHandler,
                  public Inspectable {
 public:
  std::string text;
  int characterLimit = 0;
  bool interactable = true;
  Ref<Node> textLabel;
  Ref<Node> placeholder;
  Ref<Node> caretMark;
  Ref<Node> selectionMark;
  Event onValueChanged;
  Event onEndEdit;

  // Replaces the text (checked and cut to the limit like typed text); calls onValueChanged
  // when it changed. The caret moves to the end.
  void SetText(std::string value);
  void Clear() { SetText({}); }
  // Takes the keyboard focus (when interactable and active).
  void Focus();
  void SetInteractable(bool value);
  // Inserts the clipboard's text at the caret, over the selection.
  void Paste();

  bool isFocused() const { return focused_; }
  // Caret position in characters from the start.
  int caret() const { return caret_; }
  // The selected characters, [begin, end); empty when begin == end.
  int selectionBegin() const { return std::min(anchor_, caret_); }
  int selectionEnd() const { return std::max(anchor_, caret_); }
  int length() const;

  void onPointerClick(PointerEventData& e) override;
  void onFocusGained() override;
  void onFocusLost() override;
  void onKeyDown(const std::string& key, KeyModifiers held) override;
  void onTextInput(const std::string& typed) override;
  void inspect(nlohmann::json& out) const override;

 protected:
  void start() override { refresh(); }
  void update(float dt) override;

 private:
  bool editCommand(const std::string& key);
  bool moveCommand(const std::string& key, bool extend);
  void insert(const std::string& typed);
  std::string selectedText() const;
  void changed(const std::string& before);
  void refresh();
  void placeMarks();
  void scrollTo(Node& label, const float* caretX);

  bool focused_ = false;
  int caret_ = 0;
  int anchor_ = 0;  // the other end of the selection; == caret_ when nothing is selected
  float blink_ = 0;
  float scroll_ = 0;           // the label's shift left of its place, to keep the caret shown
  std::optional<float> home_;  // the label's own x
  std::string shown_;
  bool shownOnce_ = false;
};

}  // namespace engine
