/*
 * Lets buttons sit inside a scrolling list. The event component hands drag and wheel events to the
 * list and measures how far the pointer has moved, and a long enough move clears the button's
 * m_on. A press sets that flag and a click uses it up, so a release after scrolling does nothing.
 */
#include "src/game/warp.h"

#include "engine/core/node.h"
#include "engine/core/types.h"

void WarpButton::onPointerDown(engine::PointerEventData& e) {
  engine::Button::onPointerDown(e);
  m_on = true;
}

void WarpButton::onPointerClick(engine::PointerEventData& e) {
  if (m_on) engine::Button::onPointerClick(e);
  m_on = false;
}

void WarpButton::ButtonSelctOff(engine::PointerEventData& e) {
  m_on = false;
  // Gives the base its pointer-up early, while the finger is still down.
  engine::Button::onPointerUp(e);
}

void WarpButtonEvent::SetData(engine::ScrollView* scroll) {
  m_mainScroll = scroll ? scroll->ref<engine::ScrollView>() : engine::Ref<engine::ScrollView>();
}

// The event's own position in world units, which are design units: the fitting keeps the design
// area's scale for every screen.
engine::Vec2 WarpButtonEvent::DesignPos(const engine::PointerEventData& e) { return e.worldPosition(); }

void WarpButtonEvent::onBeginDrag(engine::PointerEventData& e) {
  engine::ScrollView* scroll = m_mainScroll.get();
  if (!scroll) return;
  scroll->onBeginDrag(e);
  m_pointerId = e.pointerId;
  m_pos = DesignPos(e);
}

void WarpButtonEvent::onDrag(engine::PointerEventData& e) {
  engine::ScrollView* scroll = m_mainScroll.get();
  if (!scroll) return;
  scroll->onDrag(e);
  // -2 means that no drag is being watched. The list has already had the event, so it goes on
  // scrolling after the press is cancelled.
  if (m_pointerId < -1) return;
  engine::Vec2 d = DesignPos(e) - m_pos;
  // Squared lengths are compared: a move of 24 by 32 gives 576 + 1024 = 1600 and cancels, 30 by 20
  // gives 1300 and does not.
  if (d.x * d.x + d.y * d.y < kCancelDistanceSq) return;
  if (auto* button = node().getComponent<WarpButton>()) button->ButtonSelctOff(e);
  m_pointerId = -2;
}

void WarpButtonEvent::onEndDrag(engine::PointerEventData& e) {
  engine::ScrollView* scroll = m_mainScroll.get();
  if (!scroll) return;
  scroll->onEndDrag(e);
  m_pointerId = -2;
}

void WarpButtonEvent::onScroll(engine::PointerEventData& e) {
  if (engine::ScrollView* scroll = m_mainScroll.get()) scroll->onScroll(e);
}

void WarpButtonEvent::onInitializePotentialDrag(engine::PointerEventData& e) {
  if (engine::ScrollView* scroll = m_mainScroll.get()) scroll->onInitializePotentialDrag(e);
}

void WarpScroll::update(float) {
  // A request waits for the next update and is cleared there even if the node has no ScrollView.
  if (m_posReset != 1) return;
  if (auto* scroll = node().getComponent<engine::ScrollView>()) scroll->SetVerticalNormalizedPosition(0);
  m_posReset = 0;
}

WARDROBE_COMPONENT(WarpButton, "WarpButton") { t.base("Button"); }
WARDROBE_COMPONENT(WarpButtonEvent, "WarpButtonEvent") { t.base("EventTrigger"); }
WARDROBE_COMPONENT(WarpScroll, "WarpScroll") { t.method("PosReset", &WarpScroll::PosReset); }
