/*
 * Packs a page into three bytes per texel and unpacks it again; both loops must keep the same byte
 * order, red first.
 */
#include "src/tools/memo_file.h"

std::string MemoFileName(int no) { return "memo" + std::to_string(no) + ".bin"; }

std::vector<uint8_t> MemoFileBytes(const MemoPixels& page) {
  std::vector<uint8_t> bytes(page.size() * 3);
  uint8_t* out = bytes.data();
  for (MemoTexel t : page) {
    *out++ = uint8_t(t);
    *out++ = uint8_t(t >> 8);
    *out++ = uint8_t(t >> 16);
  }
  return bytes;
}

bool ReadMemoFile(std::span<const uint8_t> bytes, MemoPixels& page) {
  if (page.empty() || bytes.size() < page.size() * 3) return false;
  const uint8_t* in = bytes.data();
  for (MemoTexel& t : page) {
    // With texel 0xFF000000 and bytes 1, 2, 3 the result is 0xFF030201.
    t = (t & 0xFF000000u) | MemoTexel(in[0]) | MemoTexel(in[1]) << 8 | MemoTexel(in[2]) << 16;
    in += 3;
  }
  return true;
}
