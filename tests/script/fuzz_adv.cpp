// Script data and condition tables are assets: damaged bytes must end the parse cleanly.
#include <cstddef>
#include <cstdint>
#include <span>

#include "src/script/adv_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  int loads = 0;
  AdvLoadActions actions{[&](int32_t) { ++loads; }, [&](int32_t) { ++loads; }};
  (void)ParseAdvScript(bytes, actions);
  (void)CheckAdvConditions(bytes, [](const ConditonFuncData& c) { return c.f & 1; });
  return 0;
}
