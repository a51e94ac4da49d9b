// Byte and number helpers.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "engine/core/node.h"
#include "src/state/tev_main.h"

namespace {

// Pins down the small static helpers of TevMain: bits and little-endian integers in spans, number
// and text conversion, day steps, node search and JSON reads. The tests share no state, and each
// builds its own input. Most of the edge cases expect a neutral answer such as 0, an empty string
// or nullptr instead of an error, so a caller cannot tell a real 0 from a refused value.
TEST(TevMainBits, ByteArrayBitsCountFromTheLeastSignificantBit) {
  std::array<uint8_t, 3> a{};
  TevMain::SetBitArray(std::span<uint8_t>(a), 0);
  TevMain::SetBitArray(std::span<uint8_t>(a), 9);
  TevMain::SetBitArray(std::span<uint8_t>(a), 23);
  EXPECT_EQ(a[0], 0x01);
  EXPECT_EQ(a[1], 0x02);
  EXPECT_EQ(a[2], 0x80);
  EXPECT_TRUE(TevMain::GetBitArray(std::span<const uint8_t>(a), 9));
  EXPECT_FALSE(TevMain::GetBitArray(std::span<const uint8_t>(a), 8));
  TevMain::UnsetBitArray(std::span<uint8_t>(a), 9);
  EXPECT_EQ(a[1], 0x00);
  EXPECT_EQ(a[0], 0x01);
}

// The two overloads differ at index -1: on bytes it touches nothing, on ints it means bit 31 of
// element 0. Callers that use -1 for "no flag" can rely on the byte form only.
TEST(TevMainBits, MinusOneIsHarmlessOnBytesAndBit31OnInts) {
  std::array<uint8_t, 2> bytes{};
  TevMain::SetBitArray(std::span<uint8_t>(bytes), -1);
  EXPECT_EQ(bytes, (std::array<uint8_t, 2>{}));
  // All bits on, so that a read or a clear landing on any bit would show.
  bytes.fill(0xFF);
  EXPECT_FALSE(TevMain::GetBitArray(std::span<const uint8_t>(bytes), -1));
  TevMain::UnsetBitArray(std::span<uint8_t>(bytes), -1);
  EXPECT_EQ(bytes, (std::array<uint8_t, 2>{0xFF, 0xFF}));

  std::array<int32_t, 2> ints{};
  // Bit 63 is element 63 / 32 = 1, position 31, which is the sign bit; the element therefore
  // becomes INT32_MIN.
  TevMain::SetBitArray(std::span<int32_t>(ints), 63);
  EXPECT_EQ(ints[1], INT32_MIN);
  TevMain::SetBitArray(std::span<int32_t>(ints), -1);
  EXPECT_EQ(ints[0], INT32_MIN);
  EXPECT_TRUE(TevMain::GetBitArray(std::span<const int32_t>(ints), -1));
  TevMain::UnsetBitArray(std::span<int32_t>(ints), 63);
  EXPECT_EQ(ints[1], 0);
}

TEST(TevMainBytes, LittleEndianIntegersTakeBytesUnsigned) {
  std::array<uint8_t, 6> b{};
  TevMain::SetByteFromInt(std::span<uint8_t>(b), -2, 1);
  // -2 is 0xFFFFFFFE, stored low byte first from offset 1. The zeros on both sides show that
  // exactly four bytes are written.
  EXPECT_EQ(b, (std::array<uint8_t, 6>{0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}));
  EXPECT_EQ(TevMain::GetByteToInt(std::span<const uint8_t>(b), 1), -2);
  TevMain::SetByteFromInt(std::span<uint8_t>(b), 0x12345678, 0);
  EXPECT_EQ(b[0], 0x78);
  EXPECT_EQ(b[3], 0x12);

  // Bytes of 0xFF expose sign extension: read as signed chars they would give -1 instead of 65535
  // and 16777215.
  const std::array<uint8_t, 3> ff{0xFF, 0xFF, 0xFF};
  EXPECT_EQ(TevMain::GetByteToShort(std::span<const uint8_t>(ff), 0), 65535);
  EXPECT_EQ(TevMain::GetByteTo3Byte(std::span<const uint8_t>(ff), 0), 16777215);
  const std::array<uint8_t, 3> mixed{0x01, 0x80, 0x02};
  EXPECT_EQ(TevMain::GetByteToShort(std::span<const uint8_t>(mixed), 0), 0x8001);
  // 0x02 << 16 | 0x80 << 8 | 0x01 = 0x028001.
  EXPECT_EQ(TevMain::GetByteTo3Byte(std::span<const uint8_t>(mixed), 0), 0x028001);
}

TEST(TevMainText, NumberStringPadsAndCaps) {
  struct Case {
    int64_t num;
    int zero;
    const char* want;
  };
  // A number too long for the width becomes the largest one that fits, so 1000 at width 3 gives
  // 999 and not its last digits. Negative numbers print as zeros. Width 19 is a limit case, since
  // 10 to the power 19 no longer fits an int64_t.
  const Case cases[] = {
      {0, 3, "000"},
      {7, 3, "007"},
      {999, 3, "999"},
      {1000, 3, "999"},
      {1234, 3, "999"},
      {9999999999999999LL, 16, "9999999999999999"},
      {1234567890123456LL, 16, "1234567890123456"},
      {42, 16, "0000000000000042"},
      {10000000000000000LL, 16, "9999999999999999"},
      {INT64_MAX, 19, "9223372036854775807"},
      {-5, 3, "000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TevMain::TevNumberString(c.num, c.zero, 10), c.want) << c.num << " " << c.zero;
  EXPECT_EQ(TevMain::TevNumberString(12, 3, 10), "012");  // the int overload
  EXPECT_EQ(TevMain::TevNumberString(int64_t{255}, 2, 16), "ff");
}

TEST(TevMainText, StringIntIsForgivingButExact) {
  struct Case {
    const char* text;
    int want;
  };
  // Blanks around the number and one sign directly before the digits are accepted; anything else,
  // or a value outside the int range, gives 0.
  const Case cases[] = {
      {"12", 12},          {" 12 ", 12},        {"\t-7\n", -7},      {"+5", 5},
      {"1.5", 0},          {"", 0},             {"   ", 0},          {"-", 0},
      {"12a", 0},          {"a12", 0},          {"1 2", 0},          {"- 1", 0},
      {"2147483647", INT_MAX},                  {"-2147483648", INT_MIN},
      {"2147483648", 0},   {"-2147483649", 0},  {"99999999999999999999", 0},
      {"0007", 7},         {"0x10", 0},         {"１２", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TevMain::TevStringInt(c.text), c.want) << c.text;
  EXPECT_EQ(TevMain::TevStringInt(std::optional<std::string>()), 0);
  EXPECT_EQ(TevMain::TevStringInt(std::optional<std::string>("3")), 3);
}

TEST(TevMainText, AddDays) {
  TevMain::DateTime t{};
  EXPECT_EQ(TevMain::TevAddDays(t, 2) - t, std::chrono::hours(48));
  EXPECT_EQ(TevMain::TevAddDays(t, -1) - t, std::chrono::hours(-24));
}

TEST(TevMainNodes, GetChildSearchesDepthFirst) {
  auto root = engine::Node::create("root");
  auto first = engine::Node::create("first");
  auto grandchild = engine::Node::create("target");
  auto second = engine::Node::create("target");
  // Two nodes are named "target". Depth-first order reaches the one below "first" before the
  // root's second child; a breadth-first search would return the other.
  root->addChild(first);
  first->addChild(grandchild);
  root->addChild(second);
  EXPECT_EQ(TevMain::GetChild(root.get(), "target"), grandchild.get());
  EXPECT_EQ(TevMain::GetChild(root.get(), "first"), first.get());
  EXPECT_EQ(TevMain::GetChild(root.get(), "root"), nullptr);  // descendants only
  EXPECT_EQ(TevMain::GetChild(root.get(), "none"), nullptr);
  EXPECT_EQ(TevMain::GetChild(nullptr, "target"), nullptr);
}

TEST(TevMainJson, ReadersAnswerNoneZeroOrEmpty) {
  // "big" is 2^53 + 1, which a double cannot hold, so a detour through double would change it. "u"
  // is 2^64 - 1, above INT64_MAX, and must read as 0 rather than wrap to -1.
  auto data = nlohmann::json::parse(
      R"({"n": 5, "s": "5", "big": 9007199254740993, "neg": -3, "f": 1.5, "o": {}, "u": 18446744073709551615})");
  EXPECT_EQ(TevMain::GetJsonDataNum(&data, "n"), 5);
  EXPECT_EQ(TevMain::GetJsonDataNum(&data, "s"), 0);
  EXPECT_EQ(TevMain::GetJsonDataNum(&data, "big"), 9007199254740993LL);
  EXPECT_EQ(TevMain::GetJsonDataNum(&data, "neg"), -3);
  EXPECT_EQ(TevMain::GetJsonDataNum(&data, "f"), 0);
  EXPECT_EQ(TevMain::GetJsonDataNum(&data, "u"), 0);
  EXPECT_EQ(TevMain::GetJsonDataNum(&data, "missing"), 0);
  EXPECT_EQ(TevMain::GetJsonDataNum(nullptr, "n"), 0);

  EXPECT_EQ(TevMain::GetJsonDataText(&data, "s"), std::optional<std::string>("5"));
  // A key that exists with another type gives an empty string, while a missing key gives nullopt.
  EXPECT_EQ(TevMain::GetJsonDataText(&data, "n"), std::optional<std::string>(""));
  EXPECT_EQ(TevMain::GetJsonDataText(&data, "missing"), std::nullopt);

  EXPECT_NE(TevMain::GetJsonData(&data, "o"), nullptr);
  auto list = nlohmann::json::parse("[1, 2]");
  // An array is not searched by key, even when the key looks like an index.
  EXPECT_EQ(TevMain::GetJsonData(&list, "0"), nullptr);
  EXPECT_EQ(TevMain::GetJsonData(nullptr, "n"), nullptr);
}

}  // namespace
