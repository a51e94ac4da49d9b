// The subsystem's one helper for the many optional objects of its scenes.
#pragma once

#include "engine/core/node.h"
#include "engine/core/ref.h"

namespace dressup {

// Shows or hides a node; nothing when it is absent (an object the scene does not have).
inline void Show(const engine::Ref<engine::Node>& node, bool visible) {
  if (engine::Node* n = node.get()) n->setActive(visible);
}

}  // namespace dressup
