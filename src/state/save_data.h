// SaveData: the main save record ("save.bin", 77 bytes) and its byte layout:
//   0 version int32 (always written 1000) | 4 bgNo int32 | 8 bgm | 9 se | 10 fps (low 8 bits)
//   | 11 switches (bit 2 scriptSkip) | 12 reserved | 13 flag[20] | 33 langChange int32
//   | 37 kigae, ten int32 row by row.
// All integers are 32-bit little-endian. Plain value type; not thread-safe.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

// Outfit selection [character][kind]: character 0 the cat, 1 the bear; kind 0 head, 1 neck,
// 2 tops, 3 bottoms, 4 hand.
using KigaeGrid = std::array<std::array<int32_t, 5>, 2>;

class SaveData {
 public:
  static constexpr int32_t kVersion = 1000;
  static constexpr size_t kFlagBytes = 20;

  int32_t version = kVersion;
  int32_t bgNo = 1;
  std::array<uint8_t, kFlagBytes> flag{};
  bool bgm = true;
  bool se = true;
  int32_t langChange = -1;  // TEV_LANGUAGE; -1 for none
  bool scriptSkip = false;
  int32_t fps = 1;
  KigaeGrid kigae{};

  SaveData() = default;
  // Decodes the 77 bytes at the start of `in` (which must hold them); SaveDataFromByte is the
  // checked way in. Every field is built straight from the bytes, with no default first.
  struct FromBytes {};
  SaveData(FromBytes, std::span<const uint8_t> in);

  // Restarts the progress: bgNo 1, every flag and the grid 0; the settings stay.
  void ResetSaveData();

  static constexpr size_t SaveDataByteSize() { return 77; }

  // Writes the 77-byte layout into buffer at set_num; the range must lie inside buffer.
  static void SetDataToByte(const SaveData& record, std::span<uint8_t> buffer, size_t set_num);
  static std::vector<uint8_t> SaveDataToByte(const SaveData& record);
  // Decodes the record at set_num; none when fewer than 77 bytes follow. The stored version
  // is neither checked nor kept (the record reads as version 1000); bytes past the record are
  // ignored.
  static std::optional<SaveData> SaveDataFromByte(std::span<const uint8_t> buffer,
                                                  size_t set_num = 0);

  // The record's own little-endian int32 writer and reader (same encoding as TevMain's). The
  // four bytes must lie inside buffer. Inline: the codecs call them for every field.
  static void SetByteFromInt(std::span<uint8_t> buffer, int32_t value, size_t offset) {
    assert(offset <= buffer.size() && buffer.size() - offset >= 4);
    auto u = static_cast<uint32_t>(value);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(buffer.data() + offset, &u, 4);  // one store on this host
    } else {
      buffer[offset] = static_cast<uint8_t>(u);
      buffer[offset + 1] = static_cast<uint8_t>(u >> 8);
      buffer[offset + 2] = static_cast<uint8_t>(u >> 16);
      buffer[offset + 3] = static_cast<uint8_t>(u >> 24);
    }
  }
  static int32_t SetByteToInt(std::span<const uint8_t> buffer, size_t offset) {
    assert(offset <= buffer.size() && buffer.size() - offset >= 4);
    uint32_t u;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&u, buffer.data() + offset, 4);  // one load on this host
    } else {
      u = uint32_t{buffer[offset]} | uint32_t{buffer[offset + 1]} << 8 |
          uint32_t{buffer[offset + 2]} << 16 | uint32_t{buffer[offset + 3]} << 24;
    }
    return static_cast<int32_t>(u);
  }

  // Writes and reads a grid as ten int32 values, row by row.
  static void SetGridToByte(const KigaeGrid& grid, std::span<uint8_t> buffer, size_t offset) {
    for (size_t c = 0; c < 2; ++c)
      for (size_t k = 0; k < 5; ++k) SetByteFromInt(buffer, grid[c][k], offset + (c * 5 + k) * 4);
  }
  static void GridFromByte(std::span<const uint8_t> buffer, size_t offset, KigaeGrid& grid) {
    for (size_t c = 0; c < 2; ++c)
      for (size_t k = 0; k < 5; ++k) grid[c][k] = SetByteToInt(buffer, offset + (c * 5 + k) * 4);
  }

  bool operator==(const SaveData&) const = default;
};
