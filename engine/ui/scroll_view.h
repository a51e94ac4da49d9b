// ScrollView: a viewport showing part of a larger content node, moved by dragging, by the wheel
// and from code. Positions are measured in the viewport's local space; the content keeps its
// own pivot and size, only its position changes.
//
// Scene type "ScrollView". Fields: "content" (node), "viewport" (node; none = this node),
// "horizontal", "vertical", "clamped" (keep the content covering the viewport; a content smaller
// than the viewport sits at its top / left), "inertia", "decelerationRate" (share of the speed
// kept per second), "scrollSensitivity" (world units per wheel step), "onValueChanged" (bindings;
// the argument is the normalised position of the scrolling axis, vertical first).
// Bindable methods: "SetVerticalNormalizedPosition" (float), "SetHorizontalNormalizedPosition"
// (float), "StopMovement".
//
// The drag and wheel handlers are public so that an event receiver on a child (which takes the
// events itself) can forward them. Descendants of the content are hit only inside the viewport.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/types.h"
#include "engine/ui/event_system.h"

namespace engine {

class ScrollView : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler,
                   public RaycastFilter {
 public:
  Ref<Node> content;
  Ref<Node> viewport;
  bool horizontal = false;
  bool vertical = true;
  bool clamped = true;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 40;
  Event onValueChanged;

  Node* viewportNode() const;
  // The content's rectangle and the viewport's, in the viewport's local space.
  Rect contentRect() const;
  Rect viewRect() const;

  // 0..1 on each axis: x 0 = left edge shown, 1 = right; y 0 = bottom shown, 1 = top. An axis
  // whose content fits the viewport reads x 0, y 1, and setting it does nothing.
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 value);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetVerticalNormalizedPosition(float value);
  void SetHorizontalNormalizedPosition(float value);

  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  bool isDragging() const { return dragging_; }

  void onInitializePotentialDrag(PointerEventData& e) override;
  void onBeginDrag(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;
  void onEndDrag(PointerEventData& e) override;
  void onScroll(PointerEventData& e) override;

  bool raycastPasses(const Node& candidate, Vec2 world) const override;

 protected:
  void update(float dt) override;
  void onDisable() override;

 private:
  // Moves the content by a vector of the viewport's local space.
  void moveContent(Vec2 delta);
  // The move that brings a content rectangle back into its allowed range (zero when clamping is
  // off or it is in range).
  Vec2 clampOffset(const Rect& contentRect) const;
  Vec2 localCursor(const PointerEventData& e, Vec2 screen) const;
  Vec2 axes() const { return {horizontal ? 1.f : 0.f, vertical ? 1.f : 0.f}; }
  void notifyIfMoved();

  bool dragging_ = false;
  int dragPointer_ = 0;
  Vec2 pointerStart_, contentStart_;
  Vec2 velocity_;
  Vec2 previous_;
  bool hasPrevious_ = false;
  Vec2 notified_{-1, -1};
};

}  // namespace engine
