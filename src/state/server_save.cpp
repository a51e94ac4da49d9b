/*
 * Packs both records into one fixed-size payload and unpacks it again. Decode rejects a short
 * payload before reading from it, ignores bytes after the end, and returns the stored version as
 * read, without comparing it to kVersion.
 */
#include "src/state/server_save.h"

// 4 + 77 = 81: the main record must end where the flags begin.
static_assert(ServerSave::kOffSave + SaveData::SaveDataByteSize() == ServerSave::kOffKigae);
static_assert(ServerSave::kOffKigae + KigaeSaveData::SaveFlagOnlyDataByteSize() ==
              ServerSave::kByteSize);

std::vector<uint8_t> ServerSave::Encode(const SaveData& save, const KigaeSaveData& kigae,
                                        int32_t payloadVersion) {
  std::vector<uint8_t> bytes(kByteSize, 0);
  SaveData::SetByteFromInt(bytes, payloadVersion, 0);
  SaveData::SetDataToByte(save, bytes, kOffSave);
  KigaeSaveData::SetDataToByte(kigae, bytes, kOffKigae);
  return bytes;
}

std::optional<ServerSave> ServerSave::Decode(std::span<const uint8_t> bytes) {
  if (bytes.size() < kByteSize) return std::nullopt;
  auto save = SaveData::SaveDataFromByte(bytes, kOffSave);
  if (!save) return std::nullopt;
  ServerSave out;
  out.payloadVersion = SaveData::SetByteToInt(bytes, 0);
  out.save = std::move(*save);
  KigaeSaveData::SaveFlagOnlyDataFromByte(out.kigae, bytes, kOffKigae);
  return out;
}
