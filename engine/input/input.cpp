/*
 * Turns pointer, wheel, key and text reports into two views of a frame: state to query and an
 * ordered event list. A press or release updates the state and then appends its event. beginFrame
 * must run before a frame's reports, since it drops the previous frame's events, press flags and
 * released pointers, while held pointers and keys carry over.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

void Input::beginFrame() {
  std::erase_if(pointers_, [](const Pointer& p) { return !p.held; });
  for (auto& p : pointers_) p.pressedThisFrame = p.releasedThisFrame = false;
  events_.clear();
  keysPressed_.clear();
}

Pointer& Input::slot(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

const Pointer* Input::pointer(int id) const {
  for (const auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void Input::pointerDown(int id, Vec2 position) {
  if (id >= 0) touchSeen_ = true;
  Pointer& p = slot(id);
  p.position = p.pressPosition = position;
  p.held = true;
  // releasedThisFrame is left alone, so an up and a new down of one id within a frame leave both
  // flags set.
  p.pressedThisFrame = true;
  p.cancelled = false;
  if (id < 0) mouse_ = position;
  events_.push_back({InputEvent::Kind::PointerDown, id, position, {}, {}, {}});
}

void Input::pointerMove(int id, Vec2 position) {
  if (id < 0) mouse_ = position;
  for (auto& p : pointers_)
    if (p.id == id && p.held) {
      p.position = position;
      events_.push_back({InputEvent::Kind::PointerMove, id, position, {}, {}, {}});
    }
}

void Input::pointerUp(int id, Vec2 position) {
  if (id < 0) mouse_ = position;
  for (auto& p : pointers_)
    if (p.id == id && p.held) {
      p.position = position;
      p.held = false;
      p.releasedThisFrame = true;
      events_.push_back({InputEvent::Kind::PointerUp, id, position, {}, {}, {}});
    }
}

void Input::pointerCancel(int id) {
  for (auto& p : pointers_)
    if (p.id == id && p.held) {
      // held stays true, so the pointerUp that follows still finds this pointer and reports it.
      p.cancelled = true;
      events_.push_back({InputEvent::Kind::PointerCancel, id, p.position, {}, {}, {}});
    }
}

void Input::mouseMove(Vec2 position) {
  mouse_ = position;
  // One event per held button: with left and right down, a move adds events for -1 and -2.
  for (auto& p : pointers_)
    if (p.id < 0 && p.held) pointerMove(p.id, position);
}

void Input::wheel(Vec2 amount, Vec2 position) {
  events_.push_back({InputEvent::Kind::Wheel, -1, position, amount, {}, {}});
}

void Input::keyDown(const std::string& name) {
  // A repeated down is held once but counts as pressed again. Adding the name before
  // modifiersHeld() runs makes the down of Left Shift itself report shift.
  if (!keyHeld(name)) keysHeld_.push_back(name);
  keysPressed_.push_back(name);
  events_.push_back({InputEvent::Kind::KeyDown, 0, {}, {}, name, modifiersHeld()});
}

void Input::keyUp(const std::string& name) {
  // keysPressed_ keeps the name, so a key that goes down and up within one frame still reads as
  // pressed.
  std::erase(keysHeld_, name);
  events_.push_back({InputEvent::Kind::KeyUp, 0, {}, {}, name, {}});
}

void Input::text(const std::string& utf8) { events_.push_back({InputEvent::Kind::Text, 0, {}, {}, utf8, {}}); }

int Input::touchCount() const {
  return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.id >= 0; }));
}

bool Input::keyHeld(const std::string& name) const {
  return std::find(keysHeld_.begin(), keysHeld_.end(), name) != keysHeld_.end();
}

bool Input::keyPressed(const std::string& name) const {
  return std::find(keysPressed_.begin(), keysPressed_.end(), name) != keysPressed_.end();
}

KeyModifiers Input::modifiersHeld() const {
  return {keyHeld("Left Ctrl") || keyHeld("Right Ctrl") || keyHeld("Left GUI") || keyHeld("Right GUI"),
          keyHeld("Left Shift") || keyHeld("Right Shift")};
}

}  // namespace engine
