// The warp panel's list parts: WarpButton fires only when its press was not turned into a drag
// of the list; WarpButtonEvent, on the same node, passes drags to the list and cancels the
// press once the finger has moved 40 design units from where the drag began; WarpScroll jumps
// the list to its bottom on request. The outfit list reuses WarpButton.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/scroll_view.h"

class WarpButton : public engine::Button {
 public:
  bool m_on = false;

  void onPointerDown(engine::PointerEventData& e) override;
  void onPointerClick(engine::PointerEventData& e) override;
  // The press ends without a click.
  void ButtonSelctOff(engine::PointerEventData& e);
};

class WarpButtonEvent : public engine::EventTrigger {
 public:
  static constexpr float kCancelDistanceSq = 1600;  // 40 design units, squared

  engine::Ref<engine::ScrollView> m_mainScroll;
  int m_pointerId = -2;
  engine::Vec2 m_pos;

  void SetData(engine::ScrollView* scroll);
  void onBeginDrag(engine::PointerEventData& e) override;
  void onDrag(engine::PointerEventData& e) override;
  void onEndDrag(engine::PointerEventData& e) override;
  void onScroll(engine::PointerEventData& e) override;
  void onInitializePotentialDrag(engine::PointerEventData& e) override;

 private:
  static engine::Vec2 DesignPos(const engine::PointerEventData& e);
};

class WarpScroll : public engine::Component {
 public:
  int m_posReset = 0;
  void PosReset() { m_posReset = 1; }

 protected:
  void update(float dt) override;
};
