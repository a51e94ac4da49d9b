/*
 * Loads, searches and unloads scenes and prefabs that lie as real files in a temporary folder. The
 * fixture writes the files, points an engine at the folder and loads the root scene before each
 * test. Asynchronous operations complete only as frames run, so a test starts one and passes its
 * handle to until(), which drains the workers and runs frames until it is done. The last test
 * needs no engine and checks on its own how replaceFile writes and fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_components.h"

using namespace engine;
using testing_components::journal;
using testing_components::Recorder;

namespace {

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    // The process id and the test name keep tests that run in parallel out of each other's
    // folders.
    dir = std::filesystem::temp_directory_path() / ("wardrobe-scenes-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An output stream does not create folders, so both must exist before the first write().
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    write("scenes/Root.json", R"({"nodes": [{"name": "Camera", "components": [{"type": "Recorder", "tag": "root"}]}]})");
    write("scenes/Screen.json", R"({"nodes": [{"name": "Panel", "children": [
             {"name": "Hidden", "active": false}, {"name": "Button", "components": [{"type": "Recorder", "tag": "screen"}]}]}]})");
    write("prefabs/Chip.json", R"({"node": {"name": "Chip", "components": [{"type": "Recorder", "tag": "chip", "other": "Chip/Dot"}],
             "children": [{"name": "Dot"}]}})");
    write("prefabs/Holder.json", R"({"node": {"name": "Holder", "children": [{"prefab": "prefabs/Chip", "name": "Inner", "position": [3, 4]}]}})");
    // This prefab contains itself, so expanding it would never end without a limit on nesting.
    write("prefabs/Loop.json", R"({"node": {"name": "Loop", "children": [{"prefab": "prefabs/Loop"}]}})");
    engine = std::make_unique<Engine>(EngineConfig{dir});
    // A fatal failure in SetUp makes gtest skip the test body, so tests can rely on Root being
    // loaded.
    ASSERT_TRUE(engine->scenes().loadRoot("Root").ok());
  }
  void TearDown() override {
    // The engine goes before the folder it was configured with is deleted.
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the engine reads it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(1 / 60.f);
  }
  // Runs frames until the operation completes; returns how many it took.
  int until(const AsyncHandle& op) {
    int n = 0;
    // The cap of 200 frames ends the loop if an operation never completes; the handle is then
    // still not done.
    while (!op->done && n < 200) {
      // Waiting for the background jobs first keeps the number of frames independent of disk
      // speed. The frame that follows can then deliver the result.
      engine->work().drain();
      frames(1);
      ++n;
    }
    return n;
  }

  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(SceneManagerTest, LoadReturnsAtOnceAndCompletesInALaterFrame) {
  auto op = engine->scenes().loadAsync("Screen");
  EXPECT_FALSE(op->done);
  EXPECT_EQ(engine->scenes().find("Screen"), nullptr);
  EXPECT_GE(until(op), 1);
  EXPECT_FALSE(op->failed) << op->error;
  ASSERT_NE(engine->scenes().find("Screen"), nullptr);
  auto names = engine->scenes().scenes();
  // Scenes are listed in load order, with the root first.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0]->name(), "Root");
  EXPECT_EQ(names[1]->name(), "Screen");
}

TEST_F(SceneManagerTest, FindByNameSeesActiveNodesOfEveryLoadedScene) {
  until(engine->scenes().loadAsync("Screen"));
  auto& sm = engine->scenes();
  // One lookup covers both scenes: Camera is a root node of Root, Button a child of Panel in
  // Screen.
  EXPECT_NE(sm.findNode("Camera"), nullptr);
  EXPECT_NE(sm.findNode("Button"), nullptr);
  EXPECT_EQ(sm.findNode("Hidden"), nullptr) << "inactive nodes are not found by name";
  EXPECT_NE(sm.findNode("Panel/Hidden"), nullptr) << "a path reaches them";
  EXPECT_NE(sm.findNode("Panel")->findDeep("Hidden"), nullptr);
}

TEST_F(SceneManagerTest, UnloadByNameDestroysTheScreenAndKeepsTheRoot) {
  until(engine->scenes().loadAsync("Screen"));
  // Lets the new component get its start out of the way, so that the journal checked below holds
  // only updates and teardown.
  frames(1);
  journal().clear();
  auto op = engine->scenes().unloadAsync("Screen");
  EXPECT_NE(engine->scenes().find("Screen"), nullptr) << "unloading is asynchronous too";
  until(op);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(engine->scenes().find("Screen"), nullptr);
  EXPECT_NE(engine->scenes().find("Root"), nullptr);
  // The scene still updates in the frame that unloads it; disable and destroy follow the updates.
  EXPECT_EQ(journal(), (std::vector<std::string>{"root.update", "screen.update", "screen.disable", "screen.destroy"}));

  // The scene is already gone, so a second unload completes as failed.
  auto again = engine->scenes().unloadAsync("Screen");
  until(again);
  EXPECT_TRUE(again->failed);
  auto root = engine->scenes().unloadAsync("Root");
  until(root);
  EXPECT_TRUE(root->failed) << "the root scene lives for the whole run";
}

TEST_F(SceneManagerTest, MissingOrBrokenSceneFailsWithTheFileNamed) {
  auto missing = engine->scenes().loadAsync("Nowhere");
  until(missing);
  EXPECT_TRUE(missing->failed);
  EXPECT_NE(missing->error.find("scenes/Nowhere.json"), std::string::npos) << missing->error;

  // Written while the engine is running, since a scene file is read when it is asked for. The text
  // is valid JSON; it fails later, when "x" is put into an int field.
  write("scenes/Broken.json", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "number": "x"}]}]})");
  auto broken = engine->scenes().loadAsync("Broken");
  until(broken);
  EXPECT_TRUE(broken->failed);
  EXPECT_NE(broken->error.find("Recorder.number"), std::string::npos) << broken->error;
  EXPECT_EQ(engine->scenes().find("Broken"), nullptr) << "a failed load leaves nothing behind";
}

TEST_F(SceneManagerTest, PrefabsInstantiateNestedWithOverridesAndRelease) {
  // Drops the root scene's own awake and enable from SetUp.
  journal().clear();
  auto made = engine->scenes().instantiate("prefabs/Holder", engine->scenes().findNode("Camera"));
  ASSERT_TRUE(made.ok()) << made.error().message;
  // The instance's own "name" and "position" in Holder replace those of the Chip prefab, so the
  // node is found as "Inner".
  Node* inner = made.value()->findChild("Inner");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->position, (Vec2{3, 4}));
  auto* chip = inner->getComponent<Recorder>();
  ASSERT_TRUE(chip);
  // The prefab says "Chip/Dot", and that still resolves although this instance is called Inner.
  EXPECT_EQ(chip->other.get(), inner->findChild("Dot")) << "prefab paths are relative to the prefab's root";
  // Awake and enable run before instantiate returns; no frame has passed.
  EXPECT_EQ(journal(), (std::vector<std::string>{"chip.awake", "chip.enable"}));
  made.value()->destroy();
  // Destroying is deferred, so the child leaves Camera only once a frame has run.
  frames(1);
  EXPECT_EQ(engine->scenes().findNode("Camera")->children().size(), 0u);

  auto loop = engine->scenes().instantiate("prefabs/Loop", nullptr);
  ASSERT_FALSE(loop.ok());
  EXPECT_NE(loop.error().message.find("nests too deep"), std::string::npos) << loop.error().message;
}

}  // namespace

namespace {

TEST(ReplaceFile, WritesWholeAndFailsCleanly) {
  auto dir = std::filesystem::temp_directory_path() / ("wardrobe-replace-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "out.txt";
  ASSERT_TRUE(engine::replaceFile(file, std::string_view("old")).ok());
  ASSERT_TRUE(engine::replaceFile(file, std::string_view("new text")).ok());
  EXPECT_EQ(engine::readTextFile(file).value(), "new text");
  // The ".part" file beside the target must not be left over after a successful write.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt.part"));

  // The folder "missing" is not created on demand, so the write fails, and the error has to name
  // the full target path.
  auto nowhere = dir / "missing" / "out.txt";
  engine::Status s = engine::replaceFile(nowhere, std::string_view("x"));
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message.find(nowhere.string()), std::string::npos) << s.error().message;
  std::filesystem::remove_all(dir);
}

}  // namespace
