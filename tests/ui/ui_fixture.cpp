/*
 * Drives an engine with made-up pointer input. load parses a scene and steps one frame; tap and
 * drag turn world points into screen points and pass them to frame, which steps the engine with
 * those events. Handlers reached that way append to one journal shared by the process, so SetUp
 * empties it before each test.
 */
#include "ui_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/frame_step.h"

using namespace engine;

namespace ui_test {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

WARDROBE_COMPONENT(Counter, "TestCounter") {
  t.field("tag", &Counter::tag);
  t.method("Count", &Counter::Count);
  t.method("Take", &Counter::Take);
  t.method("Say", &Counter::Say);
  t.method("Amount", &Counter::Amount);
}

WARDROBE_COMPONENT(Probe, "TestProbe") {
  t.field("tag", &Probe::tag);
  t.field("useEvents", &Probe::useEvents);
}

WARDROBE_COMPONENT(TriggerProbe, "TestTriggerProbe") {
  t.base("EventTrigger");
  t.field("tag", &TriggerProbe::tag);
}

void UiTest::SetUp() {
  journal().clear();
  // The process id and test name keep the folders of tests running in parallel apart.
  dir = (std::filesystem::temp_directory_path() /
         ("wardrobe-ui-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .string();
  std::filesystem::create_directories(dir);
  eng = std::make_unique<Engine>(EngineConfig{dir});
  eng->provide(&input);
  events = std::make_unique<EventSystem>(*eng);
}

void UiTest::TearDown() {
  // The event system was built on the engine, so it goes first. The engine then lets go of input,
  // which the fixture owns, before being destroyed.
  events.reset();
  eng->provide<Input>(nullptr);
  eng.reset();
  std::filesystem::remove_all(dir);
}

Scene* UiTest::load(const std::string& text, const std::string& name) {
  auto doc = nlohmann::json::parse(text);
  auto scene = eng->scenes().loadFromJson(name, doc, name + ".json");
  // A failed load is recorded without stopping the test, so the caller can receive null.
  EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error().message);
  frame();
  return scene.ok() ? scene.value() : nullptr;
}

void UiTest::frame(const std::function<void(Input&)>& feed) {
  wardrobe_test::stepFrame(*eng, input, feed, 1 / 60.f);
}

void UiTest::tap(Vec2 world, int pointer, bool oneFrame) {
  Vec2 at = screen(world);
  if (oneFrame) {
    frame([&](Input& in) {
      in.pointerDown(pointer, at);
      in.pointerUp(pointer, at);
    });
    return;
  }
  frame([&](Input& in) { in.pointerDown(pointer, at); });
  frame([&](Input& in) { in.pointerUp(pointer, at); });
}

void UiTest::drag(Vec2 from, Vec2 to, int steps, int pointer) {
  frame([&](Input& in) { in.pointerDown(pointer, screen(from)); });
  for (int i = 1; i <= steps; ++i) {
    // Counting from 1 skips the start point and makes the last move land on the end point.
    Vec2 p = from + (to - from) * (static_cast<float>(i) / steps);
    frame([&](Input& in) { in.pointerMove(pointer, screen(p)); });
  }
  frame([&](Input& in) { in.pointerUp(pointer, screen(to)); });
}

}  // namespace ui_test
