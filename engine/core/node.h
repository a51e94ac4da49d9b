// Node: a display object in a scene tree. Owns its children and its components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Component;
class Scene;

class Node : public std::enable_shared_from_this<Node> {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Creates a node; attach it with addChild or Scene::addRoot.
  static std::shared_ptr<Node> create(std::string name = "Node");

  std::string name;

  // Local transform relative to the parent (world space is y-up).
  Vec2 position;
  float rotation = 0;  // degrees, counter-clockwise
  Vec2 scale{1, 1};
  // The node's rectangle: size in local units, pivot as a fraction of the size (0.5 = centre).
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
  // Cameras draw nodes whose layer is in their culling mask.
  int layer = 0;

  // Own flag and the flag in the tree (own flag of this node and of every ancestor).
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Changes the own flag; components below get enable/disable (and awake on first activation).
  void setActive(bool active);

  Node* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);

  // Moves child under this node at index (-1 = last). With keepWorld the child's world position
  // is kept. A node cannot become a child of itself or of its own descendant.
  void addChild(const std::shared_ptr<Node>& child, int index = -1, bool keepWorld = false);
  // Re-parents this node (nullptr makes it a root of its scene).
  void setParent(Node* newParent, bool keepWorld = false);

  // A direct path of child names below this node, separated by "/" ("Panel/Button").
  Node* findChild(std::string_view path) const;
  // Depth-first, pre-order search of all descendants, inactive ones included.
  Node* findDeep(std::string_view name) const;
  // Names from the scene root to this node, separated by "/".
  std::string path() const;

  // Transforms.
  Affine localMatrix() const { return Affine::trs(position, rotation, scale); }
  Affine worldMatrix() const;
  Vec2 worldPosition() const;
  void setWorldPosition(Vec2 world);
  // The node's rectangle in its own local space (pivot at the origin).
  Rect localRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

  // Components, in the order they were added.
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  template <class T> T* getComponent() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;
  // Adds a component; it is awoken at once when the node is active in a loaded scene.
  template <class T, class... Args> T* addComponent(Args&&... args);
  Component* addComponent(std::shared_ptr<Component> component);

  // Marks this node (and everything below) for destruction at the end of the frame's update.
  void destroy();
  // True once this node or an ancestor was marked for destruction.
  bool isDestroyed() const;

  Ref<Node> ref() { return Ref<Node>(shared_from_this()); }

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Component;

  void attachTo(Node* parent, Scene* scene);
  void setScene(Scene* scene);
  // Runs awake/enable or disable for the subtree after the in-tree flag changed.
  void propagateActivation(bool nowActive);
  void destroyNow();

  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  bool active_ = true;
  bool destroyed_ = false;
  std::vector<std::shared_ptr<Node>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/core/component.h"

namespace engine {

template <class T>
T* Node::getComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* Node::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (const auto& child : children_)
    if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Node::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  auto visit = [&](const Node& n, auto& self) -> void {
    if (!includeInactive && !n.activeSelf()) return;
    for (const auto& c : n.components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& child : n.children_) self(*child, self);
  };
  if (includeInactive || activeInHierarchy()) visit(*this, visit);
  return out;
}

template <class T>
T* Node::getComponentInParent() const {
  for (const Node* n = this; n; n = n->parent_)
    if (auto* t = n->getComponent<T>()) return t;
  return nullptr;
}

template <class T, class... Args>
T* Node::addComponent(Args&&... args) {
  auto c = std::make_shared<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  addComponent(std::shared_ptr<Component>(std::move(c)));
  return raw;
}

}  // namespace engine
