// Pointer and keyboard dispatch to the components of the loaded scenes.
//
// The EventSystem runs in the frame's Input stage. For every pointer event of the frame, in
// arrival order, it finds the node under the pointer (hit testing in reverse draw order: cameras
// from the top one down, nodes in the render traversal's order backwards, only nodes with a
// raycast target) and sends
// the event to the nearest node, from the hit upwards, that has a handler for it:
//
//   down     PointerDownHandler, at the press; the node that takes it is the pressed node (or,
//            without one, the nearest click handler).
//   potential drag  InitializePotentialDragHandler, at the press, on the nearest DragHandler.
//   begin drag, drag  once the pointer moved dragThreshold screen pixels from its press; when
//            the dragged node is not the pressed one, the press ends there (up, no click).
//   up       to the pressed node, at the release.
//   click    to the pressed node, when it is also the click handler under the release point.
//   end drag to the dragged node, after up and click.
//   scroll   the wheel, to the nearest ScrollHandler under the mouse.
//   enter/exit  every node on the path from the node under the pointer to the common ancestor
//            with the previous one (no bubbling).
//
// Every handler of the chosen node gets the event, in component order, unless one marks it used.
// Only components that are enabled and active in the tree take events; a node destroyed during
// a gesture simply stops receiving it.
//
// Keyboard: one component at a time has the keyboard focus (a text field after a click); key and
// text events go to it. A press anywhere outside the focused node takes the focus away.
//
// Screen positions are framebuffer pixels from the top-left corner, as Input gives them.
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/input/input.h"
#include "engine/render/render.h"

namespace engine {

class Component;
class Engine;
class Node;
class Scene;
struct InputEvent;

// How one camera maps the screen to the world, for hit testing: the render camera's view
// (OrthoCamera, centred on `position`, 2 * orthographicSize world units over the height of
// `screenRect`) placed on the screen.
struct RaycastCamera {
  Vec2 position;
  float orthographicSize = 480;
  Rect screenRect;                  // pixels it draws into, x/y = top-left corner
  float depth = 0;                  // higher draws later, on top
  uint32_t cullingMask = ~0u;       // bit n set: draws nodes of layer n
  const Scene* scene = nullptr;     // draws only this scene's nodes; nullptr: every loaded scene

  bool draws(const Node& node) const;
  OrthoCamera view() const;
  Vec2 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec2 world) const;
};

// A component that makes its node catch pointers (an image with input blocking, a blocker).
class RaycastTarget {
 public:
  virtual ~RaycastTarget() = default;
  // True when the world point lies on this target and the target is meant to catch it.
  virtual bool raycastHit(Vec2 world) const = 0;
};

// A component that limits hits on its node's descendants (a scroll view's viewport, a mask).
class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  // False to refuse a hit on `candidate` (this node or a descendant) at the world point.
  virtual bool raycastPasses(const Node& candidate, Vec2 world) const = 0;
};

// True when the world point lies inside the node's rectangle (rotation and scale included).
bool nodeContainsWorldPoint(const Node& node, Vec2 world);

// The state of one pointer's gesture, handed to every handler. Handlers may read it, mark it
// used, or clear useDragThreshold when the drag should begin on the first movement.
struct PointerEventData {
  int pointerId = 0;          // touches: finger id; mouse: -1 - button
  Vec2 position;              // now, screen pixels
  Vec2 pressPosition;         // where it went down
  Vec2 delta;                 // since the previous event of this pointer
  Vec2 scrollDelta;           // wheel events: positive y = away from the user
  RaycastCamera camera;       // the camera of the press (wheel and hover: of the hit)
  Ref<Node> hit;              // the node under the pointer at this event
  Ref<Node> pointerEnter;     // the node the pointer is over (hover)
  Ref<Node> pointerPress;     // the node that took the press; cleared when the press ends early
  Ref<Node> rawPointerPress;  // the node hit at the press
  Ref<Node> pointerDrag;      // the node that takes the drag
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  bool used = false;

  void use() { used = true; }
  // Touches and the primary mouse button; the other mouse buttons do not click or drag lists.
  bool isPrimary() const { return pointerId >= -1; }
  Vec2 worldPosition() const { return camera.screenToWorld(position); }
  Vec2 screenToWorld(Vec2 screen) const { return camera.screenToWorld(screen); }
};

