/*
 * Turns the frame's input into calls on component handlers. For each pointer event it finds the
 * topmost node under the position, camera by camera, and then walks up the parents to the nearest
 * node that handles that kind of event. A slot per pointer carries the press, drag and click state
 * from down to up, while the mouse's hover lives apart in hover_ because it outlasts presses. Keys
 * go to the focused component, or to the back handlers when nothing has focus. Handlers may
 * destroy nodes or redirect the gesture, so references are read again after calls.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/ui/render_bridge.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Cameras and hit testing

bool RaycastCamera::draws(const Node& node) const {
  // The range check comes first because shifting a 32-bit mask by a negative amount or by 32 and
  // more is undefined.
  return node.layer >= 0 && node.layer < 32 && ((cullingMask >> node.layer) & 1u);
}

OrthoCamera RaycastCamera::view() const { return {position, orthographicSize}; }

Vec2 RaycastCamera::screenToWorld(Vec2 screen) const {
  return view().targetToWorld({screen.x - screenRect.x, screen.y - screenRect.y}, screenRect.w, screenRect.h);
}

Vec2 RaycastCamera::worldToScreen(Vec2 world) const {
  Vec2 p = view().worldToTarget(screenRect.w, screenRect.h).apply(world);
  return {p.x + screenRect.x, p.y + screenRect.y};
}

bool nodeContainsWorldPoint(const Node& node, Vec2 world) {
  Affine m = node.worldMatrix();
  // A node scaled to zero on an axis has no inverse, and it covers no area to hit.
  if (m.determinant() == 0) return false;
  return node.localRect().contains(m.inverse().apply(world));
}

namespace {

// A component that is a RaycastTarget answers for itself; others are put to the render bridge. One
// hit among the node's components is enough.
bool isRaycastTarget(const Node& node, Vec2 world) {
  for (const auto& c : node.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* target = dynamic_cast<const RaycastTarget*>(c.get())) {
      if (target->raycastHit(world)) return true;
      continue;
    }
    bool hit = false;
    if (ui_bridge::renderRaycast(*c, world, hit) && hit) return true;
  }
  return false;
}

// Filters on ancestors count as well, so a parent can block hits on its whole subtree.
bool passesFilters(const Node& candidate, Vec2 world) {
  for (const Node* n = &candidate; n; n = n->parent())
    for (const auto& c : n->components()) {
      auto* filter = dynamic_cast<const RaycastFilter*>(c.get());
      if (filter && c->isActiveAndEnabled() && !filter->raycastPasses(candidate, world))
        return false;
    }
  return true;
}

// Counts a node as its own ancestor; a null node gives false.
bool isSelfOrAncestor(const Node* ancestor, const Node* node) {
  for (const Node* n = node; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

Ref<Node> refOf(Node* node) { return node ? node->ref() : Ref<Node>(); }

// Finds the nearest node, starting with `from` itself, that has an active handler of type H. This
// is how a press on a label inside a button reaches the button.
template <class H>
Node* findHandler(Node* from) {
  for (Node* n = from; n; n = n->parent())
    for (const auto& c : n->components())
      if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return n;
  return nullptr;
}

// Sends the event to every live handler of type H on the node, in component order, until one
// marks it used. Returns whether any handler took it.
template <class H>
bool execute(Node* node, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
  if (!node || node->isDestroyed()) return false;
  // Copy: a handler may add or remove components.
  std::vector<std::shared_ptr<Component>> components = node->components();
  // Cleared per node, so a mark left by an earlier call does not cut this one short.
  e.used = false;
  bool any = false;
  for (const auto& c : components) {
    // Checked at each turn, since an earlier handler may have disabled this component.
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c.get())) {
      any = true;
      (h->*fn)(e);
      if (e.used) break;
    }
  }
  return any;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The service

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
  // The hook captures `this`, so the destructor has to remove it.
  hook_ = engine_.addHook(Stage::Input, [this](Engine& e) {
    if (const Input* input = e.service<Input>()) process(*input);
  });
  engine_.provide<EventSystem>(this);
}

EventSystem::~EventSystem() {
  engine_.removeHook(hook_);
  // Withdraws the service only if it is still this one; another instance may have taken its place.
  if (engine_.service<EventSystem>() == this) engine_.provide<EventSystem>(nullptr);
}

// Prefers the input being processed, then the Input service, then the framebuffer; with none of
// them the size is zero.
Vec2 EventSystem::screenSize() const {
  if (input_) return input_->screenSize();
  if (const Input* input = engine_.service<Input>()) return input->screenSize();
  if (RenderSystem* render = engine_.service<RenderSystem>())
    return {static_cast<float>(render->framebuffer().width), static_cast<float>(render->framebuffer().height)};
  return {};
}

std::vector<RaycastCamera> EventSystem::cameras() const {
  std::vector<RaycastCamera> out;
  Vec2 size = screenSize();
  if (cameraSource_)
    cameraSource_(engine_, size, out);
  else if (!ui_bridge::renderCameras(engine_, size, out)) {
    RaycastCamera fallback;
    fallback.screenRect = {0, 0, size.x, size.y};
    out.push_back(fallback);
  }
  // Sorting ascending and then reversing also flips ties: A at depth 0 with B and C at depth 1
  // come out as C, B, A, so of equal cameras the later one is on top.
  std::stable_sort(out.begin(), out.end(), [](const RaycastCamera& a, const RaycastCamera& b) {
    return a.depth < b.depth;
  });
  std::reverse(out.begin(), out.end());  // the top one first
  return out;
}

// A camera with no hit lets the next one below try, and the world position is worked out anew for
// each.
std::optional<RaycastHit> EventSystem::raycast(Vec2 screen) const {
  for (const RaycastCamera& camera : cameras()) {
    if (!camera.screenRect.contains(screen)) continue;
    Vec2 world = camera.screenToWorld(screen);
    // The render traversal's order read backwards: the node drawn last is hit first.
    std::vector<Node*> order = drawOrder(engine_, camera.scene);
    for (auto n = order.rbegin(); n != order.rend(); ++n)
      if (camera.draws(**n) && isRaycastTarget(**n, world) && passesFilters(**n, world))
        return RaycastHit{*n, camera, world};
  }
  return std::nullopt;
}

// Uses the topmost camera that draws the node; one without a scene accepts nodes of any scene.
std::optional<Rect> EventSystem::screenRect(const Node& node) const {
  if (!node.activeInHierarchy() || node.isDestroyed()) return std::nullopt;
  for (const RaycastCamera& camera : cameras()) {
    if (!camera.draws(node) || (camera.scene && camera.scene != node.scene())) continue;
    Affine m = node.worldMatrix();
    Rect r = node.localRect();
    // All four corners are needed because the node may be rotated: a unit square turned by 45
    // degrees spans about 1.41 each way.
    Vec2 corners[4] = {{r.x, r.y}, {r.right(), r.y}, {r.x, r.top()}, {r.right(), r.top()}};
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 c : corners) {
      Vec2 p = camera.worldToScreen(m.apply(c));
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  return std::nullopt;
}

std::optional<Vec2> EventSystem::screenPointOf(const Node& node) const {
  auto r = screenRect(node);
  if (!r) return std::nullopt;
  return Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

// A released pointer can still be looked up until the next process call erases it; after that the
// result is null.
const PointerEventData* EventSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

void EventSystem::process(const Input& input) {
  // Set only while events are handled, so that screenSize uses this input; cleared again at the
  // end.
  input_ = &input;
  // Gestures released in the previous frame are over.
  std::erase_if(pointers_, [](const auto& kv) { return kv.second.released; });
  checkFocus();
  for (const InputEvent& ev : input.events()) {
    using K = InputEvent::Kind;
    // Switching pointer input off leaves keys and text working.
    bool pointerEvent = ev.kind != K::KeyDown && ev.kind != K::KeyUp && ev.kind != K::Text;
    if (pointerEvent && !pointerInputEnabled) continue;
    switch (ev.kind) {
      case K::PointerDown:
        pointerDown(ev.pointerId, ev.position);
        break;
      case K::PointerMove:
        pointerMove(ev.pointerId, ev.position);
        break;
      case K::PointerUp:
        pointerUp(ev.pointerId, ev.position, false);
        break;
      case K::PointerCancel:
        pointerUp(ev.pointerId, ev.position, true);
        break;
      case K::Wheel:
        wheel(ev.position, ev.wheel);
        break;
      case K::KeyDown:
      case K::Text:
        key(ev);
        break;
      case K::KeyUp:
        break;
    }
  }
  // Hover of the mouse without a button: follow its position between frames.
  Vec2 mouse = input.mousePosition();
  // Skipped while the last x is negative or the mouse has not moved. A miss passes a null node,
  // which sends the exits.
  if (pointerInputEnabled && lastMouse_.x >= 0 && !(mouse == lastMouse_)) {
    auto hit = raycast(mouse);
    hover_.pointerId = -1;
    hover_.position = mouse;
    if (hit) hover_.camera = hit->camera;
    updateHover(hover_, hit ? hit->node : nullptr);
  }
  lastMouse_ = mouse;
  input_ = nullptr;
}

void EventSystem::updateHover(PointerEventData& data, Node* now) {
  Node* old = data.pointerEnter.get();
  data.hit = refOf(now);
  if (old == now) return;
  // Nodes above both the old and the new target see no change: moving from A to B inside one panel
  // exits A and enters B, and the panel hears nothing.
  Node* common = nullptr;
  for (Node* a = old; a && now && !common; a = a->parent())
    if (isSelfOrAncestor(a, now)) common = a;
  // Stored before the handlers run, so they already see the new target.
  data.pointerEnter = refOf(now);
  for (Node* a = old; a && a != common; a = a->parent())
    execute<PointerExitHandler>(a, data, &PointerExitHandler::onPointerExit);
  for (Node* a = now; a && a != common; a = a->parent())
    execute<PointerEnterHandler>(a, data, &PointerEnterHandler::onPointerEnter);
}

void EventSystem::pointerDown(int id, Vec2 pos) {
  if (auto it = pointers_.find(id); it != pointers_.end() && !it->second.released)
    pointerUp(id, it->second.data.position, true);  // a release we never saw
  Slot& slot = pointers_[id];
  slot.released = false;
  PointerEventData& d = slot.data;
  // Saved across the reset so that nodes entered earlier still get their exit.
  Ref<Node> enter = d.pointerEnter;
  d = PointerEventData{};
  d.pointerId = id;
  d.pointerEnter = enter;
  d.position = d.pressPosition = pos;

  auto hit = raycast(pos);
  Node* node = hit ? hit->node : nullptr;
  if (hit)
    d.camera = hit->camera;
  else if (auto cams = cameras(); !cams.empty())
    d.camera = cams.front();
  d.hit = refOf(node);

  // A press outside the focused component's node, or on nothing, drops the focus; a press on one
  // of its children keeps it.
  if (Component* f = focus_.get(); f && !isSelfOrAncestor(&f->node(), node)) setFocus(nullptr);
  // Ids from 0 up are touches with hover of their own; a negative id is the mouse and shares
  // hover_.
  if (id >= 0)
    updateHover(d, node);
  else {
    hover_.pointerId = id;
    hover_.position = pos;
    hover_.camera = d.camera;
    updateHover(hover_, node);
  }

  d.eligibleForClick = true;
  Node* press = findHandler<PointerDownHandler>(node);
  Node* drag = findHandler<DragHandler>(node);
  d.rawPointerPress = refOf(node);
  d.pointerDrag = refOf(drag);
  if (press) {
    d.pointerPress = refOf(press);
    execute<PointerDownHandler>(press, d, &PointerDownHandler::onPointerDown);
  } else {
    // Without a press handler the nearest click handler stands in, so pointerUp has a node to
    // compare the release with.
    d.pointerPress = refOf(findHandler<PointerClickHandler>(node));
  }
  // Read again because onPointerDown may have destroyed the node or changed pointerDrag.
  if (Node* dragNow = d.pointerDrag.get())
    execute<InitializePotentialDragHandler>(
        dragNow, d, &InitializePotentialDragHandler::onInitializePotentialDrag);
}

void EventSystem::pointerMove(int id, Vec2 pos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || it->second.released) return;
  PointerEventData& d = it->second.data;
  d.delta = pos - d.position;
  d.position = pos;
  if (d.delta == Vec2{}) return;

  auto hit = raycast(pos);
  Node* node = hit ? hit->node : nullptr;
  if (id >= 0)
    updateHover(d, node);
  else {
    d.hit = refOf(node);
    hover_.pointerId = id;
    hover_.position = pos;
    if (hit) hover_.camera = hit->camera;
    updateHover(hover_, node);
  }

  Node* drag = d.pointerDrag.get();
  if (drag && !d.dragging) {
    Vec2 moved = pos - d.pressPosition;
    // Squared lengths save a root: with a threshold of 10, a move of (6, 8) gives 100 and starts
    // the drag. A handler can clear useDragThreshold to start on the first move.
    if (!d.useDragThreshold || moved.lengthSquared() >= dragThreshold * dragThreshold) {
      execute<BeginDragHandler>(drag, d, &BeginDragHandler::onBeginDrag);
      // Set after the call, so onBeginDrag still sees dragging as false.
      d.dragging = true;
    }
  }
  if (!d.dragging) return;
  Node* press = d.pointerPress.get();
  // When one node takes both press and drag, the press survives and the release can still click.
  if (press && press != d.pointerDrag.get()) {
    // The gesture became a drag of something else: the press ends without a click.
    execute<PointerUpHandler>(press, d, &PointerUpHandler::onPointerUp);
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.rawPointerPress.reset();
  }
  // onBeginDrag or onPointerUp may have redirected or cleared the drag, so the reference is read
  // again.
  if (Node* dragNow = d.pointerDrag.get()) execute<DragHandler>(dragNow, d, &DragHandler::onDrag);
}

void EventSystem::pointerUp(int id, Vec2 pos, bool cancelled) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || it->second.released) return;
  // Plays the last stretch as a move first, since it may start a drag that rules out the click.
  // This has to precede `released`, because pointerMove ignores released slots.
  if (!cancelled && !(pos == it->second.data.position)) pointerMove(id, pos);
  it->second.released = true;
  PointerEventData& d = it->second.data;
  d.delta = {};

  Node* node = nullptr;
  if (!cancelled) {
    auto hit = raycast(pos);
    node = hit ? hit->node : nullptr;
  }
  d.hit = refOf(node);

  Node* press = d.pointerPress.get();
  if (press) execute<PointerUpHandler>(press, d, &PointerUpHandler::onPointerUp);
  // onPointerUp may have destroyed the node, in which case there is nothing left to click.
  press = d.pointerPress.get();
  // The release must lead to the same node as the press. If a child takes the press but only its
  // parent handles clicks, the two differ and no click is sent.
  if (!cancelled && press && d.eligibleForClick && findHandler<PointerClickHandler>(node) == press)
    execute<PointerClickHandler>(press, d, &PointerClickHandler::onPointerClick);
  if (d.dragging)
    if (Node* drag = d.pointerDrag.get())
      execute<EndDragHandler>(drag, d, &EndDragHandler::onEndDrag);

  // Cleared only after the handlers, which may still want to read the gesture.
  d.pointerPress.reset();
  d.rawPointerPress.reset();
  d.pointerDrag.reset();
  d.dragging = false;
  d.eligibleForClick = false;
  if (id >= 0) updateHover(d, nullptr);  // a lifted finger is over nothing
}

void EventSystem::wheel(Vec2 pos, Vec2 amount) {
  auto hit = raycast(pos);
  if (!hit) return;
  // A separate event, so scrolling during a press leaves that pointer's state alone.
  PointerEventData d;
  d.pointerId = -1;
  d.position = d.pressPosition = pos;
  d.scrollDelta = amount;
  d.camera = hit->camera;
  d.hit = refOf(hit->node);
  d.pointerEnter = hover_.pointerEnter;
  execute<ScrollHandler>(findHandler<ScrollHandler>(hit->node), d, &ScrollHandler::onScroll);
}

// ---------------------------------------------------------------------------------------------
// Keyboard focus

void EventSystem::setFocus(Component* component) {
  Component* old = focus_.get();
  // A component that takes no keys counts as null, so passing one clears the focus.
  if (component && !dynamic_cast<KeyboardHandler*>(component)) component = nullptr;
  if (old == component) return;
  // Changed before the callbacks, so a handler that asks or sets the focus works on the new state.
  focus_ = component ? component->ref() : Ref<Component>();
  if (old)
    if (auto* k = dynamic_cast<KeyboardHandler*>(old)) k->onFocusLost();
  // onFocusLost may have moved the focus elsewhere; then this component is not told it gained it.
  if (component && focus_.get() == component)
    dynamic_cast<KeyboardHandler*>(component)->onFocusGained();
}

void EventSystem::checkFocus() {
  // A destroyed component reads as null and is simply forgotten; a disabled one still gets
  // onFocusLost.
  Component* f = focus_.get();
  if (!f)
    focus_.reset();
  else if (!f->isActiveAndEnabled())
    setFocus(nullptr);
}

void EventSystem::key(const InputEvent& event) {
  // Repeated for each key, since an earlier event of the same frame may have disabled the
  // component.
  checkFocus();
  Component* f = focus_.get();
  if (!f) {
    // Only reached without focus: a focused component gets Escape through onKeyDown instead.
    if (event.kind == InputEvent::Kind::KeyDown && (event.text == "Escape" || event.text == "AC Back")) back();
    return;
  }
  auto* k = dynamic_cast<KeyboardHandler*>(f);
  if (event.kind == InputEvent::Kind::KeyDown)
    k->onKeyDown(event.text, event.modifiers);
  else
    k->onTextInput(event.text);
}

// Asks from the topmost node down, until a handler returns true; one that returns false passes the
// press on.
void EventSystem::back() {
  for (const RaycastCamera& camera : cameras()) {
    std::vector<Node*> order = drawOrder(engine_, camera.scene);
    for (auto n = order.rbegin(); n != order.rend(); ++n) {
      if (!camera.draws(**n)) continue;
      for (const auto& c : (*n)->components()) {
        auto* handler = dynamic_cast<BackHandler*>(c.get());
        if (handler && c->isActiveAndEnabled() && handler->onBackKey()) return;
      }
    }
  }
}

}  // namespace engine
