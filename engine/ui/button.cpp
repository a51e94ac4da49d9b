/*
 * Turns pointer events into pressed and hovered flags, and those into a tint on the target
 * graphic. Handlers change a flag and then call refreshTint, which update also calls, so direct
 * changes to the public fields show up too. Clicks end in Press, which scripts can call as well.
 */
#include "engine/ui/button.h"

#include "engine/ui/render_bridge.h"

namespace engine {

void Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.invoke();
}

// The order is the priority: disabled beats pressed, and pressed beats hovered.
Color Button::stateColor() const {
  if (!interactable) return disabledColor;
  if (pressed_) return pressedColor;
  if (hovered_) return highlightedColor;
  return normalColor;
}

void Button::onPointerDown(PointerEventData& e) {
  if (!e.isPrimary() || !interactable) return;
  pressed_ = true;
  refreshTint();
}

// Ignores interactable, so a button disabled while held does not stay pressed.
void Button::onPointerUp(PointerEventData& e) {
  if (!e.isPrimary()) return;
  pressed_ = false;
  refreshTint();
}

void Button::onPointerClick(PointerEventData& e) {
  if (!e.isPrimary()) return;
  Press();
}

void Button::onPointerEnter(PointerEventData&) {
  hovered_ = true;
  refreshTint();
}

void Button::onPointerExit(PointerEventData&) {
  hovered_ = false;
  refreshTint();
}

void Button::onDisable() {
  pressed_ = hovered_ = false;
  refreshTint();
}

void Button::refreshTint() {
  Node* graphic = targetGraphic.get();
  Color current;
  if (!graphic || !ui_bridge::graphicColor(*graphic, current)) return;
  // The image's own colour is the base the state tints; a colour set by someone else since the
  // last tint becomes the new base.
  if (!tinted_ || !(current == applied_)) base_ = current;
  // Multiplied from the untinted base, so tints do not pile up: base 0.5 pressed at 0.78 gives
  // 0.39 on every refresh.
  Color c = base_ * stateColor();
  if (tinted_ && applied_ == c && current == c) return;
  ui_bridge::setGraphicColor(*graphic, c);
  tinted_ = true;
  applied_ = c;
}

WARDROBE_COMPONENT(Button, "Button") {
  t.field("interactable", &Button::interactable);
  t.field("onClick", &Button::onClick);
  t.field("targetGraphic", &Button::targetGraphic);
  t.field("normalColor", &Button::normalColor);
  t.field("highlightedColor", &Button::highlightedColor);
  t.field("pressedColor", &Button::pressedColor);
  t.field("disabledColor", &Button::disabledColor);
  t.method("SetInteractable", &Button::SetInteractable);
  t.method("Press", &Button::Press);
}

}  // namespace engine
