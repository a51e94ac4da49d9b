// Wall-clock time: seconds for every stored time, milliseconds where a lifetime of a few
// seconds must be exact.
#pragma once

#include <chrono>
#include <cstdint>

namespace server {

inline int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

inline int64_t nowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace server
