// The game's root scene ("MainScene") on the built assets, on the test kit's headless game
// (tests/support/game_fixture.h, which also fixes how frames wait for background work). Every
// test starts from the program's start-of-run state.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "src/frame/boot_scene.h"
#include "src/frame/camera_awake.h"
#include "src/frame/main_scene_class.h"
#include "tests/support/game_fixture.h"

class FrameTest : public wardrobe_test::GameTest {
 protected:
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
};
