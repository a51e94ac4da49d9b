// The game's root scene ("MainScene") on the built assets, run headless frame by frame with a
// real input state, backend, event and render system, asset service and a data folder of its
// own. Every test starts from the program's start-of-run state.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "engine/platform/paths.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include <nlohmann/json.hpp>
#include "src/frame/boot_scene.h"
#include "src/frame/camera_awake.h"
#include "src/frame/main_scene_class.h"
#include "src/state/table_assets.h"
#include "tests/state/state_fixture.h"
#include "tests/state/temp_dir.h"
#include "tests/support/log_capture.h"

class FrameTest : public GlobalStateTest {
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

  // Starts the run on a screen of that size; the root scene is loaded as the program does.
  // With a document, that scene is the root scene instead.
  void Start(int width = 540, int height = 960, const std::string& root = "MainScene",
             const nlohmann::json* doc = nullptr) {
    engine::BackendConfig config;
    config.width = width;
    config.height = height;
    backend = engine::createHeadlessBackend(config);
    input.setScreenSize({float(width), float(height)});
    framebuffer = engine::Bitmap(width, height);
    eng = std::make_unique<engine::Engine>(engine::EngineConfig{std::getenv("WARDROBE_ASSET_DIR")});
    eng->provide(&input);
    eng->provide(backend.get());
    render = std::make_unique<engine::RenderSystem>(*eng, framebuffer);
    events = std::make_unique<engine::EventSystem>(*eng);
    assets = std::make_unique<engine::Assets>(*eng);
    state::UseAssetsForTables(*assets);
    if (doc) {
      auto scene = eng->scenes().loadFromJson(root, *doc, root + ".json");
      ASSERT_TRUE(scene.ok()) << scene.error().message;
    } else {
      engine::Status s = eng->scenes().loadRoot(root);
      ASSERT_TRUE(s.ok()) << s.error().message;
    }
  }
  // Boots on a first start until the root object has switched to the title.
  void StartAtTitle() {
    Start();
    ASSERT_TRUE(RunUntil([&] { return Root()->m_scene == "TitleScene"; }));
    Frames(3);
  }

  // A screen controller of its own in a scene beside the root, for driving the scene base.
  class Probe : public ParentScene {
   public:
    using ParentScene::ParentUpdate;
  };
  Probe* AddProbe() {
    auto scene = eng->scenes().loadFromJson("Probe", nlohmann::json::parse(R"({"nodes": [{"name": "Probe"}]})"), "probe.json");
    EXPECT_TRUE(scene.ok());
    auto* probe = scene.value()->findPath("Probe")->addComponent<Probe>();
    Frame();  // its start finds the shared objects
    return probe;
  }

  // One frame; `feed` adds this frame's input events.
  void Frame(const std::function<void(engine::Input&)>& feed = {}) {
    input.beginFrame();
    if (feed) feed(input);
    eng->frame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs frames until `done` holds; false after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // Presses and releases the primary button on a node's centre (two frames).
  void Tap(engine::Node& n) {
    auto at = events->screenPointOf(n);
    ASSERT_TRUE(at.has_value()) << n.path() << " is not shown";
    Frame([&](engine::Input& in) { in.pointerDown(-1, *at); });
    Frame([&](engine::Input& in) { in.pointerUp(-1, *at); });
  }

  engine::Node* Find(const std::string& path) { return eng->scenes().findNode(path); }
  MainSceneClass* Root() {
    engine::Node* n = Find("MainSceneCamera");
    return n ? n->getComponent<MainSceneClass>() : nullptr;
  }
  BootScene* BootCtl() {
    engine::Scene* scene = eng->scenes().find("BootScene");
    engine::Node* n = scene ? scene->findPath("Boot") : nullptr;
    return n ? n->getComponent<BootScene>() : nullptr;
  }
  float MixerValue(const std::string& name) {
    float db = 12345;
    Root()->m_mixer->GetFloat(name, db);
    return db;
  }

  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(data.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(data.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Logged(const std::string& part) const { return warnings.contains(part); }

  wardrobe_test::LogCapture warnings{engine::log::Level::Warning};
  TempDir data;
  engine::Input input;
  engine::Bitmap framebuffer;
  std::unique_ptr<engine::Backend> backend;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<engine::EventSystem> events;
  std::unique_ptr<engine::Assets> assets;
};
