// Component: the base of every behaviour attached to a node.
//
// Life cycle, in this order:
//   awake     once, when the node is first active in a loaded scene (after the whole scene or
//             prefab was built and its references resolved), whether or not it is enabled;
//   onEnable  after awake and each time it becomes enabled and active in the tree;
//   start     once, before its first update, in the frame's "pending starts" step;
//   update    once a frame while enabled and active, in scene order, then tree order, then
//             component order;
//   onDisable when it is disabled or its node leaves the active tree, and before destroy;
//   onDestroy once, when its node is destroyed or its scene unloaded.
// Every call happens on the main thread.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ref.h"

namespace engine {

class Node;
class Engine;
struct ComponentType;

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node& node() const { return *node_; }
  bool hasNode() const { return node_ != nullptr; }
  // The engine context this component runs in (the one that loaded its scene).
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  // True once destroyed or once its node was marked for destruction.
  bool isDestroyed() const;

  // The registered type, or nullptr for a component type that was never registered.
  const ComponentType* type() const { return type_; }

  template <class T = Component>
  Ref<T> ref() {
    return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
  }

 protected:
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update(float dt) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class Node;
  friend class SceneManager;
  friend class TypeRegistry;
  friend void setComponentType(Component&, const ComponentType*);

  void runAwake();
  void runEnable();
  void runDisable();
  void runDestroy();

  Node* node_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
  bool destroyed_ = false;
};

}  // namespace engine
