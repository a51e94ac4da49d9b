#include "server/api/fields.h"

#include <cctype>
#include <regex>

#include "src/net/protocol/protocol.h"

namespace server {

std::optional<int64_t> parseInteger(std::string_view s) {
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty() || s.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

std::optional<IdPass> parseIdPass(std::string_view s) {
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

namespace {

// Pieces of the progress code, in order: lead, first ending, true ending, two closing pieces.
constexpr std::string_view kLead = "WRDB", kClose1 = "0917", kClose2 = "ZP";
constexpr std::string_view kFirstNo = "Q7M", kFirstYes = "H2T";
constexpr std::string_view kTrueNo = "L5X", kTrueYes = "R8K";

}  // namespace

bool looksLikeProgressCode(std::string_view s) {
  return s.size() == 16 && s.substr(0, 4) == kLead;
}

std::optional<Progress> parseProgressCode(std::string_view s) {
  if (!looksLikeProgressCode(s) || s.substr(10, 4) != kClose1 || s.substr(14, 2) != kClose2) {
    return std::nullopt;
  }
  std::string_view first = s.substr(4, 3), second = s.substr(7, 3);
  if ((first != kFirstNo && first != kFirstYes) || (second != kTrueNo && second != kTrueYes)) {
    return std::nullopt;
  }
  return Progress{first == kFirstYes, second == kTrueYes};
}

std::string maskedUserId(int64_t id) {
  std::string digits = std::to_string(id % 10000);
  return "*" + std::string(4 - digits.size(), '0') + digits;
}

}  // namespace server
