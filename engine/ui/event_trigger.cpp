/*
 * Registers the trigger's ten binding lists as scene fields, each under its member's name; a
 * pointer event reaching the node then makes the matching inline handler invoke its list with the
 * pointer id.
 */
#include "engine/ui/event_trigger.h"

namespace engine {

WARDROBE_COMPONENT(EventTrigger, "EventTrigger") {
  t.field("pointerEnter", &EventTrigger::pointerEnter);
  t.field("pointerExit", &EventTrigger::pointerExit);
  t.field("pointerDown", &EventTrigger::pointerDown);
  t.field("pointerUp", &EventTrigger::pointerUp);
  t.field("pointerClick", &EventTrigger::pointerClick);
  t.field("initializePotentialDrag", &EventTrigger::initializePotentialDrag);
  t.field("beginDrag", &EventTrigger::beginDrag);
  t.field("drag", &EventTrigger::drag);
  t.field("endDrag", &EventTrigger::endDrag);
  t.field("scroll", &EventTrigger::scroll);
}

}  // namespace engine
