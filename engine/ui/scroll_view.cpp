/*
 * Scrolls a content node behind a viewport by drag, wheel, inertia or a normalized position.
 * Nearly all the arithmetic is done on the content's bounding box in viewport space; moveContent
 * turns the resulting offset into a change of the content's position. A drag records the pointer
 * and content at its start and places the content relative to them, while update measures the
 * speed that carries the content on after release. Update also re-clamps content that is not being
 * dragged and reports position changes.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {
namespace {

// All four corners are transformed because rotation or a negative scale can make any of them the
// extreme one.
Rect boundsIn(const Affine& m, const Rect& r) {
  Vec2 corners[4] = {{r.x, r.y}, {r.right(), r.y}, {r.x, r.top()}, {r.right(), r.top()}};
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (Vec2 c : corners) {
    Vec2 p = m.apply(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The move on one axis that keeps [min, min + size] covering [viewMin, viewMin + viewSize];
// a shorter content aligns to the view's end (top) or start (left).
float axisOffset(float min, float size, float viewMin, float viewSize, bool alignEnd) {
  // With a view of 0 to 200 and content of size 300: min 20 gives -20, min -150 (end at 150) gives
  // +50, and min -50 covers the view and gives 0.
  if (size <= viewSize) return alignEnd ? (viewMin + viewSize) - (min + size) : viewMin - min;
  if (min > viewMin) return viewMin - min;
  if (min + size < viewMin + viewSize) return (viewMin + viewSize) - (min + size);
  return 0;
}

// 0 shows the content's low end (left or bottom), 1 its high end. With size 300, view 0 to 200 and
// min -25, the result is 25 / 100 = 0.25. Fitting content has no hidden part to divide by, hence
// the fixed value.
float normalized(float min, float size, float viewMin, float viewSize, float whenFitting) {
  float hidden = size - viewSize;
  if (hidden <= 0) return whenFitting;
  return (viewMin - min) / hidden;
}

}  // namespace

Node* ScrollView::viewportNode() const {
  Node* v = viewport.get();
  return v ? v : (hasNode() ? &node() : nullptr);
}

Rect ScrollView::viewRect() const {
  Node* v = viewportNode();
  return v ? v->localRect() : Rect{};
}

Rect ScrollView::contentRect() const {
  Node* c = content.get();
  Node* v = viewportNode();
  if (!c || !v) return {};
  return boundsIn(v->worldMatrix().inverse() * c->worldMatrix(), c->localRect());
}

Vec2 ScrollView::normalizedPosition() const {
  Rect c = contentRect(), v = viewRect();
  return {normalized(c.x, c.w, v.x, v.w, 0), normalized(c.y, c.h, v.y, v.h, 1)};
}

void ScrollView::setNormalizedPosition(Vec2 value) {
  if (!content) return;
  Rect c = contentRect(), v = viewRect();
  Vec2 delta;
  // Inverts normalized(); an axis on which the content fits is left where it is.
  if (float hidden = c.w - v.w; hidden > 0) {
    float x = clamped ? std::clamp(value.x, 0.f, 1.f) : value.x;
    delta.x = (v.x - x * hidden) - c.x;
  }
  if (float hidden = c.h - v.h; hidden > 0) {
    float y = clamped ? std::clamp(value.y, 0.f, 1.f) : value.y;
    delta.y = (v.y - y * hidden) - c.y;
  }
  moveContent(delta);
  // Otherwise leftover inertia would carry the content away from the position just set.
  velocity_ = {};
  notifyIfMoved();
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
  setNormalizedPosition({normalizedPosition().x, value});
}

void ScrollView::SetHorizontalNormalizedPosition(float value) {
  setNormalizedPosition({value, normalizedPosition().y});
}

// `delta` is in viewport space, but position is relative to the content's parent, so it goes
// through world space as a vector, without translation.
void ScrollView::moveContent(Vec2 delta) {
  Node* c = content.get();
  Node* v = viewportNode();
  if (!c || !v || delta == Vec2{}) return;
  Affine parent = c->parent() ? c->parent()->worldMatrix() : Affine{};
  c->position += (parent.inverse() * v->worldMatrix()).applyVector(delta);
}

Vec2 ScrollView::clampOffset(const Rect& c) const {
  if (!clamped) return {};
  Rect v = viewRect();
  Vec2 off;
  if (horizontal) off.x = axisOffset(c.x, c.w, v.x, v.w, false);
  if (vertical) off.y = axisOffset(c.y, c.h, v.y, v.h, true);
  return off;
}

Vec2 ScrollView::localCursor(const PointerEventData& e, Vec2 screen) const {
  Node* v = viewportNode();
  return v ? v->worldMatrix().inverse().apply(e.screenToWorld(screen)) : Vec2{};
}

void ScrollView::onInitializePotentialDrag(PointerEventData& e) {
  // A press stops a gliding list even if no drag follows.
  if (e.isPrimary()) velocity_ = {};
}

void ScrollView::onBeginDrag(PointerEventData& e) {
  // While one pointer drags, a second one cannot take over.
  if (!e.isPrimary() || dragging_ || !content || !isActiveAndEnabled()) return;
  dragging_ = true;
  dragPointer_ = e.pointerId;
  // From the press, so the content keeps to the finger despite the drag threshold.
  pointerStart_ = localCursor(e, e.pressPosition);
  Rect c = contentRect();
  contentStart_ = {c.x, c.y};
  velocity_ = {};
}

void ScrollView::onDrag(PointerEventData& e) {
  if (!dragging_ || e.pointerId != dragPointer_ || !content) return;
  Vec2 offset = (localCursor(e, e.position) - pointerStart_) * axes();
  Rect c = contentRect();
  // Measured from the drag's start, not summed per event, so clamping leaves no lasting error.
  // Start -50, pointer moved 30, content now at -40: the target is -20 and delta is 20.
  Vec2 delta = contentStart_ + offset - Vec2{c.x, c.y};
  // Masked again, since contentStart_ would otherwise pull the content back on an axis that does
  // not scroll.
  delta = delta * axes();
  c.x += delta.x;
  c.y += delta.y;
  // Clamps the predicted box, so the move and its correction are applied as one.
  moveContent(delta + clampOffset(c));
}

void ScrollView::onEndDrag(PointerEventData& e) {
  if (!dragging_ || e.pointerId != dragPointer_) return;
  dragging_ = false;
  // With inertia the velocity stays, and update glides on from it.
  if (!inertia) velocity_ = {};
}

void ScrollView::onScroll(PointerEventData& e) {
  if (!content || !isActiveAndEnabled()) return;
  Vec2 d = e.scrollDelta;
  Vec2 move;
  // A view scrolling on one axis takes the larger wheel component, so a plain wheel also works a
  // horizontal list. With scrollSensitivity 20, d.y = 1 moves a vertical list's content down by
  // 20, revealing what lies above.
  if (vertical && !horizontal)
    move.y = -(std::abs(d.x) > std::abs(d.y) ? d.x : d.y);
  else if (horizontal && !vertical)
    move.x = std::abs(d.x) >= std::abs(d.y) ? -d.x : d.y;
  else
    move = {-d.x, -d.y};
  move = move * scrollSensitivity;
  Rect c = contentRect();
  c.x += move.x;
  c.y += move.y;
  moveContent(move + clampOffset(c));
  velocity_ = {};
}

bool ScrollView::raycastPasses(const Node& candidate, Vec2 world) const {
  Node* c = content.get();
  Node* v = viewportNode();
  if (!c || !v) return true;
  // Only the content and its descendants are limited to the viewport; other nodes below this one
  // pass.
  for (const Node* n = &candidate; n; n = n->parent())
    if (n == c) return nodeContainsWorldPoint(*v, world);
  return true;
}

void ScrollView::update(float dt) {
  if (!content) return;
  Rect c = contentRect();
  if (!dragging_ && dt > 0 && !(velocity_ == Vec2{})) {
    // decelerationRate is the fraction of speed left after one second, whatever the frame rate:
    // rate 0.25 with dt 0.5 keeps half.
    float keep = std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
    velocity_ = velocity_ * keep;
    if (std::abs(velocity_.x) < 1) velocity_.x = 0;
    if (std::abs(velocity_.y) < 1) velocity_.y = 0;
    Vec2 delta = velocity_ * dt * axes();
    c.x += delta.x;
    c.y += delta.y;
    Vec2 off = clampOffset(c);
    // A correction means the content reached its limit, so the glide ends on that axis.
    if (off.x != 0) velocity_.x = 0;
    if (off.y != 0) velocity_.y = 0;
    moveContent(delta + off);
  } else if (!dragging_) {
    // The content may have been resized or moved by code.
    moveContent(clampOffset(c));
  }
  Rect now = contentRect();
  Vec2 pos{now.x, now.y};
  if (dragging_ && inertia && dt > 0 && hasPrevious_) {
    Vec2 speed = (pos - previous_) / dt;
    // Blends towards the measured speed to smooth out uneven frames: dt 0.02 takes a fifth of the
    // difference, 0.1 or more takes all of it.
    float t = std::min(1.f, dt * 10);
    velocity_ = velocity_ + (speed - velocity_) * t;
  }
  previous_ = pos;
  hasPrevious_ = true;
  notifyIfMoved();
}

void ScrollView::notifyIfMoved() {
  Vec2 n = normalizedPosition();
  if (n == notified_) return;
  // While notified_ holds {-1, -1}, the position is recorded without calling the bindings.
  bool first = notified_ == Vec2{-1, -1};
  notified_ = n;
  if (!first) onValueChanged.invoke(vertical ? n.y : n.x);
}

void ScrollView::onDisable() {
  dragging_ = false;
  velocity_ = {};
  // Keeps the next update from measuring a speed across the time spent disabled.
  hasPrevious_ = false;
}

WARDROBE_COMPONENT(ScrollView, "ScrollView") {
  t.field("content", &ScrollView::content);
  t.field("viewport", &ScrollView::viewport);
  t.field("horizontal", &ScrollView::horizontal);
  t.field("vertical", &ScrollView::vertical);
  t.field("clamped", &ScrollView::clamped);
  t.field("inertia", &ScrollView::inertia);
  t.field("decelerationRate", &ScrollView::decelerationRate);
  t.field("scrollSensitivity", &ScrollView::scrollSensitivity);
  t.field("onValueChanged", &ScrollView::onValueChanged);
  t.method("SetVerticalNormalizedPosition", &ScrollView::SetVerticalNormalizedPosition);
  t.method("SetHorizontalNormalizedPosition", &ScrollView::SetHorizontalNormalizedPosition);
  t.method("StopMovement", &ScrollView::StopMovement);
}

}  // namespace engine
