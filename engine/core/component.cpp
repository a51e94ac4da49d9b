/*
 * Turns changes of a component's state into its life-cycle calls, with flags that keep a call from
 * repeating or running out of order. Each flag is set before its virtual call, except destroyed_,
 * which is set after onDestroy.
 */
#include "engine/core/component.h"

#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace engine {

Engine& Component::engine() const {
  Engine* e = node_ && node_->scene() ? node_->scene()->engine() : nullptr;
  if (!e) e = Engine::current();
  assert(e && "component used outside any engine");
  return *e;
}

bool Component::isDestroyed() const { return destroyed_ || (node_ && node_->isDestroyed()); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && node_ && !isDestroyed() && node_->activeInHierarchy() && node_->scene() &&
         node_->scene()->isLoaded();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before awake, or in an inactive tree, the wish is just recorded in enabled_.
  if (!awoken_ || !node_ || !node_->activeInHierarchy()) return;
  if (enabled) runEnable();
  else runDisable();
}

void Component::runAwake() {
  if (awoken_ || destroyed_) return;
  awoken_ = true;
  awake();
}

void Component::runEnable() {
  if (enabledCalled_ || destroyed_) return;
  enabledCalled_ = true;
  onEnable();
  // Queued on each enable until started_ is set.
  if (!started_ && node_ && node_->scene() && node_->scene()->engine())
    node_->scene()->engine()->scenes().queueStart(this);
}

void Component::runDisable() {
  if (!enabledCalled_) return;
  enabledCalled_ = false;
  onDisable();
}

void Component::runDestroy() {
  if (destroyed_) return;
  runDisable();
  // onDisable comes first, and a component that never awoke gets no onDestroy.
  if (awoken_) onDestroy();
  destroyed_ = true;
}

}  // namespace engine
