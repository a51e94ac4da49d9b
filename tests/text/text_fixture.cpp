/*
 * Gives the text tests one text system, loaded from the font folder on first use and then shared,
 * and a way to measure what was drawn. A failed load aborts the run, because system() must return
 * a reference.
 */
#include "tests/text/text_fixture.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace textTest {

std::filesystem::path fontDir() {
  const char* assets = std::getenv("WARDROBE_ASSET_DIR");
  return std::filesystem::path(assets && *assets ? assets : WARDROBE_TEST_ASSET_DIR) / "fonts";
}

engine::text::TextSystem& system() {
  static std::unique_ptr<engine::text::TextSystem> loaded = [] {
    auto made = engine::text::TextSystem::load(fontDir());
    if (!made) {
      ADD_FAILURE() << made.error().message;
      std::abort();
    }
    return std::move(made.value());
  }();
  return *loaded;
}

Ink inkOf(const engine::Bitmap& bitmap) {
  Ink ink;
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      if (bitmap.at(x, y)[3] == 0) continue;
      ++ink.pixels;
      if (ink.minX < 0 || x < ink.minX) ink.minX = x;
      if (x > ink.maxX) ink.maxX = x;
      // Rows are scanned downwards, so the first inked row stays the minimum.
      if (ink.minY < 0) ink.minY = y;
      ink.maxY = y;
    }
  }
  return ink;
}

}  // namespace textTest
