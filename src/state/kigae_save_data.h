// KigaeSaveData: the dress-up save record ("kigaeSave.bin", 125108 bytes):
//   0 version int32 (always written 1000) | 4 IDPass, 64 bytes, 0-filled | 68 flag[125000]
//   | 125068 kigae, ten int32 row by row.
// The flags and the grid (125040 bytes from offset 68) are also the tail of the cloud payload.
// Plain value type; not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/state/save_data.h"

class KigaeSaveData {
 public:
  static constexpr int32_t kVersion = 1000;
  static constexpr size_t kFlagBytes = 125000;
  static constexpr size_t kIDPassBytes = 64;

  int32_t version = kVersion;
  // The shop account's id-and-pass text, UTF-8; "" when there is no account. The file keeps
  // one byte per character (the low 8 bits of its UTF-16 unit), so only Latin-1 text survives
  // a round trip unchanged, and only its first 64 characters.
  std::string IDPass;
  KigaeGrid kigae{};
  std::vector<uint8_t> flag = std::vector<uint8_t>(kFlagBytes, 0);  // owned outfits, bit per id

  KigaeSaveData() = default;
  // Decodes the 125108 bytes at the start of `in` (which must hold them); SaveDataFromByte is
  // the checked way in.
  struct FromBytes {};
  KigaeSaveData(FromBytes, std::span<const uint8_t> in);

  // IDPass "", every flag and the grid 0.
  void ResetSaveData();
  // Every owned-outfit flag 0.
  void FlagReset();

  static constexpr size_t SaveDataByteSize() { return 125108; }
  static constexpr size_t SaveFlagOnlyDataByteSize() { return 125040; }

  // Writes the flags and then the grid (125040 bytes) into buffer at set_num; the range must
  // lie inside buffer.
  static void SetDataToByte(const KigaeSaveData& record, std::span<uint8_t> buffer,
                            size_t set_num);
  static std::vector<uint8_t> SaveDataToByte(const KigaeSaveData& record);
  // Decodes a whole record; none when the buffer holds fewer than 125108 bytes. The version is
  // not checked (the record reads as 1000); bytes past the record are ignored.
  static std::optional<KigaeSaveData> SaveDataFromByte(std::span<const uint8_t> buffer);
  // Overwrites the flags and grid of `record` from the 125040 bytes at set_num, leaving version
  // and IDPass alone. Returns the record, or nullptr (record untouched) when the bytes are short.
  static KigaeSaveData* SaveFlagOnlyDataFromByte(KigaeSaveData& record,
                                                 std::span<const uint8_t> buffer, size_t set_num);

  bool operator==(const KigaeSaveData&) const = default;
};