// Handler interfaces: a component implements those it wants.
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void onPointerEnter(PointerEventData& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void onPointerExit(PointerEventData& e) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(PointerEventData& e) = 0;
};
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void onBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void onEndDrag(PointerEventData& e) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void onScroll(PointerEventData& e) = 0;
};

// A component that answers the back key (Escape, and the phone's back button) while no field has
// the keyboard focus. The topmost active one (the hit-testing order) is asked first; it returns
// true when it took the press, else the next one below is asked.
class BackHandler {
 public:
  virtual ~BackHandler() = default;
  virtual bool onBackKey() = 0;
};

// A component that can hold the keyboard focus.
class KeyboardHandler {
 public:
  virtual ~KeyboardHandler() = default;
  virtual void onFocusGained() {}
  virtual void onFocusLost() {}
  // Key names as Input gives them ("Backspace", "Left", "Return", "A" ...), with the modifier
  // keys held as it went down.
  virtual void onKeyDown(const std::string& key, KeyModifiers held) {}
  // Typed text, UTF-8 as the backend delivered it (not yet validated).
  virtual void onTextInput(const std::string& text) {}
};

struct RaycastHit {
  Node* node = nullptr;
  RaycastCamera camera;
  Vec2 world;
};

class EventSystem {
 public:
  // Fills `out` with the cameras that draw to the screen, in drawing order (ascending depth; of
  // equal depths the later one draws on top), for a screen of that size.
  using CameraSource =
      std::function<void(Engine&, Vec2 screenSize, std::vector<RaycastCamera>& out)>;

  // Adds the Input-stage hook and provides itself as the engine's EventSystem service. Create it
  // after the backend's own Input hook (if it has one) so the frame's events are in by then, and
  // destroy it before the engine. Each frame it reads the engine's Input service.
  explicit EventSystem(Engine& engine);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // Movement in screen pixels from the press before a drag begins.
  float dragThreshold = 10;
  // When false, no pointer events are dispatched (keys still reach the focus).
  bool pointerInputEnabled = true;

  // Replaces where the cameras come from. The default uses the render subsystem's cameras when
  // it has any, else one camera of orthographic size 480 centred on the origin over the screen.
  void setCameraSource(CameraSource source) { cameraSource_ = std::move(source); }
  // The screen-drawing cameras, the top one first.
  std::vector<RaycastCamera> cameras() const;
  // The node under a screen point, if any.
  std::optional<RaycastHit> raycast(Vec2 screen) const;
  // A node's rectangle on the screen (bounding box, pixels, x/y = top-left corner) through the
  // top camera that draws it; nothing when the node is not active in the tree.
  std::optional<Rect> screenRect(const Node& node) const;
  // The centre of screenRect: where a tap on the node should land.
  std::optional<Vec2> screenPointOf(const Node& node) const;

  // Dispatches the events of one frame (the hook calls this with the engine's Input service).
  void process(const Input& input);

  // The gesture state of a pointer that is down now (or was released this frame).
  const PointerEventData* pointer(int id) const;

  // Keyboard focus. The component must implement KeyboardHandler (else the focus is cleared).
  Component* focus() const { return focus_.get(); }
  void setFocus(Component* component);
  // True while a focused component wants typed text (the backend shows the on-screen keyboard).
  bool textInputWanted() const { return focus_.get() != nullptr; }

 private:
  void pointerDown(int id, Vec2 pos);
  void pointerMove(int id, Vec2 pos);
  void pointerUp(int id, Vec2 pos, bool cancelled);
  void wheel(Vec2 pos, Vec2 amount);
  void key(const InputEvent& event);
  void back();
  void updateHover(PointerEventData& data, Node* now);
  void checkFocus();
  Vec2 screenSize() const;

  Engine& engine_;
  int hook_ = 0;
  CameraSource cameraSource_;
  const Input* input_ = nullptr;  // during process()
  struct Slot {
    PointerEventData data;
    bool released = false;
  };
  std::map<int, Slot> pointers_;
  PointerEventData hover_;  // the mouse without a button
  Vec2 lastMouse_{-1, -1};
  Ref<Component> focus_;
};

}  // namespace engine
