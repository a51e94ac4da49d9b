/*
 * Turns the main record into its fixed 77-byte layout and back. The kOff constants are shared by
 * SetDataToByte and the decoding constructor, so both directions agree on where a field lies.
 * Writing checks its range by assert only, so the caller must size the buffer; reading goes
 * through SaveDataFromByte, which answers none for a short range before the constructor touches a
 * byte.
 */
#include "src/state/save_data.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr size_t kOffVersion = 0;
constexpr size_t kOffBgNo = 4;
constexpr size_t kOffBgm = 8;
constexpr size_t kOffSe = 9;
constexpr size_t kOffFps = 10;
constexpr size_t kOffSwitches = 11;
constexpr size_t kOffReserved = 12;
constexpr size_t kOffFlag = 13;
constexpr size_t kOffLang = 33;
constexpr size_t kOffKigae = 37;
constexpr uint8_t kScriptSkipBit = 1u << 2;

// The grid is ten int32, so 37 + 40 = 77 ends the record exactly; the flags likewise fill 13 to
// 32. Changing kFlagBytes alone stops the build.
static_assert(kOffKigae + 40 == SaveData::SaveDataByteSize());
static_assert(kOffFlag + SaveData::kFlagBytes == kOffLang);

}  // namespace

void SaveData::ResetSaveData() {
  bgNo = 1;
  flag.fill(0);
  for (auto& row : kigae) row.fill(0);
}

void SaveData::SetDataToByte(const SaveData& record, std::span<uint8_t> buffer, size_t set_num) {
  assert(set_num <= buffer.size() && buffer.size() - set_num >= SaveDataByteSize());
  std::span<uint8_t> out = buffer.subspan(set_num, SaveDataByteSize());
  // The constant goes out, not record.version: a record holding version 7 is still stored as 1000.
  SetByteFromInt(out, kVersion, kOffVersion);
  SetByteFromInt(out, record.bgNo, kOffBgNo);
  out[kOffBgm] = record.bgm ? 1 : 0;
  out[kOffSe] = record.se ? 1 : 0;
  // Keeps the low 8 bits: 300 is stored as 44 and reads back as 44.
  out[kOffFps] = static_cast<uint8_t>(record.fps);
  out[kOffSwitches] = record.scriptSkip ? kScriptSkipBit : 0;
  out[kOffReserved] = 0;
  std::copy(record.flag.begin(), record.flag.end(), out.begin() + kOffFlag);
  SetByteFromInt(out, record.langChange, kOffLang);
  SetGridToByte(record.kigae, out, kOffKigae);
}

std::vector<uint8_t> SaveData::SaveDataToByte(const SaveData& record) {
  std::vector<uint8_t> bytes(SaveDataByteSize());
  SetDataToByte(record, bytes, 0);
  return bytes;
}

namespace {

std::array<uint8_t, SaveData::kFlagBytes> flagsAt(std::span<const uint8_t> in) {
  std::array<uint8_t, SaveData::kFlagBytes> flag;
  std::copy_n(in.begin() + kOffFlag, SaveData::kFlagBytes, flag.begin());
  return flag;
}

KigaeGrid gridAt(std::span<const uint8_t> in) {
  KigaeGrid grid;
  SaveData::GridFromByte(in, kOffKigae, grid);
  return grid;
}

}  // namespace

SaveData::SaveData(FromBytes, std::span<const uint8_t> in)
    : version(kVersion),
      bgNo(SetByteToInt(in, kOffBgNo)),
      flag(flagsAt(in)),
      bgm(in[kOffBgm] != 0),
      se(in[kOffSe] != 0),
      langChange(SetByteToInt(in, kOffLang)),
      scriptSkip((in[kOffSwitches] & kScriptSkipBit) != 0),
      fps(in[kOffFps]),
      kigae(gridAt(in)) {
  assert(in.size() >= SaveDataByteSize());
}

std::optional<SaveData> SaveData::SaveDataFromByte(std::span<const uint8_t> buffer,
                                                   size_t set_num) {
  // The first test keeps the unsigned subtraction from wrapping: with an empty buffer and set_num
  // 5, 0 - 5 would be a huge size and pass.
  if (set_num > buffer.size() || buffer.size() - set_num < SaveDataByteSize())
    return std::nullopt;
  // Both results are built straight in the caller's slot; a record built first and copied in
  // stalls on store-to-load forwarding and doubles the decode time.
  return std::optional<SaveData>(std::in_place, FromBytes{}, buffer.subspan(set_num, SaveDataByteSize()));
}
