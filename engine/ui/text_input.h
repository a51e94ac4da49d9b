// TextInput: a one-line text field. A click gives it the keyboard focus; typed text is inserted
// at the caret; Backspace, Delete, Left, Right, Home and End edit and move; Return, Keypad Enter
// or Escape ends the edit, as does a press anywhere else.
//
// Scene type "TextInput". Fields: "text", "characterLimit" (characters, 0 = none),
// "interactable", "textLabel" (the node of the label that shows the text; without one, the
// first label below the field outside the placeholder; it is switched to plain text),
// "placeholder" (a node shown while the text is empty; optional), "onValueChanged" and
// "onEndEdit" (bindings; the argument is the text). Bindable methods: "SetText" (text),
// "Clear", "Focus", "SetInteractable" (bool).
//
// Typed text is checked: invalid UTF-8 and control characters are dropped, and the limit counts
// characters (code points), never cutting one in half.
#pragma once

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
  Event onValueChanged;
  Event onEndEdit;

  // Replaces the text (checked and cut to the limit like typed text); calls onValueChanged
  // when it changed. The caret moves to the end.
  void SetText(std::string value);
  void Clear() { SetText({}); }
  // Takes the keyboard focus (when interactable and active).
  void Focus();
  void SetInteractable(bool value);

  bool isFocused() const { return focused_; }
  // Caret position in characters from the start.
  int caret() const { return caret_; }
  int length() const;

  void onPointerClick(PointerEventData& e) override;
  void onFocusGained() override;
  void onFocusLost() override;
  void onKeyDown(const std::string& key) override;
  void onTextInput(const std::string& typed) override;
  void inspect(nlohmann::json& out) const override;

 protected:
  void start() override { refresh(); }

 private:
  void insert(const std::string& typed);
  void changed(const std::string& before);
  void refresh();

  bool focused_ = false;
  int caret_ = 0;
  std::string shown_;
  bool shownOnce_ = false;
};

}  // namespace engine
