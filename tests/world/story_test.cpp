// The eight stories compile with the story-script compiler.
#include <gtest/gtest.h>

#include "tests/world/world_test_util.h"

namespace {

TEST(Stories, AllEightCompile) {
  const std::filesystem::path advc = worldtest::BinDir() / "wardrobe-advc";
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
    ASSERT_EQ(r.status, 0) << name << ": " << r.output;
    // Every line of the text table carries both languages.
    nlohmann::json table = worldtest::ReadJson(text);
    ASSERT_TRUE(table.is_array() && table.size() > 5) << name;
    for (size_t i = 1; i < table.size(); ++i) {
      for (size_t c = 1; c < table[i].size(); ++c) {
        EXPECT_FALSE(table[i][c].get<std::string>().empty()) << name << " row " << table[i][0];
      }
    }
  }
}

}  // namespace
