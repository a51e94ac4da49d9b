// Scene and prefab documents are outside data as far as the loader is concerned: any bytes
// must end in a tree or a clear error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "test_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = engine::parseJsonFile(text, "fuzz.json");
  if (!doc) return 0;
  engine::SceneBuilder builder;  // no asset folder: prefab instances fail cleanly
  (void)builder.buildScene(doc.value(), "fuzz.json");
  (void)builder.buildPrefab(doc.value(), "fuzz.json");
  return 0;
}
