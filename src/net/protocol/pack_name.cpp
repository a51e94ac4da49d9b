/*
 * Accepts a pack name of 1 to 128 ASCII letters, digits, dots, underscores or dashes that does not
 * start with a dot.
 */
#include "src/net/protocol/protocol.h"

namespace protocol {

bool isSafePackName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace protocol
