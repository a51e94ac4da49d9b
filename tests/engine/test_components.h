// Small component types used by the core tests: they record their life-cycle calls.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace testing_components {

// A shared journal of "Name.call" entries, in call order.
std::vector<std::string>& journal();

// Its overrides write "tag.call" to the journal, so giving each instance its own tag tells them
// apart. The fields cover the kinds of value a scene file can set.
class Recorder : public engine::Component {
 public:
  std::string tag = "r";
  int number = 0;
  float amount = 0;
  bool flag = false;
  engine::Color tint;
  engine::Vec2 offset;
  std::vector<int> numbers;
  engine::Ref<engine::Node> other;
  engine::Ref<Recorder> peer;
  engine::Ref<engine::Component> anyComponent;
  std::vector<engine::Ref<engine::Node>> list;
  engine::Event onPoke;
  // Results for tests to read: counted or stored by the calls below, not set from a scene.
  int updates = 0;
  int lastArg = 0;
  std::string lastText;
  bool destroyInUpdate = false;

  void Poke() { journal().push_back(tag + ".Poke"); }
  void PokeWith(int v) { lastArg = v; journal().push_back(tag + ".PokeWith"); }
  // Leaves no journal entry; its effect shows only in lastText.
  void Say(std::string text) { lastText = std::move(text); }

 protected:
  void awake() override { journal().push_back(tag + ".awake"); }
  void onEnable() override { journal().push_back(tag + ".enable"); }
  void start() override { journal().push_back(tag + ".start"); }
  void update(float) override {
    ++updates;
    journal().push_back(tag + ".update");
    // Comes after the journal entry, so the update is still recorded. The node is only marked here
    // and torn down after the frame's updates.
    if (destroyInUpdate) node().destroy();
  }
  void onDisable() override { journal().push_back(tag + ".disable"); }
  void onDestroy() override { journal().push_back(tag + ".destroy"); }
};

}  // namespace testing_components
