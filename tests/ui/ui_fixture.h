// A small world for the UI tests: an engine with an Input service and an EventSystem, scenes
// built from JSON, and helpers that feed pointer events frame by frame. The default camera
// maps one world unit to one screen pixel, with the world origin at the screen centre
// (270, 480) and y up.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace ui_test {

// Shared record of what the probes saw, in order.
std::vector<std::string>& journal();

// Bindable methods that write to the journal.
class Counter : public engine::Component {
 public:
  std::string tag = "c";
  int count = 0;
  std::string lastText;
  float lastFloat = -1;
  void Count() {
    ++count;
    journal().push_back(tag + ".Count");
  }
  void Take(int v) { journal().push_back(tag + ".Take(" + std::to_string(v) + ")"); }
  void Say(std::string text) {
    lastText = text;
    journal().push_back(tag + ".Say(" + text + ")");
  }
  void Amount(float v) { lastFloat = v; }
};

// Journals every pointer event kind it is sent ("tag.down", "tag.click" ...); can mark events
// used.
class Probe : public engine::Component,
              public engine::PointerDownHandler,
              public engine::PointerUpHandler,
              public engine::PointerClickHandler,
              public engine::PointerEnterHandler,
              public engine::PointerExitHandler {
 public:
  std::string tag = "p";
  bool useEvents = false;
  void onPointerDown(engine::PointerEventData& e) override { note("down", e); }
  void onPointerUp(engine::PointerEventData& e) override { note("up", e); }
  void onPointerClick(engine::PointerEventData& e) override { note("click", e); }
  void onPointerEnter(engine::PointerEventData& e) override { note("enter", e); }
  void onPointerExit(engine::PointerEventData& e) override { note("exit", e); }

 private:
  void note(const char* what, engine::PointerEventData& e) {
    journal().push_back(tag + "." + what);
    if (useEvents) e.use();
  }
};

// Journals every trigger entry through the EventTrigger's virtual handlers.
class TriggerProbe : public engine::EventTrigger {
 public:
  std::string tag = "t";
  void onPointerDown(engine::PointerEventData& e) override {
    journal().push_back(tag + ".down");
    EventTrigger::onPointerDown(e);
  }
  void onPointerUp(engine::PointerEventData& e) override { journal().push_back(tag + ".up"); }
  void onPointerClick(engine::PointerEventData& e) override { journal().push_back(tag + ".click"); }
  void onInitializePotentialDrag(engine::PointerEventData& e) override {
    journal().push_back(tag + ".potential");
  }
  void onBeginDrag(engine::PointerEventData& e) override { journal().push_back(tag + ".begin"); }
  void onDrag(engine::PointerEventData& e) override { journal().push_back(tag + ".drag"); }
  void onEndDrag(engine::PointerEventData& e) override { journal().push_back(tag + ".end"); }
  void onScroll(engine::PointerEventData& e) override { journal().push_back(tag + ".scroll"); }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds a scene from JSON text and runs one frame so its components start.
  engine::Scene* load(const std::string& json, const std::string& name = "Screen");
  // One frame under the kit's policy (tests/support/frame_step.h); `feed` adds this frame's
  // input events.
  void frame(const std::function<void(engine::Input&)>& feed = {});
  static engine::Vec2 screen(engine::Vec2 world) { return {270 + world.x, 480 - world.y}; }
  // Down and up at a world point, in two frames (or one).
  void tap(engine::Vec2 world, int pointer = -1, bool oneFrame = false);
  // Down at `from`, moves in `steps` equal steps to `to` (one frame each), up at `to`.
  void drag(engine::Vec2 from, engine::Vec2 to, int steps = 4, int pointer = -1);
  engine::Node* node(const std::string& path) { return eng->scenes().findNode(path); }
  template <class T>
  T* get(const std::string& path) {
    engine::Node* n = node(path);
    return n ? n->getComponent<T>() : nullptr;
  }

  std::string dir;
  engine::Input input;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::EventSystem> events;
};

}  // namespace ui_test
