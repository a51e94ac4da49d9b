// A group manifest comes from the network: any bytes must give a file list whose names are
// safe to use as cache paths, or a clear error; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/assets/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto files = engine::parseGroupManifest(text, "okigae");
  if (!files) return 0;
  for (const auto& f : *files) {
    // What the cache relies on: flat names, no way up, a 64-digit hash.
    if (f.name.empty() || f.name[0] == '.' || f.name.find('/') != std::string::npos ||
        f.sha256.size() != 64) {
      std::abort();
    }
  }
  return 0;
}
