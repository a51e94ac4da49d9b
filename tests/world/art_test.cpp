// The art samples render with rsvg-convert, the tool the asset build uses.
#include <gtest/gtest.h>

#include "tests/world/world_test_util.h"

namespace {

TEST(Art, SamplesRender) {
  const std::filesystem::path samples = worldtest::SourceDir() / "content/art/samples";
  ASSERT_TRUE(std::filesystem::is_directory(samples));
  worldtest::ScratchDir dir;
  int rendered = 0;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    // Other files may lie beside the samples and are passed over.
    if (entry.path().extension() != ".svg") continue;
    const std::filesystem::path png = dir.path() / (entry.path().stem().string() + ".png");
    worldtest::RunResult r = worldtest::Run("rsvg-convert -w 270 -o '" + png.string() + "' '" +
                                            entry.path().string() + "'");
    ASSERT_EQ(r.status, 0) << entry.path() << ": " << r.output;
    const std::string bytes = worldtest::ReadText(png);
    // A PNG signature is eight bytes long, so a real picture holds more. This also keeps the
    // substr below in range, which starts at 1 because the letters follow a non-ASCII first byte.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG") << entry.path();
    ++rendered;
  }
  // Keeps an empty folder from passing.
  EXPECT_GE(rendered, 3);
}

}  // namespace
