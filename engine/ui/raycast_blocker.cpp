/*
 * Tests pointer hits against the node's rectangle, for a target that catches them and for a mask
 * that limits them.
 */
#include "engine/ui/raycast_blocker.h"

#include "engine/core/node.h"
#include "engine/core/types.h"

namespace engine {

bool RaycastBlocker::raycastHit(Vec2 world) const {
  return raycastTarget && nodeContainsWorldPoint(node(), world);
}

// The mask's own node passes even for points outside its rectangle.
bool RectMask::raycastPasses(const Node& candidate, Vec2 world) const {
  return &candidate == &node() || nodeContainsWorldPoint(node(), world);
}

WARDROBE_COMPONENT(RaycastBlocker, "RaycastBlocker") {
  t.field("raycastTarget", &RaycastBlocker::raycastTarget);
}

WARDROBE_COMPONENT(RectMask, "RectMask") {}

}  // namespace engine
