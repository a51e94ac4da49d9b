// The save records as JSON, for the save tool and the harness's state dump. Field names are the
// records' own; progress flags are the list of FLAG_ID names that are set (a set bit that is no
// flag appears as its number), owned outfits the list of set ids. The account text is masked
// unless asked for: a masked record carries "IDPassMasked": true and cannot be encoded.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/result.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"
#include "src/state/server_save.h"

namespace state {

inline constexpr const char* kIDPassMask = "********";

nlohmann::json SaveDataToJson(const SaveData& record);
nlohmann::json KigaeSaveDataToJson(const KigaeSaveData& record, bool showSecret);
nlohmann::json ServerSaveToJson(const ServerSave& payload);

// The reverse; fields left out keep their defaults. An error names the first bad field.
engine::Result<SaveData> SaveDataFromJson(const nlohmann::json& json);
engine::Result<KigaeSaveData> KigaeSaveDataFromJson(const nlohmann::json& json);
engine::Result<ServerSave> ServerSaveFromJson(const nlohmann::json& json);

// What the harness dumps under "state": both records of GlobalData (account text masked), the
// current language and its name.
nlohmann::json GlobalStateToJson();

}  // namespace state
