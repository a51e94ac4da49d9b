// One headless game per test: a real input state, headless backend, render, event and asset
// services on the built assets (plus data files of the test's own), a data folder of its own,
// the warnings it logs, and the global game state at its start-of-program defaults. Frames
// follow the kit's one policy for background work (tests/support/frame_step.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "engine/platform/paths.h"
#include "engine/platform/services.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include "src/state/table_assets.h"
#include "tests/state/state_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/frame_step.h"
#include "tests/support/log_capture.h"

namespace wardrobe_test {

class GameTest : public GlobalStateTest {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    GlobalStateTest::SetUp();
    engine::platform::setDataDir(data.path());
  }
  void TearDown() override {
    events.reset();
    render.reset();
    assets.reset();
    eng.reset();
    backend.reset();
    GlobalStateTest::TearDown();
  }

  // An asset of the test's own under `key`, added to the built index by StartEngine().
  void AddData(const std::string& key, engine::AssetKind kind, const std::vector<uint8_t>& bytes) {
    auto path = extraDir.path() / (key + (kind == engine::AssetKind::Table ? ".json" : ".bin"));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    extra.push_back({key, kind, path, "", ""});
  }

  // The engine and its services on a screen of that size, with no scene loaded yet.
  void StartEngine(int width = 540, int height = 960) {
    const char* assetDir = std::getenv("WARDROBE_ASSET_DIR");
    ASSERT_NE(assetDir, nullptr);
    engine::BackendConfig config;
    config.width = width;
    config.height = height;
    backend = engine::createHeadlessBackend(config);
    input.setScreenSize({float(width), float(height)});
    framebuffer = engine::Bitmap(width, height);
    eng = std::make_unique<engine::Engine>(engine::EngineConfig{assetDir});
    eng->provide(&input);
    eng->provide<engine::Clipboard>(&clipboard);
    eng->provide(backend.get());
    render = std::make_unique<engine::RenderSystem>(*eng, framebuffer);
    events = std::make_unique<engine::EventSystem>(*eng);
    if (extra.empty()) {
      assets = std::make_unique<engine::Assets>(*eng);
    } else {
      auto index = engine::AssetIndex::load(std::filesystem::path(assetDir) / "index.json");
      ASSERT_TRUE(index.ok()) << index.error().message;
      engine::AssetIndex all = std::move(index.value());
      for (auto& e : extra) ASSERT_TRUE(all.add(e).ok()) << e.key;
      assets = std::make_unique<engine::Assets>(*eng, std::move(all));
    }
    state::UseAssetsForTables(*assets);
  }

  // StartEngine(), then the root scene loaded as the program does; with a document, that
  // scene is the root scene instead.
  void Start(int width = 540, int height = 960, const std::string& root = "MainScene",
             const nlohmann::json* doc = nullptr) {
    StartEngine(width, height);
    if (HasFatalFailure()) return;
    if (doc) {
      auto scene = eng->scenes().loadFromJson(root, *doc, root + ".json");
      ASSERT_TRUE(scene.ok()) << scene.error().message;
    } else {
      engine::Status s = eng->scenes().loadRoot(root);
      ASSERT_TRUE(s.ok()) << s.error().message;
    }
  }

  // One frame after the background work queued so far; `feed` adds this frame's input events.
  void Frame(const std::function<void(engine::Input&)>& feed = {}, float dt = kDt) {
    stepFrame(*eng, input, feed, dt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames that do not wait for background work: the policy's one exception, for a test about
  // work still running across frames.
  void FramesWithoutWaiting(int n) {
    for (int i = 0; i < n; ++i) stepFrameWithoutWaiting(*eng, input, {}, kDt);
  }
  // Runs frames until `done` holds; false after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // Presses and releases the primary pointer on a node's centre (two frames).
  void Tap(engine::Node& n) {
    auto at = events->screenPointOf(n);
    ASSERT_TRUE(at.has_value()) << n.path() << " is not shown";
    Frame([&](engine::Input& in) { in.pointerDown(-1, *at); });
    Frame([&](engine::Input& in) { in.pointerUp(-1, *at); });
  }

  engine::Node* Find(const std::string& path) { return eng->scenes().findNode(path); }

  // Files in the data folder (saves, settings).
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(data.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(data.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Logged(const std::string& part) const { return warnings.contains(part); }

  LogCapture warnings{engine::log::Level::Warning};
  TempDir data;
  TempDir extraDir;
  std::vector<engine::AssetEntry> extra;
  engine::Input input;
  engine::platform::SystemClipboard clipboard;  // headless: a stored text, as the harness sets it
  engine::Bitmap framebuffer;
  std::unique_ptr<engine::Backend> backend;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<engine::EventSystem> events;
  std::unique_ptr<engine::Assets> assets;
};

}  // namespace wardrobe_test
