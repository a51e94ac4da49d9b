// SaveData: the main save record ("save.bin", 77 bytes) and its byte layout:
//   0 version int32 (always written 1000) | 4 bgNo int32 | 8 bgm | 9 se | 10 fps (low 8 bits)
//   | 11 switches (bit 2 scriptSkip) | 12 reserved | 13 flag[20] | 33 langChange int32
//   | 37 kigae, ten int32 row by row.
// All integers are 32-bit little-endian. Plain value type; not thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

  // The record's own little-endian int32 writer and reader (same encoding as TevMain's).
  static void SetByteFromInt(std::span<uint8_t> buffer, int32_t value, size_t offset);
  static int32_t SetByteToInt(std::span<const uint8_t> buffer, size_t offset);

  // Writes and reads a grid as ten int32 values, row by row.
  static void SetGridToByte(const KigaeGrid& grid, std::span<uint8_t> buffer, size_t offset);
  static KigaeGrid GridFromByte(std::span<const uint8_t> buffer, size_t offset);

  bool operator==(const SaveData&) const = default;
};
