// SHA-256 of bytes and of files, as lower-case hex (OpenSSL libcrypto). Thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/core/result.h"

namespace engine {

std::string sha256Hex(std::span<const uint8_t> bytes);
// Reads the file in blocks; also reports its size.
Result<std::string> sha256File(const std::filesystem::path& file, uint64_t* size = nullptr);

}  // namespace engine
