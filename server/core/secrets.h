// Random account ids and secrets from the system's cryptographic generator, and how they are
// kept: only as SHA-256 digests, compared in constant time. The secrets are 32 random
// characters (about 190 bits), so a fast digest is enough; nothing short is ever hashed here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

inline constexpr int64_t kMaxUserId = 9'999'999'999'999'999;  // 16 decimal digits
inline constexpr size_t kSecretLength = 32;

int64_t randomUserId();                  // 1 .. kMaxUserId, uniform
int64_t randomRowId();                   // positive 63-bit, for rows that need a unique key
std::string randomSecret(size_t length = kSecretLength);  // [0-9A-Za-z]
std::string sha256(std::string_view data);                // 32 raw bytes
std::string sha256Hex(std::string_view data);
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace server
