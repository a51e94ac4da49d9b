// The eight stories compile with the story-script compiler, every text in every language.
#include <gtest/gtest.h>

#include "tests/world/world_test_util.h"

namespace {

TEST(Stories, AllEightCompile) {
  const std::filesystem::path advc = worldtest::BinDir() / "wardrobe-advc";
  // The compiler is a separate program that a build may leave out, so its absence skips the test.
  if (!std::filesystem::exists(advc)) GTEST_SKIP() << "wardrobe-advc is not built";
  worldtest::ScratchDir dir;
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "adv" + std::to_string(n);
    const std::filesystem::path src =
        worldtest::SourceDir() / "content/world/stories" / (name + ".adv");
    const std::filesystem::path text = dir.path() / ("text" + std::to_string(n) + ".json");
    worldtest::RunResult r = worldtest::Run(advc.string() + " '" + src.string() + "' --script '" +
                                            (dir.path() / (name + ".bin")).string() + "' --text '" +
                                            text.string() + "'");
    // A fatal check, because without a successful compile there may be no text table to read
    // below.
    ASSERT_EQ(r.status, 0) << name << ": " << r.output;
    // Every name, line and choice in all 42 languages.
    nlohmann::json table = worldtest::ReadJson(text);
    // An empty table would have no incomplete texts and so pass the language check. The minimum
    // size rules that out.
    ASSERT_TRUE(table.is_array() && table.size() > 5) << name;
    // Each fault is reported on its own and the loop goes on, so one run lists the gaps of all
    // stories that compile.
    for (const std::string& fault : worldtest::IncompleteLanguages(table)) ADD_FAILURE() << name << " " << fault;
  }
}

}  // namespace
