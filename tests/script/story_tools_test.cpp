// The runtime's test story through the tools: compiled at build time, dumped back, every record
// kind and both languages present.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// A variable that is set but empty counts as unset, so the fallback applies to both.
std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

TEST(TestStory, CompiledAtBuildTimeAndDumpedBackWithEveryRecordKind) {
  std::string assets = Env("WARDROBE_ASSET_DIR", "build/assets"), bin = Env("WARDROBE_BIN_DIR", "build/bin");
  std::string src = Env("WARDROBE_SOURCE_DIR", ".") + "/content/scripts/adv99.adv";
  auto dir = std::filesystem::temp_directory_path() / ("wardrobe-story-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string out = (dir / "a.bin").string(), text = (dir / "t.json").string();
  ASSERT_EQ(std::system((bin + "/wardrobe-advc " + src + " --script " + out + " --text " + text).c_str()), 0);
  // Binary mode keeps the bytes as they are on disk, which the exact comparison below needs.
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The comparison is byte for byte, so compiling the same source twice must give identical data.
  // A story edited after the assets were built can fail here too.
  EXPECT_EQ(read(out), read(assets + "/scripts/adv99.bin")) << "the build compiles the same story";

  std::string dump = (dir / "dump.txt").string();
  ASSERT_EQ(std::system((bin + "/wardrobe-advdump " + out + " > " + dump).c_str()), 0);
  std::set<std::string> classes, loads;
  std::ifstream in(dump);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    // A dump line describes a record, with its class, or a load, with an action and a key. The
    // sets merge repeats, so order and frequency do not matter.
    if (j.contains("class")) classes.insert(j["class"].get<std::string>());
    if (j.contains("action")) loads.insert(j["key"].get<std::string>());
  }
  // Equality works in both directions: a kind missing from the story fails, and so does a kind the
  // story uses that is not listed here.
  EXPECT_EQ(classes, (std::set<std::string>{"TevScriptBg", "TevScriptAdvChara", "TevScriptText", "TevScriptJump",
                                            "TevScriptMove", "TevScriptBwoi", "TevScriptCharaMove", "TevScriptCharaOff",
                                            "TevScriptCharaSetFace", "TevScriptSetFlag", "TevScriptCheckFlag",
                                            "TevScriptFunction", "TevScriptCharaMoveWait", "TevScriptCharaRot",
                                            "TevScriptCharaScale"}));
  EXPECT_EQ(loads, (std::set<std::string>{"bg100", "bg101", "chara1", "chara2"}));

  auto table = nlohmann::json::parse(read(text));
  EXPECT_EQ(table[0], (nlohmann::json{"id", "JA", "EN"}));
  bool ruby = false, rich = false;
  // The heading row passes through the loop too, but its JA cell holds no tags. Ruby and colour
  // markup may come from different rows.
  for (const auto& row : table) {
    std::string ja = row[1];
    ruby = ruby || ja.find("<ruby=") != std::string::npos;
    rich = rich || ja.find("<color=") != std::string::npos;
  }
  EXPECT_TRUE(ruby && rich);
  std::filesystem::remove_all(dir);
}

}  // namespace
