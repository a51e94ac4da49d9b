// Components that shape hit testing without drawing anything.
#pragma once

#include "engine/core/component.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"

namespace engine {

// Makes its node's rectangle catch pointers (and so block what lies below it), like an image
// with input blocking but invisible. Scene type "RaycastBlocker"; field "raycastTarget".
class RaycastBlocker : public Component, public RaycastTarget {
 public:
  bool raycastTarget = true;

  bool raycastHit(Vec2 world) const override;
};

// Clips its node's descendants to its node's rectangle: they are drawn, and hit, only inside it
// (a clipped panel, a scroll view's window). Scene type "RectMask".
class RectMask : public Component, public RaycastFilter, public DrawMask {
 public:
  bool raycastPasses(const Node& candidate, Vec2 world) const override;
};

}  // namespace engine
