// Whole numbers written in text (command words, script arguments): an optional sign and decimal
// digits, leading blanks allowed, nothing after the digits, within the 32-bit range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

constexpr std::optional<int32_t> parseInt(std::string_view s) {
  size_t i = s.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = s[i] == '-';
  if (s[i] == '-' || s[i] == '+') ++i;
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

// The same into `out`, which is left alone when `s` is no whole number.
constexpr bool parseInt(std::string_view s, int32_t& out) {
  auto v = parseInt(s);
  if (v) out = *v;
  return v.has_value();
}

}  // namespace engine
