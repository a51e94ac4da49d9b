// Wall-clock seconds, the unit of every stored time.
#pragma once

#include <chrono>
#include <cstdint>

namespace server {

inline int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace server
