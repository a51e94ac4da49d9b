// The typed fields of the shop service, each read strictly: a value that does not fit exactly
// is refused rather than guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Decimal digits with an optional leading "-", at most 18 digits; nothing else.
std::optional<int64_t> parseInteger(std::string_view s);

// "IdPass": 16 decimal digits of user id, then a 32-character secret of [0-9A-Za-z]. The
// secret is the password on "Login" and the one-time pass everywhere else.
struct IdPass {
  int64_t id = 0;
  std::string secret;
};
std::optional<IdPass> parseIdPass(std::string_view s);

// The address pattern the game itself enforces before sending.
bool isValidMail(std::string_view s);

// A typed coin code: 1 to 32 letters, digits or "-"; returned in upper case. A progress code
// (protocol::looksLikeProgressCode) is told apart before this.
std::optional<std::string> normaliseCode(std::string_view s);

// The last four digits of a user id, for logs.
std::string maskedUserId(int64_t id);

}  // namespace server
