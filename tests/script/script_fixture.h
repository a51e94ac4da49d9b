// A headless engine on the built assets plus data files of the test's own (story sources
// compiled by wardrobe-advc, or text tables, written into a temporary folder and indexed by
// key), with the story layer prefab instantiated in a scene of its own and a fade overlay
// beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include "src/frame/bo_mat_script.h"
#include "src/script/tev_script.h"
#include "src/state/table_assets.h"
#include "tests/state/state_fixture.h"
#include "tests/state/temp_dir.h"

inline std::vector<uint8_t> Words(std::initializer_list<int32_t> ws) {
  std::vector<uint8_t> out;
  for (int32_t v : ws)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
  return out;
}

class ScriptTest : public GlobalStateTest {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void TearDown() override {
    events.reset();
    render.reset();
    assets.reset();
    eng.reset();
    backend.reset();
    GlobalStateTest::TearDown();
  }

  // A data file of the test's own under `key`.
  void AddData(const std::string& key, engine::AssetKind kind, const std::vector<uint8_t>& bytes) {
    auto path = dir.path() / (key + (kind == engine::AssetKind::Table ? ".json" : ".bin"));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    extra.push_back({key, kind, path, "", ""});
  }
  // Script data written word by word: for data the compiler refuses to write (a label defined
  // twice, a jump to no label, a negative flag bit) that the game must still survive.
  void AddScript(const std::string& key, std::initializer_list<int32_t> words) {
    AddData(key, engine::AssetKind::Binary, Words(words));
  }
  // A story source compiled by the real wardrobe-advc: its script data under `scriptKey`, its
  // text table under `textKey`.
  void AddSource(const std::string& scriptKey, const std::string& textKey, const std::string& source) {
    auto bin = dir.path() / (scriptKey + ".bin"), table = dir.path() / (textKey + ".json");
    Compile(scriptKey + ".adv", source, "--script " + bin.string() + " --text " + table.string());
    extra.push_back({scriptKey, engine::AssetKind::Binary, bin, "", ""});
    extra.push_back({textKey, engine::AssetKind::Table, table, "", ""});
  }
  // A condition source compiled by wardrobe-advc, under `key`.
  void AddConditions(const std::string& key, const std::string& source) {
    auto bin = dir.path() / (key + ".bin");
    Compile(key + ".cond", source, "--out " + bin.string(), "--conditions ");
    extra.push_back({key, engine::AssetKind::Binary, bin, "", ""});
  }
  void Compile(const std::string& name, const std::string& source, const std::string& outputs,
               const std::string& mode = "") {
    auto src = dir.path() / name, err = dir.path() / (name + ".err");
    std::ofstream(src) << source;
    const char* bin = std::getenv("WARDROBE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    int status = std::system((std::string(bin) + "/wardrobe-advc " + mode + src.string() + " " + outputs + " 2> " +
                              err.string()).c_str());
    std::ostringstream message;
    message << std::ifstream(err).rdbuf();
    ASSERT_EQ(status, 0) << message.str();
  }
  // A text table: rows of {id, ja, en}.
  void AddTable(const std::string& key, const std::vector<std::vector<std::string>>& rows) {
    nlohmann::json t = nlohmann::json::array({{"id", "JA", "EN"}});
    for (const auto& r : rows) t.push_back(r);
    std::string text = t.dump();
    AddData(key, engine::AssetKind::Table, std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Starts the engine, instantiates the story layer and waits for it.
  void Start() {
    engine::BackendConfig config;
    config.width = 540;
    config.height = 960;
    backend = engine::createHeadlessBackend(config);
    input.setScreenSize({540, 960});
    framebuffer = engine::Bitmap(540, 960);
    const char* assetDir = std::getenv("WARDROBE_ASSET_DIR");
    ASSERT_NE(assetDir, nullptr);
    eng = std::make_unique<engine::Engine>(engine::EngineConfig{assetDir});
    eng->provide(&input);
    eng->provide(backend.get());
    render = std::make_unique<engine::RenderSystem>(*eng, framebuffer);
    events = std::make_unique<engine::EventSystem>(*eng);
    auto index = engine::AssetIndex::load(std::filesystem::path(assetDir) / "index.json");
    ASSERT_TRUE(index.ok()) << index.error().message;
    engine::AssetIndex all = std::move(index.value());
    for (auto& e : extra) ASSERT_TRUE(all.add(e).ok()) << e.key;
    assets = std::make_unique<engine::Assets>(*eng, std::move(all));
    state::UseAssetsForTables(*assets);
    auto scene = eng->scenes().loadFromJson("Story", nlohmann::json::parse(R"({"nodes": [
        {"name": "Stage"},
        {"name": "BOMat", "size": [2400, 2400], "components": [
          {"type": "Image", "color": "#000000"}, {"type": "BOMatScript"}]}]})"), "story.json");
    ASSERT_TRUE(scene.ok()) << scene.error().message;
    stage = scene.value()->findPath("Stage");
    bo = scene.value()->findPath("BOMat")->getComponent<BOMatScript>();
    auto load = assets->instantiate("ScriptLayer", stage);
    ASSERT_TRUE(RunUntil([&] { return load->done; }));
    ASSERT_FALSE(load->failed) << load->error;
    layer = load->instance.get();
    script = layer->getComponent<TevScript>();
    ASSERT_NE(script, nullptr);
    window = layer->findChild("Window")->getComponent<TevText>();
    buttons = layer->findChild("Select")->getComponent<TevScriptSelectButton>();
    Frame();  // starts
    script->SetBwoiNode(bo);
    script->SetSeFunc([this](std::any call, std::any) {
      sounds.push_back(std::any_cast<std::vector<int32_t>>(call));
      return 0;
    });
  }

  // Loads a script and its table, waits until it is in, and starts it.
  void Play(const std::string& scriptKey, const std::string& textKey,
            std::shared_ptr<std::vector<int32_t>> flags = nullptr) {
    script->SetScript(scriptKey, textKey, std::move(flags));
    ASSERT_TRUE(RunUntil([&] { return script->IsScriptLoad(); }));
    script->StartScript();
  }

  // Background loads are waited for, so each one completes in the next frame.
  void Frame(float dt = kDt) {
    eng->work().drain();
    input.beginFrame();
    eng->frame(dt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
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
    eng->work().drain();
    input.beginFrame();
    input.pointerDown(-1, *at);
    eng->frame(kDt);
    eng->work().drain();
    input.beginFrame();
    input.pointerUp(-1, *at);
    eng->frame(kDt);
  }

  std::string Row(int i) const { return window->m_mainText[i]->text; }
  std::string RubyRow(int i) const { return window->m_rubyText[i]->text; }
  std::string Name() const { return layer->findChild("Window/NameText")->getComponent<engine::Label>()->text; }

  TempDir dir;
  std::vector<engine::AssetEntry> extra;
  engine::Input input;
  std::unique_ptr<engine::Backend> backend;
  engine::Bitmap framebuffer;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<engine::EventSystem> events;
  std::unique_ptr<engine::Assets> assets;
  engine::Node* stage = nullptr;
  engine::Node* layer = nullptr;
  BOMatScript* bo = nullptr;
  TevScript* script = nullptr;
  TevText* window = nullptr;
  TevScriptSelectButton* buttons = nullptr;
  std::vector<std::vector<int32_t>> sounds;
};
