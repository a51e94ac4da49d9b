/*
 * Packs flags and integers into int and byte arrays, converts between numbers and text, and looks
 * things up in node trees and JSON objects. The bit operations share one path: bitPos splits the
 * number into element and shift, inside rejects an element beyond the span, and the change is made
 * on unsigned values. The byte integer functions check their range by assert alone, so the caller
 * must guarantee it, while the text and JSON readers answer unusable input with 0, an empty text
 * or null.
 */
#include "src/state/tev_main.h"

#include <cassert>
#include <charconv>
#include <limits>

#include "engine/core/node.h"

namespace {

// The element and the shift of bit n in an array of w-bit elements. Integer division truncates
// toward zero and the shift is masked to 0..31, which is what makes n = -1 harmless on bytes.
struct BitPos {
  int64_t index;
  uint32_t shift;
};

// Bit 37 of an int array gives element 1, shift 5; bit 13 of a byte array also gives element 1,
// shift 5. For -1 the quotient is 0 and the remainder -1, which the mask turns into 31.
BitPos bitPos(int no, int w) {
  return {no / w, static_cast<uint32_t>(no % w) & 31u};
}

template <class T>
bool inside(std::span<T> array, int64_t index) {
  // The sign is tested before the cast, because a negative index would become a huge unsigned one.
  bool ok = index >= 0 && static_cast<uint64_t>(index) < array.size();
  assert(ok && "bit number outside the array");
  return ok;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool TevMain::GetBitArray(std::span<const int32_t> array, int no) {
  BitPos p = bitPos(no, 32);
  if (!inside(array, p.index)) return false;
  return (static_cast<uint32_t>(array[static_cast<size_t>(p.index)]) >> p.shift) & 1u;
}

bool TevMain::GetBitArray(std::span<const uint8_t> array, int no) {
  BitPos p = bitPos(no, 8);
  if (!inside(array, p.index)) return false;
  // The byte widens to 32 bits first, so shift 31 (bit number -1) finds a zero.
  return (static_cast<uint32_t>(array[static_cast<size_t>(p.index)]) >> p.shift) & 1u;
}

void TevMain::SetBitArray(std::span<int32_t> array, int no) {
  BitPos p = bitPos(no, 32);
  if (!inside(array, p.index)) return;
  auto& e = array[static_cast<size_t>(p.index)];
  // Unsigned arithmetic lets bit 31, the sign bit, be set like the others.
  e = static_cast<int32_t>(static_cast<uint32_t>(e) | (1u << p.shift));
}

void TevMain::SetBitArray(std::span<uint8_t> array, int no) {
  BitPos p = bitPos(no, 8);
  if (!inside(array, p.index)) return;
  // A shift above 7 leaves no bit inside the byte, so nothing changes.
  array[static_cast<size_t>(p.index)] |= static_cast<uint8_t>(1u << p.shift);
}

void TevMain::UnsetBitArray(std::span<int32_t> array, int no) {
  BitPos p = bitPos(no, 32);
  if (!inside(array, p.index)) return;
  auto& e = array[static_cast<size_t>(p.index)];
  e = static_cast<int32_t>(static_cast<uint32_t>(e) & ~(1u << p.shift));
}

void TevMain::UnsetBitArray(std::span<uint8_t> array, int no) {
  BitPos p = bitPos(no, 8);
  if (!inside(array, p.index)) return;
  // The mask is cut to eight bits: bit 3 gives 0xF7, while -1 gives 0xFF and so clears nothing.
  array[static_cast<size_t>(p.index)] &= static_cast<uint8_t>(~(1u << p.shift));
}

void TevMain::SetByteFromInt(std::span<uint8_t> bin, int32_t set, size_t bin_no) {
  // Subtracting after the first test avoids bin_no + 4, which could wrap for a huge offset.
  assert(bin_no <= bin.size() && bin.size() - bin_no >= 4);
  auto u = static_cast<uint32_t>(set);
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12, and -2 as FE FF FF FF.
  for (size_t i = 0; i < 4; ++i) bin[bin_no + i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t TevMain::GetByteToInt(std::span<const uint8_t> bin, size_t bin_no) {
  assert(bin_no <= bin.size() && bin.size() - bin_no >= 4);
  uint32_t u = 0;
  // Without the cast a byte would promote to signed int, and the last one would be shifted into
  // the sign bit.
  for (size_t i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bin[bin_no + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

int32_t TevMain::GetByteTo3Byte(std::span<const uint8_t> bin, size_t bin_no) {
  assert(bin_no <= bin.size() && bin.size() - bin_no >= 3);
  return static_cast<int32_t>(bin[bin_no] | (bin[bin_no + 1] << 8) | (bin[bin_no + 2] << 16));
}

int32_t TevMain::GetByteToShort(std::span<const uint8_t> bin, size_t bin_no) {
  assert(bin_no <= bin.size() && bin.size() - bin_no >= 2);
  // The top bit is not a sign here: FF FF reads as 65535, not -1.
  return static_cast<int32_t>(bin[bin_no] | (bin[bin_no + 1] << 8));
}

std::string TevMain::TevNumberString(int64_t num, int zero, int radix) {
  assert(radix >= 2 && radix <= 36);
  if (zero <= 0) return {};
  if (num < 0) num = 0;
  // Digits are produced from the lowest up; a number with more than `zero` digits is capped
  // at the largest `zero`-digit value, i.e. all digits radix - 1.
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out(static_cast<size_t>(zero), '0');
  auto n = static_cast<uint64_t>(num);
  // Fills from the right: 255 in radix 16 with 4 digits becomes "00ff". Whatever remains in n
  // afterwards did not fit.
  for (int i = zero - 1; i >= 0; --i) {
    out[static_cast<size_t>(i)] = kDigits[n % static_cast<uint64_t>(radix)];
    n /= static_cast<uint64_t>(radix);
  }
  if (n != 0) out.assign(static_cast<size_t>(zero), kDigits[radix - 1]);
  return out;
}

int TevMain::TevStringInt(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  std::string_view t = text.substr(b, e - b);
  bool negative = false;
  // One sign at most is taken off, so "+-5" still holds a non-digit and gives 0, as does a blank
  // after the sign.
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return 0;
  for (char c : t)
    if (c < '0' || c > '9') return 0;
  // Accumulate the magnitude as 64 bits and stop once it can no longer fit an int32.
  int64_t magnitude = 0;
  for (char c : t) {
    magnitude = magnitude * 10 + (c - '0');
    // One above the maximum is let through so that "-2147483648" works; the positive 2147483648 is
    // refused after the loop. Returning here also keeps long digit strings from overflowing 64
    // bits.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return 0;
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int>(value);
}

engine::Node* TevMain::GetChild(const engine::Node* parent, std::string_view name) {
  if (parent == nullptr) return nullptr;
  for (const auto& child : parent->children()) {
    // The child is tested before its own subtree. The starting node itself is not compared.
    if (child->name == name) return child.get();
    if (engine::Node* found = GetChild(child.get(), name)) return found;
  }
  return nullptr;
}

const nlohmann::json* TevMain::GetJsonData(const nlohmann::json* data, std::string_view key) {
  if (data == nullptr || !data->is_object()) return nullptr;
  auto it = data->find(key);
  // Points into data, so the result lasts only as long as that JSON value is neither changed nor
  // destroyed.
  return it == data->end() ? nullptr : &*it;
}

std::optional<std::string> TevMain::GetJsonDataText(const nlohmann::json* data,
                                                    std::string_view key) {
  const nlohmann::json* value = GetJsonData(data, key);
  if (value == nullptr) return std::nullopt;
  // A key holding JSON null counts as present, so it gives "" and not nullopt.
  return value->is_string() ? value->get<std::string>() : std::string();
}

int64_t TevMain::GetJsonDataNum(const nlohmann::json* data, std::string_view key) {
  const nlohmann::json* value = GetJsonData(data, key);
  if (value == nullptr) return 0;
  // Must come before the general integer test, which is also true for unsigned values; reading
  // 9223372036854775808 as int64_t would give a negative number.
  if (value->is_number_unsigned()) {
    auto u = value->get<uint64_t>();
    return u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? static_cast<int64_t>(u)
               : 0;
  }
  return value->is_number_integer() ? value->get<int64_t>() : 0;
}
