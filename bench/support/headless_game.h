// The game as the program runs it headless, for benchmarks: the root scene on the built assets
// (WARDROBE_BENCH_ASSET_DIR, or WARDROBE_ASSET_DIR when set), the software renderer into a
// framebuffer of the screen's size, input, events, assets, and HTTP when asked for (without it
// the network parts stay idle). The data folder is the
// caller's (engine::platform::setDataDir) before the game is made.
#pragma once

#include <cstdlib>
#include <memory>

#include "engine/assets/assets.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/net/http.h"
#include "engine/platform/backend.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include "src/frame/main_scene_class.h"
#include "src/state/table_assets.h"

namespace wardrobe_bench {

inline constexpr float kDt = 1.0f / 60;

struct HeadlessGame {
  engine::Input input;
  engine::Bitmap framebuffer;
  std::unique_ptr<engine::Backend> backend;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<engine::EventSystem> events;
  std::unique_ptr<engine::Assets> assets;
  std::unique_ptr<engine::HttpClient> http;

  explicit HeadlessGame(int width = 540, int height = 960, bool withHttp = false) : framebuffer(width, height) {
    engine::BackendConfig config;
    config.width = width;
    config.height = height;
    backend = engine::createHeadlessBackend(config);
    input.setScreenSize({float(width), float(height)});
    const char* dir = std::getenv("WARDROBE_ASSET_DIR");
    eng = std::make_unique<engine::Engine>(engine::EngineConfig{dir ? dir : WARDROBE_BENCH_ASSET_DIR});
    eng->provide(&input);
    eng->provide(backend.get());
    render = std::make_unique<engine::RenderSystem>(*eng, framebuffer);
    events = std::make_unique<engine::EventSystem>(*eng);
    assets = std::make_unique<engine::Assets>(*eng);
    if (withHttp) http = std::make_unique<engine::HttpClient>(*eng);
    state::UseAssetsForTables(*assets);
    if (!eng->scenes().loadRoot("MainScene").ok()) std::abort();
  }
  // The services go before the engine that they registered with.
  ~HeadlessGame() {
    http.reset();
    events.reset();
    render.reset();
    assets.reset();
    eng.reset();
  }
  void Frame() {
    input.beginFrame();
    eng->frame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Presses and releases on a node's centre, as a player would (two frames).
  void Tap(engine::Node& n) {
    auto at = events->screenPointOf(n);
    if (!at) return Frame();
    input.beginFrame();
    input.pointerDown(-1, *at);
    eng->frame(kDt);
    input.beginFrame();
    input.pointerUp(-1, *at);
    eng->frame(kDt);
  }
  // The component T on the node at `path` of the loaded scene `scene`, or null.
  template <class T>
  T* Controller(const char* scene, const char* path) {
    engine::Scene* s = eng->scenes().find(scene);
    engine::Node* n = s ? s->findPath(path) : nullptr;
    return n ? n->getComponent<T>() : nullptr;
  }
  MainSceneClass* Root() {
    engine::Node* n = eng->scenes().findNode("MainSceneCamera");
    return n ? n->getComponent<MainSceneClass>() : nullptr;
  }
};

}  // namespace wardrobe_bench
