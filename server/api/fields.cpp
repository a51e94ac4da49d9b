/*
 * Turns raw request text into typed values, giving an empty optional at the first length or
 * character that does not fit. The functions keep no data between calls apart from the compiled
 * mail pattern, and lengths are tested before the text is walked or matched.
 */
#include "server/api/fields.h"

#include <cctype>
#include <regex>

#include "src/net/protocol/protocol.h"

namespace server {

std::optional<int64_t> parseInteger(std::string_view s) {
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  // The sign is already gone, so a lone "-" is empty here. Eighteen digits stay below 10^18, which
  // keeps the sum below from overflowing int64_t.
  if (s.empty() || s.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

std::optional<IdPass> parseIdPass(std::string_view s) {
  // The exact length keeps both substr calls below in range.
  if (s.size() != protocol::kIdPassLength) return std::nullopt;
  int64_t id = 0;
  for (char c : s.substr(0, protocol::kUserIdDigits)) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + (c - '0');
  }
  if (id == 0) return std::nullopt;
  for (char c : s.substr(protocol::kUserIdDigits)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return IdPass{id, std::string(s.substr(protocol::kUserIdDigits))};
}

bool isValidMail(std::string_view s) {
  if (s.size() > 254) return false;
  static const std::regex pattern(protocol::kMailPattern, std::regex::icase | std::regex::optimize);
  return std::regex_match(s.begin(), s.end(), pattern);
}

std::optional<std::string> normaliseCode(std::string_view s) {
  if (s.empty() || s.size() > 32) return std::nullopt;
  std::string out;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '-') return std::nullopt;
    out += static_cast<char>(std::toupper(u));
  }
  return out;
}

std::string maskedUserId(int64_t id) {
  std::string digits = std::to_string(id % 10000);
  // Pads to four digits: 120045 leaves 45 and gives "*0045".
  return "*" + std::string(4 - digits.size(), '0') + digits;
}

}  // namespace server
