#include "src/state/kigae_save_data.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr size_t kOffVersion = 0;
constexpr size_t kOffIDPass = 4;
constexpr size_t kOffFlagPart = kOffIDPass + KigaeSaveData::kIDPassBytes;
constexpr size_t kOffGridInPart = KigaeSaveData::kFlagBytes;

static_assert(kOffFlagPart == 68);
static_assert(kOffFlagPart + KigaeSaveData::SaveFlagOnlyDataByteSize() ==
              KigaeSaveData::SaveDataByteSize());
static_assert(KigaeSaveData::kFlagBytes + 40 == KigaeSaveData::SaveFlagOnlyDataByteSize());

// The UTF-16 units of UTF-8 text, as the file stores one per character. A byte that does not
// start a well-formed sequence counts as one unit of its own value, so no text is refused.
template <class Out>
void forEachUtf16Unit(const std::string& text, Out out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    if (!ok) {
      if (!out(c)) return;
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      if (!out(0xD800 + (cp >> 10))) return;
      if (!out(0xDC00 + (cp & 0x3FF))) return;
    } else if (!out(cp)) {
      return;
    }
  }
}

void appendLatin1(std::string& text, uint8_t byte) {
  if (byte < 0x80) {
    text.push_back(static_cast<char>(byte));
  } else {
    text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
  }
}

}  // namespace

void KigaeSaveData::ResetSaveData() {
  IDPass.clear();
  FlagReset();
  for (auto& row : kigae) row.fill(0);
}

void KigaeSaveData::FlagReset() {
  flag.assign(kFlagBytes, 0);
}

void KigaeSaveData::SetDataToByte(const KigaeSaveData& record, std::span<uint8_t> buffer,
                                  size_t set_num) {
  assert(set_num <= buffer.size() && buffer.size() - set_num >= SaveFlagOnlyDataByteSize());
  assert(record.flag.size() == kFlagBytes);
  std::span<uint8_t> out = buffer.subspan(set_num, SaveFlagOnlyDataByteSize());
  size_t n = std::min(record.flag.size(), kFlagBytes);
  std::copy_n(record.flag.begin(), n, out.begin());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.begin() + kOffGridInPart, 0);
  SaveData::SetGridToByte(record.kigae, out, kOffGridInPart);
}

std::vector<uint8_t> KigaeSaveData::SaveDataToByte(const KigaeSaveData& record) {
  std::vector<uint8_t> bytes(SaveDataByteSize(), 0);
  SaveData::SetByteFromInt(bytes, kVersion, kOffVersion);
  size_t index = 0;
  forEachUtf16Unit(record.IDPass, [&](uint32_t unit) {
    bytes[kOffIDPass + index++] = static_cast<uint8_t>(unit);
    return index < kIDPassBytes;
  });
  SetDataToByte(record, bytes, kOffFlagPart);
  return bytes;
}

std::optional<KigaeSaveData> KigaeSaveData::SaveDataFromByte(std::span<const uint8_t> buffer) {
  std::optional<KigaeSaveData> out;  // one named result, built in place
  if (buffer.size() < SaveDataByteSize()) return out;
  KigaeSaveData& record = out.emplace();
  // The text runs up to the last non-zero byte; zero bytes before it are kept as characters.
  size_t end = kIDPassBytes;
  while (end > 0 && buffer[kOffIDPass + end - 1] == 0) --end;
  for (size_t i = 0; i < end; ++i) appendLatin1(record.IDPass, buffer[kOffIDPass + i]);
  SaveFlagOnlyDataFromByte(record, buffer, kOffFlagPart);
  return out;
}

KigaeSaveData* KigaeSaveData::SaveFlagOnlyDataFromByte(KigaeSaveData& record,
                                                       std::span<const uint8_t> buffer,
                                                       size_t set_num) {
  if (set_num > buffer.size() || buffer.size() - set_num < SaveFlagOnlyDataByteSize())
    return nullptr;
  std::span<const uint8_t> in = buffer.subspan(set_num, SaveFlagOnlyDataByteSize());
  record.flag.assign(in.begin(), in.begin() + kOffGridInPart);
  SaveData::GridFromByte(in, kOffGridInPart, record.kigae);
  return &record;
}
