// Per-frame cost of 200 running animation controllers against updating the same node
// properties by hand. Each of the 200 nodes has a panel and an icon child; every frame moves the
// panel (three position keys), scales it (ease-out), turns the icon and fades its image: four
// properties, 800 writes a frame. The controller variant plays a looping one-second clip; the
// hand variant is a component whose update computes the same curves and writes the same
// fields. The empty variant is the same tree with neither, the frame's fixed cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/render/image_component.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kControllers = 200;
constexpr float kDt = 1 / 60.f;

// The clip's curves written out by hand.
class HandAnimated : public Component {
 public:
  Node* panel = nullptr;
  Node* icon = nullptr;
  Image* tint = nullptr;
  float time = 0;

 protected:
  void awake() override {
    panel = node().findChild("Panel");
    icon = node().findChild("Panel/Icon");
    tint = icon->getComponent<Image>();
  }
  void update(float dt) override {
    time = std::fmod(time + dt, 1.f);
    float t = time;
    // position: (0,0) -> (40,10) at 0.5 -> (0,0) at 1
    float u = t < 0.5f ? t / 0.5f : (t - 0.5f) / 0.5f;
    Vec2 a = t < 0.5f ? Vec2{0, 0} : Vec2{40, 10};
    Vec2 b = t < 0.5f ? Vec2{40, 10} : Vec2{0, 0};
    panel->position = a + (b - a) * u;
    float e = t * (2 - t);  // ease-out 0.5 -> 1
    float s = 0.5f + 0.5f * e;
    panel->scale = {s, s};
    icon->rotation = 360 * t;
    tint->color.a = 1 - t;
  }
};
WARDROBE_COMPONENT(HandAnimated, "BenchHandAnimated") {}

struct Fixture {
  fs::path dir;
  std::unique_ptr<Engine> engine;

  explicit Fixture(const std::string& component) {
    dir = fs::temp_directory_path() / ("wardrobe_anim_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "anim");
    std::ofstream(dir / "anim/Bench.clip.json") << R"({"length": 1, "tracks": [
      {"path": "Panel", "property": "position", "keys": [{"t": 0, "v": [0, 0]}, {"t": 0.5, "v": [40, 10]}, {"t": 1, "v": [0, 0]}]},
      {"path": "Panel", "property": "scale", "keys": [{"t": 0, "v": 0.5}, {"t": 1, "v": 1, "curve": "easeOut"}]},
      {"path": "Panel/Icon", "property": "rotation", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 360}]},
      {"path": "Panel/Icon", "property": "alpha", "keys": [{"t": 0, "v": 1}, {"t": 1, "v": 0}]}]})";
    std::ofstream(dir / "anim/Bench.controller.json") << R"({
      "parameters": [{"name": "Start", "type": "bool"}],
      "layers": [{"default": "Loop", "states": [
        {"name": "Loop", "clip": "anim/Bench.clip.json", "loop": true}, {"name": "Off"}],
        "transitions": [{"from": "Loop", "to": "Off", "conditions": [{"if": "Start"}], "exitTime": 2}]}]})";
    engine = std::make_unique<Engine>(EngineConfig{dir});
    nlohmann::json nodes = nlohmann::json::array();
    for (int i = 0; i < kControllers; ++i) {
      nlohmann::json n = nlohmann::json::parse(R"({"children": [{"name": "Panel",
          "children": [{"name": "Icon", "components": [{"type": "Image"}]}]}]})");
      n["name"] = "Item" + std::to_string(i);
      if (component == "Animator")
        n["components"] = nlohmann::json::parse(R"([{"type": "Animator", "controller": "anim/Bench.controller.json"}])");
      else if (!component.empty())
        n["components"] = nlohmann::json::array({nlohmann::json{{"type", component}}});
      nodes.push_back(n);
    }
    auto scene = engine->scenes().loadFromJson("Bench", nlohmann::json{{"nodes", nodes}}, "bench.json");
    if (!scene) std::abort();
    for (int i = 0; i < 3; ++i) engine->frame(kDt);
  }
  ~Fixture() {
    engine.reset();
    fs::remove_all(dir);
  }
};

void run(benchmark::State& state, const std::string& component) {
  Fixture f(component);
  for (auto _ : state) f.engine->frame(kDt);
  state.SetItemsProcessed(state.iterations() * kControllers);
}

void BM_Frame_200Controllers(benchmark::State& state) { run(state, "Animator"); }
void BM_Frame_200ByHand(benchmark::State& state) { run(state, "BenchHandAnimated"); }
void BM_Frame_Empty(benchmark::State& state) { run(state, ""); }

BENCHMARK(BM_Frame_200Controllers);
BENCHMARK(BM_Frame_200ByHand);
BENCHMARK(BM_Frame_Empty);

}  // namespace

BENCHMARK_MAIN();
