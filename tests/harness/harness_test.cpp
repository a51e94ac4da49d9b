// Drives the real `wardrobe` program headless with automation scripts over a small scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/scene.h"

namespace fs = std::filesystem;

namespace {

// Each test writes a small scene and an automation script into a temporary directory of its own,
// runs the program there as a child process, and judges the run from outside. The evidence is the
// exit status, the text caught from standard error, and files that the child wrote. Nothing is
// shared in memory, so whatever the child needs must be on disk before run() is called. Tests that
// need another scene or a prefab write it first, over or beside the default that SetUp() leaves.
struct Outcome {
  int status;
  std::string err;
};

class HarnessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test programs that run side by side out of each
    // other's directories.
    dir = fs::temp_directory_path() /
          ("wardrobe-harness-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "assets/scenes");
    fs::create_directories(dir / "data");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a child can read it. The other one-line writes here rely on the same thing.
    std::ofstream(dir / "assets/scenes/DemoScene.json") << R"({"nodes": [
      {"name": "Root", "children": [{"name": "Shown"}, {"name": "Hidden", "active": false}]}]})";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Returns the exit status and everything the child wrote to standard error. `extra` is pasted
  // into the shell command as it stands, so it may hold several options parted by blanks.
  Outcome run(const std::string& script, const std::string& extra = "") {
    std::ofstream(dir / "script.txt") << script;
    // Without the variable the path is relative, so the tests then have to be started from the
    // directory that contains build/bin.
    const char* bin = std::getenv("WARDROBE_BIN_DIR");
    std::string cmd = std::string(bin ? bin : "build/bin") + "/wardrobe --headless --root DemoScene --assets " + (dir / "assets").string() +
                      " --data-dir " + (dir / "data").string() + " --script " + (dir / "script.txt").string() + " " +
                      extra + " 2>" + (dir / "err.txt").string();
    int raw = std::system(cmd.c_str());
    std::ostringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    // std::system() returns a wait status, not an exit code, and WEXITSTATUS has a meaning only
    // after a normal exit. Otherwise -1 stands in, which matches neither the 0 nor the 1 that the
    // tests expect.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err.str()};
  }

  fs::path dir;
};

TEST_F(HarnessRun, PassingScriptDumpsScenesTreeAndState) {
  // Hidden is inactive: the script expects its bare name to find nothing while the full path
  // Root/Hidden still finds it.
  Outcome r = run("frames 2\ntap Root until exists Shown\nexpect exists Shown\nexpect not exists Hidden\nexpect exists Root/Hidden\n"
              "expect inactive Root/Hidden\nexpect scene DemoScene\ndump " + (dir / "d.json").string() + "\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto dump = nlohmann::json::parse(std::ifstream(dir / "d.json"));
  EXPECT_EQ(dump["scenes"], nlohmann::json::array({"DemoScene"}));
  // The dump lists the tree flat with parents before children: Root, Root/Shown, Root/Hidden. The
  // size has to be asserted before entry 2 is read.
  ASSERT_EQ(dump["tree"].size(), 3u);
  EXPECT_EQ(dump["tree"][2]["path"], "Root/Hidden");
  EXPECT_EQ(dump["tree"][2]["active"], false);
  EXPECT_TRUE(dump["state"].is_object());
}

TEST_F(HarnessRun, FailuresExitWithStatusOneAndNameTheLine) {
  struct Case {
    const char* script;
    // A fragment to be found anywhere in the error output. In the first case the failing command
    // follows a blank line and a comment, so the 4 in "script.txt:4" shows that both count as
    // lines.
    const char* message;
  } cases[] = {
      {"frames 1\n\n# a comment\nexpect active Root/Hidden\n", "script.txt:4: expect active Root/Hidden"},
      {"until exists Nowhere within 3\n", "still false after 3 frames"},
      {"tap Nowhere\n", "no node \"Nowhere\""},
      {"frames x\n", "script.txt:1: \"frames\" needs whole numbers"},
      {"jump 3\n", "script.txt:1: unknown command \"jump\""},
      {"expect text \"Root\n", "unterminated quoted text"},
      {"expect sparkles Root\n", "unknown condition \"sparkles\""},
      {"drag Root 3 x\n", "script.txt:1: \"drag\" needs whole numbers"},
      {"expect scene\n", "condition \"scene\" takes 1 arguments"},
      {"instantiate prefabs/Nope\n", "script.txt:1: instantiate prefabs/Nope: "},
      {"tap Root until exists Nowhere within 25\n", "script.txt:1: tap Root until exists Nowhere within 25: still false after 25 frames"},
      {"tap Root when exists Root\n", "usage: tap PATH [until CONDITION [within N]]"},
      {"tap Nowhere until exists Nowhere\n", "no node \"Nowhere\""},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.script);
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
  }
}

