// Every save decoder on arbitrary bytes: no crash and no read outside the input; whatever
// decodes must encode back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "src/state/global_data.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"
#include "src/state/server_save.h"
#include "src/state/state_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (auto r = SaveData::SaveDataFromByte(bytes)) {
    auto again = SaveData::SaveDataFromByte(SaveData::SaveDataToByte(*r));
    if (!again || !(*again == *r)) std::abort();
    auto fromJson = state::SaveDataFromJson(state::SaveDataToJson(*r));
    if (!fromJson || !(fromJson.value() == *r)) std::abort();
  }
  if (size > 0) (void)SaveData::SaveDataFromByte(bytes, data[0]);
  if (auto r = KigaeSaveData::SaveDataFromByte(bytes)) {
    (void)state::KigaeSaveDataToJson(*r, true).dump();  // the account text must be valid text
    auto again = KigaeSaveData::SaveDataFromByte(KigaeSaveData::SaveDataToByte(*r));
    if (!again || !(*again == *r)) std::abort();
  }
  if (auto p = ServerSave::Decode(bytes)) (void)state::ServerSaveToJson(*p).dump();
  KigaeSaveData before = GlobalData::g_kigaeSaveData;
  if (!GlobalData::SetServerSaveBin(bytes) && !(GlobalData::g_kigaeSaveData == before))
    std::abort();
  return 0;
}
