// Fuzz target: any bytes through the PNG decoder must give a picture or an Error, never a crash,
// a hang or an allocation beyond the limits.
#include <cstddef>
#include <cstdint>

#include "engine/render/render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::PngLimits limits;
  limits.maxSide = 4096;
  limits.maxPixels = 1u << 20;
  engine::Result<engine::Bitmap> bitmap = engine::decodePng({data, size}, "fuzz input", limits);
  if (bitmap) {
    const engine::Bitmap& b = *bitmap;
    if (b.pixels.size() != static_cast<size_t>(b.width) * b.height * 4) __builtin_trap();
  }
  return 0;
}
