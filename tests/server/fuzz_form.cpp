// URL-encoded form bodies: any input parses or is refused, and what parses keeps its promises.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/api/form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto form = server::parseUrlEncoded(body);
  if (!form) return 0;
  server::FormLimits limits;
  if (form->fields.size() > limits.maxFields) std::abort();
  for (const auto& [name, value] : form->fields) {
    if (name.empty() || name.size() > limits.maxNameLength || value.size() > limits.maxTextLength ||
        !server::isValidUtf8(name) || !server::isValidUtf8(value) ||
        value.find('\0') != std::string::npos || form->text(name) != &value) {
      std::abort();
    }
  }
  return 0;
}
