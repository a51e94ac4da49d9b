// Input state for one frame: pointers (mouse buttons and touches), wheel, keys and typed text.
// A backend feeds events between frames; the UI's event dispatch and the game read the state.
//
// Pointer ids: touches use their finger id (0, 1, ...); mouse buttons use negative ids,
// -1 - button, so -1 is the primary (left) button, -2 the secondary, -3 the middle one.
// Positions are in screen pixels from the top-left corner of the framebuffer.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Pointer {
  int id = 0;
  Vec2 position;       // current position, screen pixels, top-left origin
  Vec2 pressPosition;  // where it went down
  bool held = false;   // down now (a cancelled touch stays held until it ends)
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  bool cancelled = false;
  bool isMouse() const { return id < 0; }
};

// The modifier keys held when a key went down.
struct KeyModifiers {
  bool ctrl = false;  // either Ctrl, or the command key of a Mac keyboard
  bool shift = false;
};

// One input event in arrival order, for dispatch.
struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, PointerCancel, Wheel, KeyDown, KeyUp, Text };
  Kind kind;
  int pointerId = 0;
  Vec2 position;     // pointer events and wheel: screen pixels
  Vec2 wheel;        // wheel: scroll amount, positive y = away from the user (scroll up)
  std::string text;  // keys: key name ("Return", "Backspace", "Left", "A", ...); text: UTF-8
  KeyModifiers modifiers;  // key down: held at that moment
};

class Input {
 public:
  // Called by the backend before it feeds the events of a new frame.
  void beginFrame();

  void pointerDown(int id, Vec2 position);
  void pointerMove(int id, Vec2 position);
  void pointerUp(int id, Vec2 position);
  void pointerCancel(int id);
  void mouseMove(Vec2 position);  // hover without a button
  void wheel(Vec2 amount, Vec2 position);
  void keyDown(const std::string& name);
  void keyUp(const std::string& name);
  void text(const std::string& utf8);

  // Pointers known this frame: held ones and those released in this frame.
  const std::vector<Pointer>& pointers() const { return pointers_; }
  const Pointer* pointer(int id) const;
  bool touchSupported() const { return touchSeen_; }
  // Touches (ids >= 0) present this frame.
  int touchCount() const;
  Vec2 mousePosition() const { return mouse_; }
  bool keyHeld(const std::string& name) const;
  bool keyPressed(const std::string& name) const;
  KeyModifiers modifiersHeld() const;

  const std::vector<InputEvent>& events() const { return events_; }

  // The framebuffer size in pixels (set by the backend).
  Vec2 screenSize() const { return screen_; }
  void setScreenSize(Vec2 size) { screen_ = size; }

 private:
  Pointer& slot(int id);

  std::vector<Pointer> pointers_;
  std::vector<InputEvent> events_;
  std::vector<std::string> keysHeld_, keysPressed_;
  Vec2 mouse_;
  Vec2 screen_{540, 960};
  bool touchSeen_ = false;
};

// The text clipboard as controls see it. The app driver provides the platform's (the window
// system's, or a stored text in headless runs) as the engine's service; controls that find none
// neither copy nor paste.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
};

}  // namespace engine