TEST_F(HarnessRun, InstantiateAddsThePrefabToTheRootScene) {
  // SetUp() makes only the scenes and data directories; without this one the stream below would
  // fail to open and write nothing, with no error raised.
  fs::create_directories(dir / "assets/prefabs");
  std::ofstream(dir / "assets/prefabs/Box.json") << R"({"node": {"name": "Box"}})";
  Outcome r = run("expect not exists Box\ninstantiate prefabs/Box\nexpect active Box\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(HarnessRun, HelpListsEveryCommandAndCondition) {
  fs::path out = dir / "help.txt";
  const char* bin = std::getenv("WARDROBE_BIN_DIR");
  int raw = std::system((std::string(bin ? bin : "build/bin") + "/wardrobe --help >" + out.string()).c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  std::ostringstream help;
  help << std::ifstream(out).rdbuf();
  // The blanks put around each usage keep one entry from passing for another: "active PATH" also
  // occurs inside "inactive PATH", but not with two blanks before it.
  for (const char* usage : {"frames N", "tap PATH", "drag PATH DX DY", "key NAME", "type TEXT", "until CONDITION [within N]",
                            "expect CONDITION", "screenshot FILE.png", "dump FILE.json", "instantiate PREFAB", "quit [STATUS]",
                            "exists PATH", "active PATH", "inactive PATH", "scene NAME", "text PATH = \"TEXT\"",
                            "state /json/pointer = VALUE", "clipboard TEXT", "clipboard = \"TEXT\"", "opened \"URL\"",
                            "--headless"})
    EXPECT_NE(help.str().find(std::string("  ") + usage + " "), std::string::npos) << usage << "\n" << help.str();
}

// Key chords hold their modifiers around the key; the clipboard is the headless stand-in the
// script sets and reads.
TEST_F(HarnessRun, ChordsAndTheClipboardReachAField) {
  std::ofstream(dir / "assets/scenes/DemoScene.json") << R"({"nodes": [{"name": "Field", "size": [300, 60],
      "components": [{"type": "RaycastBlocker"}, {"type": "TextInput"}]}]})";
  // The paste gives "pasted id" with the caret at its end. Two Shift+Left select the last two
  // characters, so the cut moves "id" to the clipboard and leaves "pasted " with its trailing
  // blank.
  Outcome r = run("frames 1\n"
                  "clipboard \"pasted id\"\n"
                  "tap Field\n"
                  "key Ctrl+V\n"
                  "expect text Field = \"pasted id\"\n"
                  "key Shift+Left\n"
                  "key Shift+Left\n"
                  "key Ctrl+X\n"
                  "expect text Field = \"pasted \"\n"
                  "expect clipboard = \"id\"\n"
                  "expect not opened \"https://example.com/\"\n"
                  "quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(HarnessRun, ScreenshotWritesTheFrameAsPng) {
  // The script has no quit: running out of lines must also end the program with status 0.
  Outcome r = run("frames 1\nscreenshot " + (dir / "shot.png").string() + "\n", "--screen 270x480");
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream png(dir / "shot.png", std::ios::binary);
  // A PNG file begins with one non-text byte followed by the letters PNG, hence the comparison
  // from byte 1. The zeroed buffer makes a missing file fail the comparison instead of comparing
  // stray memory.
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(HarnessRun, BrokenSceneFailsAtStartWithTheFileNamed) {
  std::ofstream(dir / "assets/scenes/DemoScene.json") << R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})";
  // A broken scene gives the same status 1 as a failing script, so only the message tells the two
  // apart.
  Outcome r = run("frames 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("DemoScene.json: node \"A\""), std::string::npos) << r.err;
}

}  // namespace
