// The cloud-save payload (125121 bytes): int32 payload version (written 1) | the main record
// exactly as "save.bin" | the owned-outfit flags and the shop grid exactly as in
// "kigaeSave.bin". It carries neither the account text nor the favourite flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "src/net/protocol/protocol.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"

struct ServerSave {
  static constexpr size_t kByteSize = protocol::kCloudSaveSize;
  static constexpr size_t kOffSave = 4;
  static constexpr size_t kOffKigae = 81;
  static constexpr int32_t kVersion = 1;

  int32_t payloadVersion = kVersion;
  SaveData save;
  // The flags and the shop grid; version and IDPass stay at their defaults.
  KigaeSaveData kigae;

  static std::vector<uint8_t> Encode(const SaveData& save, const KigaeSaveData& kigae,
                                     int32_t payloadVersion = kVersion);
  // None when the payload is shorter than 125121 bytes or its main record is rejected.
  static std::optional<ServerSave> Decode(std::span<const uint8_t> bytes);
};
