// The shipped content against the shipped program: `wardrobe` (headless, on the built assets)
// loads every scene as its root and instantiates every prefab into the game's root scene. An
// unknown component type or field, or a node key the loader does not know, fails the load; an
// asset that is missing or does not decode logs an error (or, loaded by key, an "assets:"
// warning). Any of these fails the test, naming the file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ShippedContent : public ::testing::Test {
 protected:
  // The stems of the built asset folder's files (scenes, prefabs).
  static std::vector<std::string> shipped(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(std::getenv("WARDROBE_ASSET_DIR")) / folder))
      if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the program on `root` with the script; a failure names what went wrong.
  void expectCleanRun(const std::string& root, const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    fs::path err = dir / "err.txt";
    std::string cmd = std::string(std::getenv("WARDROBE_BIN_DIR")) + "/wardrobe --headless --root " + root +
                      " --data-dir " + (dir / "data").string() + " --script " + (dir / "script.txt").string() +
                      " 2>" + err.string();
    int raw = std::system(cmd.c_str());
    std::ostringstream text;
    text << std::ifstream(err).rdbuf();
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "exit status " << raw << "\n" << text.str();
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
      EXPECT_FALSE(line.starts_with("[error]") || line.starts_with("[warning] assets:")) << line;
  }

  TempDir tmp;
  const fs::path& dir = tmp.path();
};

TEST_F(ShippedContent, EverySceneLoadsAsTheRoot) {
  auto scenes = shipped("scenes");
  ASSERT_FALSE(scenes.empty()) << "no scenes in the built assets";
  for (const std::string& scene : scenes) {
    SCOPED_TRACE("scenes/" + scene);
    // Enough frames for the scenes a scene loads in the background to arrive.
    expectCleanRun(scene, "frames 30\nquit\n");
  }
}

TEST_F(ShippedContent, EveryPrefabInstantiatesIntoTheGame) {
  auto prefabs = shipped("prefabs");
  ASSERT_FALSE(prefabs.empty()) << "no prefabs in the built assets";
  for (const std::string& prefab : prefabs) {
    SCOPED_TRACE("prefabs/" + prefab);
    expectCleanRun("MainScene", "frames 1\ninstantiate prefabs/" + prefab + "\nframes 5\nquit\n");
  }
}

}  // namespace
