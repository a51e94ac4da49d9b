// Components that shape hit testing without drawing anything.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace engine {

// Makes its node's rectangle catch pointers (and so block what lies below it), like an image
// with input blocking but invisible. Scene type "RaycastBlocker"; field "raycastTarget".
class RaycastBlocker : public Component, public RaycastTarget {
 public:
  bool raycastTarget = true;

  bool raycastHit(Vec2 world) const override;
};

// Refuses hits on its node's descendants outside its node's rectangle (a clipped panel).
// Scene type "RectMask".
class RectMask : public Component, public RaycastFilter {
 public:
  bool raycastPasses(const Node& candidate, Vec2 world) const override;
};

}  // namespace engine
