/*
 * Draws ids and secrets from OpenSSL's generator and hashes and compares them. Every random value
 * starts in random64(); ids and secret characters with a fixed range go through uniform(). Nothing
 * here keeps state between calls.
 */
#include "server/core/secrets.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdlib>

namespace server {
namespace {

uint64_t random64() {
  uint64_t v = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) {
    // Without a working generator no secret can be made safely.
    std::abort();
  }
  return v;
}

// Uniform in [0, bound) without the bias of a plain modulo.
uint64_t uniform(uint64_t bound) {
  // The largest multiple of `bound` that fits; draws at or above it are thrown away. For bound 62
  // the remainder is 15, so the top 16 values are redrawn. `bound` must not be 0.
  uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t v;
  do v = random64(); while (v >= limit);
  return v % bound;
}

}  // namespace

int64_t randomUserId() { return static_cast<int64_t>(uniform(kMaxUserId)) + 1; }

// The shift clears the sign bit and the set low bit rules out 0, so every id is odd.
int64_t randomRowId() { return static_cast<int64_t>(random64() >> 1) | 1; }

std::string randomSecret(size_t length) {
  static constexpr char kAlphabet[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string out(length, '0');
  // The -1 leaves out the terminating null, giving 62 characters.
  for (char& c : out) c = kAlphabet[uniform(sizeof kAlphabet - 1)];
  return out;
}

std::string sha256(std::string_view data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string sha256Hex(std::string_view data) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string raw = sha256(data), out;
  for (unsigned char c : raw) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  // Only the contents are compared in constant time; a length mismatch returns at once.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
