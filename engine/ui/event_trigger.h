// EventTrigger: takes every pointer event that reaches its node and calls the bindings of that
// kind, with the pointer id as the argument (a bound method without one gets none).
//
// Scene type "EventTrigger". Fields (each a list of bindings): "pointerEnter", "pointerExit",
// "pointerDown", "pointerUp", "pointerClick", "initializePotentialDrag", "beginDrag", "drag",
// "endDrag", "scroll".
//
// Because it handles drags and wheel events itself, a trigger stops them from reaching a scroll
// view above it; a subclass that should still scroll the list forwards them (ScrollView's
// handlers are public). Every handler is virtual; a subclass overrides it and may call the base
// to keep the bindings.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/ui/event_system.h"

namespace engine {

class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public ScrollHandler {
 public:
  Event pointerEnter, pointerExit, pointerDown, pointerUp, pointerClick;
  Event initializePotentialDrag, beginDrag, drag, endDrag, scroll;

  void onPointerEnter(PointerEventData& e) override { pointerEnter.invoke(e.pointerId); }
  void onPointerExit(PointerEventData& e) override { pointerExit.invoke(e.pointerId); }
  void onPointerDown(PointerEventData& e) override { pointerDown.invoke(e.pointerId); }
  void onPointerUp(PointerEventData& e) override { pointerUp.invoke(e.pointerId); }
  void onPointerClick(PointerEventData& e) override { pointerClick.invoke(e.pointerId); }
  void onInitializePotentialDrag(PointerEventData& e) override {
    initializePotentialDrag.invoke(e.pointerId);
  }
  void onBeginDrag(PointerEventData& e) override { beginDrag.invoke(e.pointerId); }
  void onDrag(PointerEventData& e) override { drag.invoke(e.pointerId); }
  void onEndDrag(PointerEventData& e) override { endDrag.invoke(e.pointerId); }
  void onScroll(PointerEventData& e) override { scroll.invoke(e.pointerId); }
};

}  // namespace engine
