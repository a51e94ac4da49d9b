/*
 * Converts the dress-up record to and from its fixed byte layout, either whole or as the
 * flags-and-grid tail alone. Offsets build on one another, and the static asserts tie them to the
 * declared sizes. The account text shrinks to one byte per UTF-16 unit when saved and widens to
 * UTF-8 when loaded; integers and the grid go through SaveData's helpers. SaveDataFromByte and
 * SaveFlagOnlyDataFromByte check the length before reading, while the encoders expect a flag array
 * of kFlagBytes.
 */
#include "src/state/kigae_save_data.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace {

constexpr size_t kOffVersion = 0;
constexpr size_t kOffIDPass = 4;
constexpr size_t kOffFlagPart = kOffIDPass + KigaeSaveData::kIDPassBytes;
// Counted from the start of the tail, not of the file: 125000 here is 68 + 125000 = 125068 in the
// whole record.
constexpr size_t kOffGridInPart = KigaeSaveData::kFlagBytes;

static_assert(kOffFlagPart == 68);
static_assert(kOffFlagPart + KigaeSaveData::SaveFlagOnlyDataByteSize() ==
              KigaeSaveData::SaveDataByteSize());
static_assert(KigaeSaveData::kFlagBytes + 40 == KigaeSaveData::SaveFlagOnlyDataByteSize());

// The UTF-16 units of UTF-8 text, as the file stores one per character. A byte that does not
// start a well-formed sequence counts as one unit of its own value, so no text is refused.
template <class Out>
void forEachUtf16Unit(const std::string& text, Out out) {
  // Plain char may be signed, which would break the comparisons and shifts on bytes from 0x80 up.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    // The lead byte's top bits give the sequence length; 0 marks a byte that cannot start one.
    // 0xC3 >> 5 is 6, so two bytes follow the two-byte form.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    // Only one byte is consumed, so decoding resumes at the very next byte, which may start a
    // valid character.
    if (!ok) {
      if (!out(c)) return;
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    // Characters above 0xFFFF become a surrogate pair and so take two places in the file. U+1F600
    // leaves 0xF600, giving 0xD83D and 0xDE00.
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
    // Values from 0x80 up need two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9, which forEachUtf16Unit
    // turns back into 0xE9.
    text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
  }
}

// The text runs up to the last non-zero byte; zero bytes before it are kept as characters.
std::string idPassAt(std::span<const uint8_t> in) {
  std::string text;
  // Trailing zeros cannot be told from padding, so zero characters at the end of the text are
  // lost.
  size_t end = KigaeSaveData::kIDPassBytes;
  while (end > 0 && in[kOffIDPass + end - 1] == 0) --end;
  for (size_t i = 0; i < end; ++i) appendLatin1(text, in[kOffIDPass + i]);
  return text;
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
  // set_num is compared first because the unsigned subtraction would wrap if it were past the end.
  assert(set_num <= buffer.size() && buffer.size() - set_num >= SaveFlagOnlyDataByteSize());
  assert(record.flag.size() == kFlagBytes);
  std::span<uint8_t> out = buffer.subspan(set_num, SaveFlagOnlyDataByteSize());
  // With asserts compiled out, a flag array of another size still fills exactly kFlagBytes: a
  // longer one is cut, a shorter one padded with zeros.
  size_t n = std::min(record.flag.size(), kFlagBytes);
  std::copy_n(record.flag.begin(), n, out.begin());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.begin() + kOffGridInPart, 0);
  SaveData::SetGridToByte(record.kigae, out, kOffGridInPart);
}

std::vector<uint8_t> KigaeSaveData::SaveDataToByte(const KigaeSaveData& record) {
  assert(record.flag.size() == kFlagBytes);
  // Appended piece by piece rather than zero-filled first: one pass over the 125 KB, not two.
  std::array<uint8_t, kOffFlagPart> head{};
  SaveData::SetByteFromInt(head, kVersion, kOffVersion);
  size_t index = 0;
  forEachUtf16Unit(record.IDPass, [&](uint32_t unit) {
    // Keeps the low 8 bits, so U+0141 is stored as 0x41. Returning false after the 64th unit stops
    // the walk before it can write past head.
    head[kOffIDPass + index++] = static_cast<uint8_t>(unit);
    return index < kIDPassBytes;
  });
  std::array<uint8_t, 40> grid{};
  SaveData::SetGridToByte(record.kigae, grid, 0);

  std::vector<uint8_t> bytes;
  bytes.reserve(SaveDataByteSize());
  bytes.insert(bytes.end(), head.begin(), head.end());
  size_t n = std::min(record.flag.size(), kFlagBytes);
  bytes.insert(bytes.end(), record.flag.begin(), record.flag.begin() + static_cast<std::ptrdiff_t>(n));
  // Pads a short flag array so that the grid still starts at offset 125068.
  bytes.resize(kOffFlagPart + kFlagBytes, 0);
  bytes.insert(bytes.end(), grid.begin(), grid.end());
  return bytes;
}

// The initialisers read `in` before the body runs, so the caller must have settled its length, as
// SaveDataFromByte does.
KigaeSaveData::KigaeSaveData(FromBytes, std::span<const uint8_t> in)
    : IDPass(idPassAt(in)),
      flag(in.begin() + kOffFlagPart, in.begin() + kOffFlagPart + kFlagBytes) {
  assert(in.size() >= SaveDataByteSize());
  SaveData::GridFromByte(in, kOffFlagPart + kOffGridInPart, kigae);
}

std::optional<KigaeSaveData> KigaeSaveData::SaveDataFromByte(std::span<const uint8_t> buffer) {
  if (buffer.size() < SaveDataByteSize()) return std::nullopt;
  // Built straight from the bytes: no zero-filled flag array to overwrite.
  return std::optional<KigaeSaveData>(std::in_place, FromBytes{}, buffer);
}

KigaeSaveData* KigaeSaveData::SaveFlagOnlyDataFromByte(KigaeSaveData& record,
                                                       std::span<const uint8_t> buffer,
                                                       size_t set_num) {
  if (set_num > buffer.size() || buffer.size() - set_num < SaveFlagOnlyDataByteSize())
    return nullptr;
  std::span<const uint8_t> in = buffer.subspan(set_num, SaveFlagOnlyDataByteSize());
  // assign also sets the length, so the array holds exactly kFlagBytes whatever its size was
  // before.
  record.flag.assign(in.begin(), in.begin() + kOffGridInPart);
  SaveData::GridFromByte(in, kOffGridInPart, record.kigae);
  return &record;
}
