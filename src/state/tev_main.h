// TevMain: stateless helpers shared by the whole program: bit arrays for the flag sets,
// little-endian integers in byte buffers, fixed-width number texts, a forgiving text-to-integer
// conversion, a named-descendant search and readers for parsed JSON values. Every operation is
// class-level and safe to call from any thread (none keeps state).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
}

class TevMain {
 public:
  TevMain() = delete;

  // Bit n lives in element n / w at bit n mod w (w = 32 for int arrays, 8 for byte arrays),
  // counted from the least significant bit; the shift is taken modulo 32. So n = -1 reads bit 31
  // of element 0, which a byte does not have: on byte arrays it reads clear and setting or
  // clearing it changes nothing (FLAG_ID_NON relies on this). Any other number outside the
  // array is a caller's mistake: it asserts, and in release builds reads clear and writes nothing.
  static bool GetBitArray(std::span<const int32_t> array, int no);
  static bool GetBitArray(std::span<const uint8_t> array, int no);
  static void SetBitArray(std::span<int32_t> array, int no);
  static void SetBitArray(std::span<uint8_t> array, int no);
  static void UnsetBitArray(std::span<int32_t> array, int no);
  static void UnsetBitArray(std::span<uint8_t> array, int no);

  // Little-endian integers; bytes are taken as unsigned. The range must lie inside bin.
  static void SetByteFromInt(std::span<uint8_t> bin, int32_t set, size_t bin_no);
  static int32_t GetByteToInt(std::span<const uint8_t> bin, size_t bin_no);
  static int32_t GetByteTo3Byte(std::span<const uint8_t> bin, size_t bin_no);  // 0..16777215
  static int32_t GetByteToShort(std::span<const uint8_t> bin, size_t bin_no);  // 0..65535

  // num in base radix (2..36) with exactly `zero` digits, left-padded with "0"; a number above
  // the largest `zero`-digit value becomes that value (1234, 3 digits -> "999"). A negative
  // number counts as 0.
  static std::string TevNumberString(int64_t num, int zero, int radix);
  static std::string TevNumberString(int num, int zero, int radix) {
    return TevNumberString(static_cast<int64_t>(num), zero, radix);
  }

  // The text as a decimal int32: optional blanks, an optional sign, digits, optional blanks.
  // 0 when the text is absent, not such a number or outside the int32 range.
  static int TevStringInt(std::string_view text);
  static int TevStringInt(const std::string& text) { return TevStringInt(std::string_view(text)); }
  static int TevStringInt(const char* text) {  // null: absent
    return text != nullptr ? TevStringInt(std::string_view(text)) : 0;
  }
  static int TevStringInt(const std::optional<std::string>& text) {
    return text ? TevStringInt(std::string_view(*text)) : 0;
  }

  using DateTime = std::chrono::system_clock::time_point;
  static DateTime TevAddDays(DateTime time, int d) { return time + std::chrono::days(d); }

  // The first descendant called `name`, depth first (a child's own descendants are searched
  // before its next sibling); nullptr when none. Main thread only (the node tree is).
  static engine::Node* GetChild(const engine::Node* parent, std::string_view name);

  // Readers for parsed JSON; `data` may be null (absent).
  // The value of `key` when data is an object that has it, else null.
  static const nlohmann::json* GetJsonData(const nlohmann::json* data, std::string_view key);
  // The text value; none when the key is missing; "" when the value is not a text.
  static std::optional<std::string> GetJsonDataText(const nlohmann::json* data,
                                                    std::string_view key);
  // The integer value (one that fits 64 signed bits); 0 for anything else.
  static int64_t GetJsonDataNum(const nlohmann::json* data, std::string_view key);
};
