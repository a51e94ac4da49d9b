// TevStringInt on arbitrary text, checked against a plain reference parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/state/tev_main.h"

namespace {

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

long long reference(std::string_view t, bool& ok) {
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  ok = false;
  bool neg = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || t.size() > 30) return 0;
  long double v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  if (neg) v = -v;
  if (v < -2147483648.0L || v > 2147483647.0L) return 0;
  ok = true;
  return static_cast<long long>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int got = TevMain::TevStringInt(text);
  bool ok = false;
  long long want = reference(text, ok);
  // Very long digit runs are beyond the reference; the helper must still answer 0 or a value.
  if (ok || text.size() <= 30) {
    if (got != (ok ? want : 0)) std::abort();
  }
  (void)TevMain::TevNumberString(static_cast<int64_t>(got), static_cast<int>(size % 24), 10);
  return 0;
}
