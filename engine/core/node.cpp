/*
 * Keeps the node tree consistent while nodes are moved, switched on or off, and destroyed. Parents
 * own children through shared pointers, while the links back to parent and scene are raw and are
 * updated with each move. Moves compare whether the node was active in a loaded scene before and
 * after, and send enable or disable calls down the subtree only when that changed. Destruction has
 * two steps: destroy() marks, destroyNow() runs the callbacks.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"

namespace engine {
namespace {

// Splits "a/b/c" into its first name and the rest.
std::pair<std::string_view, std::string_view> splitFirst(std::string_view path) {
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return {path, {}};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

bool inLoadedScene(const Node& n) { return n.scene() && n.scene()->isLoaded(); }

}  // namespace

Node::Node(std::string nodeName) : name(std::move(nodeName)) {}

Node::~Node() {
  // Others may still share ownership of components and children, so their raw back pointers are
  // cleared before this node goes away.
  for (auto& c : components_) c->node_ = nullptr;
  for (auto& child : children_) child->parent_ = nullptr;
}

std::shared_ptr<Node> Node::create(std::string nodeName) { return std::make_shared<Node>(std::move(nodeName)); }

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

bool Node::isDestroyed() const {
  for (const Node* n = this; n; n = n->parent_)
    if (n->destroyed_) return true;
  return false;
}

void Node::setActive(bool active) {
  if (active_ == active) return;
  // Under an inactive ancestor the flag is only stored, since nothing below changes its effective
  // state.
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  active_ = active;
  if (parentActive && inLoadedScene(*this)) propagateActivation(active);
}

void Node::propagateActivation(bool nowActive) {
  // Counted by index because an awake may add components, which would invalidate iterators.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (nowActive) {
      c.runAwake();
      // The awake call may have disabled or detached the component or switched off the node, so
      // all three are tested again.
      if (c.enabled_ && c.node_ && activeInHierarchy()) c.runEnable();
    } else {
      c.runDisable();
    }
  }
  // Index loop: an awake may add children. Children whose own flag is clear stay as they are.
  for (size_t i = 0; i < children_.size(); ++i) {
    auto keep = children_[i];
    if (keep->active_) keep->propagateActivation(nowActive);
  }
}

int Node::siblingIndex() const {
  // A node with neither parent nor scene searches its own children, does not find itself and gets
  // 0.
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::setSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [this](const auto& p) { return p.get() == this; });
  if (it == list->end()) return;
  auto self = *it;
  list->erase(it);
  // Clamped after the removal, so the index counts the list without this node: moving A to 2 in A,
  // B, C leaves B, C and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, std::move(self));
}

void Node::setScene(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->setScene(scene);
}

void Node::addChild(const std::shared_ptr<Node>& child, int index, bool keepWorld) {
  assert(child && child.get() != this);
  // Walking up from this node finds the child if it is this node or an ancestor. Linking it would
  // close a loop, so the tree is left untouched even where asserts are off.
  for (const Node* n = this; n; n = n->parent_)
    if (n == child.get()) {
      assert(false && "a node cannot become a child of its own descendant");
      return;
    }
  // World position and activity both depend on the old ancestors, so they are read before the
  // child is detached.
  Vec2 world = child->worldPosition();
  bool wasActive = inLoadedScene(*child) && child->activeInHierarchy();
  auto keep = child;  // the old parent may hold the last reference
  if (child->parent_) {
    auto& siblings = child->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
  } else if (child->scene_) {
    child->scene_->removeRoot(child.get());
  }
  child->parent_ = this;
  // Checked after the detach, so within the same parent the range is already one shorter. An index
  // out of range appends.
  if (index < 0 || index > static_cast<int>(children_.size())) index = static_cast<int>(children_.size());
  children_.insert(children_.begin() + index, keep);
  child->setScene(scene_);
  // Only the position is kept; rotation and scale stay as local values and may look different
  // under the new parent.
  if (keepWorld) child->setWorldPosition(world);
  bool nowActive = inLoadedScene(*child) && child->activeInHierarchy();
  if (wasActive != nowActive) child->propagateActivation(nowActive);
}

void Node::setParent(Node* newParent, bool keepWorld) {
  if (newParent) {
    newParent->addChild(shared_from_this(), -1, keepWorld);
    return;
  }
  if (!parent_) return;
  Scene* scene = scene_;
  Vec2 world = worldPosition();
  bool wasActive = inLoadedScene(*this) && activeInHierarchy();
  // The parent's list may hold the last reference, so this one keeps the node alive through the
  // erase.
  auto self = shared_from_this();
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  parent_ = nullptr;
  if (scene) scene->addRoot(self);
  if (keepWorld) setWorldPosition(world);
  bool nowActive = inLoadedScene(*this) && activeInHierarchy();
  if (wasActive != nowActive) propagateActivation(nowActive);
}

Node* Node::findChild(std::string_view path) const {
  if (path.empty()) return const_cast<Node*>(this);
  auto [first, rest] = splitFirst(path);
  // Only the first living child with a matching name is followed; a later sibling of the same name
  // is not tried if the rest of the path fails.
  for (const auto& child : children_)
    if (child->name == first && !child->isDestroyed()) return rest.empty() ? child.get() : child->findChild(rest);
  return nullptr;
}

Node* Node::findDeep(std::string_view target) const {
  for (const auto& child : children_) {
    if (child->isDestroyed()) continue;
    if (child->name == target) return child.get();
    if (Node* found = child->findDeep(target)) return found;
  }
  return nullptr;
}

std::string Node::path() const {
  std::string out = name;
  for (const Node* n = parent_; n; n = n->parent_) out = n->name + "/" + out;
  return out;
}

Affine Node::worldMatrix() const {
  Affine m = localMatrix();
  // Each ancestor multiplies from the left, so a point passes through the node's own transform
  // first and the root's last.
  for (const Node* n = parent_; n; n = n->parent_) m = n->localMatrix() * m;
  return m;
}

Vec2 Node::worldPosition() const { return parent_ ? parent_->worldMatrix().apply(position) : position; }

void Node::setWorldPosition(Vec2 world) {
  // If the parent's matrix cannot be inverted, for example with a scale of 0 on one axis,
  // inverse() is all zeros and the position becomes (0, 0).
  position = parent_ ? parent_->worldMatrix().inverse().apply(world) : world;
}

Component* Node::addComponent(std::shared_ptr<Component> component) {
  assert(component && !component->node_);
  component->node_ = this;
  // Stored before the awake call, so that callback already finds the component on its node.
  components_.push_back(component);
  if (inLoadedScene(*this) && activeInHierarchy()) {
    component->runAwake();
    if (component->enabled_) component->runEnable();
  }
  return component.get();
}

void Node::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (scene_ && scene_->engine()) scene_->engine()->scenes().markDestroyed();
}

void Node::destroyNow() {
  // Children first, so a parent's onDestroy can still rely on nothing below it running.
  for (size_t i = children_.size(); i-- > 0;) children_[i]->destroyNow();
  if (activeInHierarchy())
    for (auto& c : components_) c->runDisable();
  // A second loop, so that all components here are disabled before the first one is destroyed.
  for (auto& c : components_) c->runDestroy();
  destroyed_ = true;
}

}  // namespace engine
