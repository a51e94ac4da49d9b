// The text system loaded once from the built fonts, shared by the text tests.
#pragma once

#include <filesystem>

#include "engine/render/bitmap.h"
#include "engine/text/text.h"

namespace textTest {

std::filesystem::path fontDir();
engine::text::TextSystem& system();
// Pixels with any coverage, and the columns they span (-1 when none).
struct Ink {
  int pixels = 0;
  int minX = -1, maxX = -1, minY = -1, maxY = -1;
};
Ink inkOf(const engine::Bitmap& bitmap);

}  // namespace textTest
