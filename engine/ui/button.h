// Button: a pressable control that calls its onClick bindings when clicked (pressed and
// released over it, without the press turning into a drag of something else).
//
// Scene type "Button". Fields: "interactable", "onClick" (bindings), "targetGraphic" (the node
// of an image whose colour the state multiplies; optional), "normalColor", "highlightedColor",
// "pressedColor", "disabledColor". Bindable methods: "SetInteractable" (bool), "Press".
//
// The pointer handlers are public and virtual: a subclass overrides them and calls these to do
// the button's normal press, release and click.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/types.h"
#include "engine/ui/event_system.h"

namespace engine {

class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler,
               public PointerEnterHandler,
               public PointerExitHandler {
 public:
  bool interactable = true;
  Event onClick;
  Ref<Node> targetGraphic;
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void SetInteractable(bool value) {
    interactable = value;
    refreshTint();
  }
  // What a click does: calls onClick when the button is interactable, enabled and active.
  void Press();

  bool isPressed() const { return pressed_; }
  bool isHovered() const { return hovered_; }
  // The tint the state asks for (disabled, pressed, highlighted or normal).
  Color stateColor() const;

  // Only touches and the primary mouse button press and click.
  void onPointerDown(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  void onPointerClick(PointerEventData& e) override;
  void onPointerEnter(PointerEventData& e) override;
  void onPointerExit(PointerEventData& e) override;

 protected:
  void onEnable() override { refreshTint(); }
  void update(float dt) override { refreshTint(); }
  void onDisable() override;
  void refreshTint();

 private:
  bool pressed_ = false;
  bool hovered_ = false;
  bool tinted_ = false;
  Color base_, applied_;
};

}  // namespace engine
