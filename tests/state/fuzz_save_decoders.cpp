// Every save decoder on arbitrary bytes: no crash and no read outside the input; whatever
// decodes must encode back to the same record.
//
// The large records (the outfit save and the cloud save, 125 KB) are mostly a million-bit
// flag block. Raw bytes there set half a million flags, and the JSON view of those cost tens
// of milliseconds an input, so the fuzzer ran a few dozen inputs a second. Here the input is
// small and stands for a full-size record: its head is copied to the record's start (the
// header, the settings save and the outfit grid), and each 4 bytes after it poke one byte
// anywhere in the record (3 bytes of offset, 1 of value). The input itself is decoded too,
// for the size checks and the 77-byte settings save. The seeds keep two full-size saves for
// the replay under CTest; a fuzzing run wants -max_len=4096 so that it mutates small inputs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "src/state/global_data.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"
#include "src/state/server_save.h"
#include "src/state/state_json.h"

namespace {

constexpr size_t kHead = 160;

std::vector<uint8_t> expand(std::span<const uint8_t> in, size_t size) {
  std::vector<uint8_t> out(size);
  size_t head = std::min({in.size(), size, kHead});
  std::copy_n(in.begin(), head, out.begin());
  for (size_t i = head; i + 4 <= in.size(); i += 4) {
    size_t at = (size_t{in[i]} | size_t{in[i + 1]} << 8 | size_t{in[i + 2]} << 16) % size;
    out[at] = in[i + 3];
  }
  return out;
}

void settingsSave(std::span<const uint8_t> bytes) {
  if (auto r = SaveData::SaveDataFromByte(bytes)) {
    auto again = SaveData::SaveDataFromByte(SaveData::SaveDataToByte(*r));
    if (!again || !(*again == *r)) std::abort();
    auto fromJson = state::SaveDataFromJson(state::SaveDataToJson(*r));
    if (!fromJson || !(fromJson.value() == *r)) std::abort();
  }
  if (!bytes.empty()) (void)SaveData::SaveDataFromByte(bytes, bytes[0]);
}

void outfitSave(std::span<const uint8_t> bytes) {
  if (auto r = KigaeSaveData::SaveDataFromByte(bytes)) {
    (void)state::KigaeSaveDataToJson(*r, true).dump();  // the account text must be valid text
    auto again = KigaeSaveData::SaveDataFromByte(KigaeSaveData::SaveDataToByte(*r));
    if (!again || !(*again == *r)) std::abort();
  }
}

void cloudSave(std::span<const uint8_t> bytes) {
  if (auto p = ServerSave::Decode(bytes)) (void)state::ServerSaveToJson(*p).dump();
  KigaeSaveData before = GlobalData::g_kigaeSaveData;
  if (!GlobalData::SetServerSaveBin(bytes) && !(GlobalData::g_kigaeSaveData == before)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  settingsSave(bytes);
  settingsSave(std::span(bytes).subspan(std::min(size, ServerSave::kOffSave)));
  outfitSave(bytes);
  cloudSave(bytes);
  outfitSave(expand(bytes, KigaeSaveData::SaveDataByteSize()));
  cloudSave(expand(bytes, ServerSave::kByteSize));
  return 0;
}
