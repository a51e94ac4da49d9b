// Whole-file reads and crash-safe whole-file writes. Blocking; safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/result.h"

namespace state {

// Whole-file reads refuse files above this size: the game's own files are at most a few
// megabytes, and a damaged or foreign file of many gigabytes must not exhaust memory.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{1} << 30;

// The whole content of the file; none when it cannot be read for any reason (absent, not a
// regular file, unreadable, larger than kMaxWholeFileBytes).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file's content so that a crash or power loss at any moment leaves either the old
// file or the new one: the bytes go to a fresh temporary file in the same folder, which is
// flushed to the disk, renamed over the old file, and then the folder itself is flushed so the
// rename survives. On failure the old file is untouched and the temporary file removed. After a
// successful write, temporary files of this name left by a killed process are removed.
engine::Status WriteWholeFileAtomic(const std::filesystem::path& path,
                                    std::span<const uint8_t> data);

// Temporary files are named <file name> + kTempSuffix + <process id> + "-" + <counter>.
inline constexpr const char* kTempSuffix = ".tmp-";

}  // namespace state
