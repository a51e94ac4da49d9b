// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "engine/core/result.h"

namespace engine {

// Writes `data` to a temporary file beside `path` and renames it over `path`, so the file is
// either the old one or the complete new one. On failure the temporary file is removed and the
// error names the file. (The game's save files add a flush to disk on top: src/state.)
Status replaceFile(const std::filesystem::path& path, std::span<const uint8_t> data);
Status replaceFile(const std::filesystem::path& path, std::string_view text);

// A name that is safe to use as one file name inside a folder, whoever sent it: 1 to 128 of
// [A-Za-z0-9._-], not starting with "." (so no "..", no separators, no hidden files).
bool isSafeFileName(std::string_view name);

}  // namespace engine
