/*
 * Computes SHA-256 through OpenSSL's EVP interface, for bytes in memory or a file read in 64 KiB
 * blocks, with both paths feeding one local digest object.
 */
#include "engine/assets/sha256.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace engine {
namespace {

// For one message only: hex() finalises the context, so it comes last and once.
struct Digest {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  Digest() { EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr); }
  void update(const void* data, size_t n) { EVP_DigestUpdate(ctx.get(), data, n); }
  std::string hex() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), out, &len);
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < len; ++i) {
      // High half first: byte 0x3f gives "3f", and 32 bytes give 64 characters.
      s += digits[out[i] >> 4];
      s += digits[out[i] & 15];
    }
    return s;
  }
};

}  // namespace

std::string sha256Hex(std::span<const uint8_t> bytes) {
  Digest d;
  d.update(bytes.data(), bytes.size());
  return d.hex();
}

Result<std::string> sha256File(const std::filesystem::path& file, uint64_t* size) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot read " + file.string()};
  Digest d;
  std::vector<char> block(1 << 16);
  uint64_t total = 0;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // A short last read ends the loop but still delivers bytes: 70000 bytes arrive as 65536 and
    // 4464.
    std::streamsize n = in.gcount();
    if (n <= 0) break;
    d.update(block.data(), static_cast<size_t>(n));
    total += static_cast<uint64_t>(n);
  }
  // Reaching the end also sets failbit, so only badbit signals a read error.
  if (in.bad()) return Error{"cannot read " + file.string()};
  if (size) *size = total;
  return d.hex();
}

}  // namespace engine
