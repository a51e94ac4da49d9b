// The story layer on the test kit's headless game (tests/support/game_fixture.h, which also
// fixes how frames wait for background work): the story layer prefab instantiated in a scene
// of its own with a fade overlay beside it, plus data of the test's own (story sources compiled
// by the real wardrobe-advc, or text tables).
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

#include "src/frame/bo_mat_script.h"
#include "src/script/adv_schema.h"
#include "src/script/tev_script.h"
#include "tests/support/game_fixture.h"

class ScriptTest : public wardrobe_test::GameTest {
 protected:
  // Script data written word by word: for data the compiler refuses to write (a label defined
  // twice, a jump to no label, a negative flag bit) that the game must still survive.
  void AddScript(const std::string& key, std::initializer_list<int32_t> words) {
    AddData(key, engine::AssetKind::Binary, AdvBytesOf(std::vector<int32_t>(words)));
  }
  // A story source compiled by the real wardrobe-advc: its script data under `scriptKey`, its
  // text table under `textKey`.
  void AddSource(const std::string& scriptKey, const std::string& textKey, const std::string& source) {
    auto bin = extraDir.path() / (scriptKey + ".bin"), table = extraDir.path() / (textKey + ".json");
    Compile(scriptKey + ".adv", source, "--script " + bin.string() + " --text " + table.string());
    extra.push_back({scriptKey, engine::AssetKind::Binary, bin, "", ""});
    extra.push_back({textKey, engine::AssetKind::Table, table, "", ""});
  }
  // A condition source compiled by wardrobe-advc, under `key`.
  void AddConditions(const std::string& key, const std::string& source) {
    auto bin = extraDir.path() / (key + ".bin");
    Compile(key + ".cond", source, "--out " + bin.string(), "--conditions ");
    extra.push_back({key, engine::AssetKind::Binary, bin, "", ""});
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
    static const auto kStory = nlohmann::json::parse(R"({"nodes": [
        {"name": "Stage"},
        {"name": "BOMat", "size": [2400, 2400], "components": [
          {"type": "Image", "color": "#000000"}, {"type": "BOMatScript"}]}]})");
    GameTest::Start(540, 960, "Story", &kStory);
    if (HasFatalFailure()) return;
    engine::Scene* scene = eng->scenes().find("Story");
    ASSERT_NE(scene, nullptr);
    stage = scene->findPath("Stage");
    bo = scene->findPath("BOMat")->getComponent<BOMatScript>();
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

  // A frame of the kit's policy lasting `dt` (the typing tests vary it).
  void Frame(float dt = kDt) { GameTest::Frame({}, dt); }

  std::string Row(int i) const { return window->m_mainText[i]->text; }
  std::string RubyRow(int i) const { return window->m_rubyText[i]->text; }
  std::string Name() const { return layer->findChild("Window/NameText")->getComponent<engine::Label>()->text; }

  engine::Node* stage = nullptr;
  engine::Node* layer = nullptr;
  BOMatScript* bo = nullptr;
  TevScript* script = nullptr;
  TevText* window = nullptr;
  TevScriptSelectButton* buttons = nullptr;
  std::vector<std::vector<int32_t>> sounds;

 private:
  void Compile(const std::string& name, const std::string& source, const std::string& outputs,
               const std::string& mode = "") {
    auto src = extraDir.path() / name, err = extraDir.path() / (name + ".err");
    std::ofstream(src) << source;
    const char* bin = std::getenv("WARDROBE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    int status = std::system((std::string(bin) + "/wardrobe-advc " + mode + src.string() + " " + outputs + " 2> " +
                              err.string()).c_str());
    std::ostringstream message;
    message << std::ifstream(err).rdbuf();
    ASSERT_EQ(status, 0) << message.str();
  }
};
