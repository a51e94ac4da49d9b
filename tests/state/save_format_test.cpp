// The byte formats of "save.bin", "kigaeSave.bin" and the cloud payload.
#include <gtest/gtest.h>

#include <numeric>

#include "src/state/global_data.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"
#include "src/state/server_save.h"
#include "state_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixes the byte layout of three formats: the 77-byte main record, the 125108-byte outfit record,
// and the 125121-byte cloud payload, which joins a version, the whole main record and the outfit
// record without its version and account text. The sample builders supply values that differ
// between fields, so a shifted or swapped field shows up. Tests encode them, check offsets and
// decode again; input that is too short must give an empty result. The ServerSaveFormat tests work
// on the shared GlobalData records and so need the fixture.
SaveData sampleSave() {
  SaveData r;
  r.bgNo = 42;
  r.bgm = false;
  r.se = true;
  r.fps = 3;
  r.scriptSkip = true;
  r.langChange = TEV_LANGUAGE_NL;
  for (size_t i = 0; i < r.flag.size(); ++i) r.flag[i] = static_cast<uint8_t>(i * 13 + 1);
  for (size_t c = 0; c < 2; ++c)
    for (size_t k = 0; k < 5; ++k) r.kigae[c][k] = static_cast<int32_t>(c * 100 + k) - 3;
  return r;
}

KigaeSaveData sampleKigae() {
  KigaeSaveData r;
  r.IDPass = "0000000000001234abcdefABCDEF0123456789abcdefABCDEF01";
  // Every 97th byte gets the low 8 bits of its index, for example byte 97 holds 97 and byte 291
  // holds 35, which makes a shifted array visible.
  for (size_t i = 0; i < r.flag.size(); i += 97) r.flag[i] = static_cast<uint8_t>(i);
  // The stride misses the last byte (124999 is not a multiple of 97), so it is set by hand to
  // cover the end of the array.
  r.flag.back() = 0x80;
  for (size_t c = 0; c < 2; ++c)
    for (size_t k = 0; k < 5; ++k) r.kigae[c][k] = static_cast<int32_t>(c * 7 + k * 1000 + 1);
  return r;
}

TEST(SaveDataFormat, DefaultRecordBytes) {
  // Version 1000 is 0x03E8, low byte first, then come bgNo, three single bytes for bgm, se and
  // fps, and two bytes of switches. With 20 flag bytes, the language as -1 and ten 4-byte integers
  // that makes 4 + 4 + 3 + 2 + 20 + 4 + 40 = 77.
  Bytes want = {0xE8, 0x03, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0};
  want.insert(want.end(), 20, 0);
  want.insert(want.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  want.insert(want.end(), 40, 0);
  ASSERT_EQ(want.size(), 77u);
  EXPECT_EQ(SaveData::SaveDataToByte(SaveData{}), want);
}

TEST(SaveDataFormat, EveryFieldAtItsOffset) {
  Bytes b = SaveData::SaveDataToByte(sampleSave());
  EXPECT_EQ(SaveData::SetByteToInt(b, 0), 1000);
  EXPECT_EQ(SaveData::SetByteToInt(b, 4), 42);
  EXPECT_EQ(b[8], 0);
  EXPECT_EQ(b[9], 1);
  EXPECT_EQ(b[10], 3);
  // scriptSkip is bit 2 of the first switch byte, hence 0x04.
  EXPECT_EQ(b[11], 0x04);
  EXPECT_EQ(b[12], 0);
  EXPECT_EQ(b[13], 1);
  // The flags fill bytes 13 to 32, so this is flag[19]: 19 * 13 + 1 = 248, which still fits a
  // byte.
  EXPECT_EQ(b[32], static_cast<uint8_t>(19 * 13 + 1));
  EXPECT_EQ(SaveData::SetByteToInt(b, 33), TEV_LANGUAGE_NL);
  EXPECT_EQ(SaveData::SetByteToInt(b, 37), -3);           // [0][0]
  // The grid is stored row by row: five integers of 4 bytes come before the second row.
  EXPECT_EQ(SaveData::SetByteToInt(b, 37 + 4 * 5), 97);   // [1][0]
  EXPECT_EQ(SaveData::SetByteToInt(b, 73), 101);          // [1][4]
}

TEST(SaveDataFormat, RoundTripsFieldByField) {
  SaveData in = sampleSave();
  in.version = 7;  // never written: the record always reads back as 1000
  auto out = SaveData::SaveDataFromByte(SaveData::SaveDataToByte(in));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->version, 1000);
  EXPECT_EQ(out->bgNo, in.bgNo);
  EXPECT_EQ(out->flag, in.flag);
  EXPECT_EQ(out->bgm, in.bgm);
  EXPECT_EQ(out->se, in.se);
  EXPECT_EQ(out->langChange, in.langChange);
  EXPECT_EQ(out->scriptSkip, in.scriptSkip);
  EXPECT_EQ(out->fps, in.fps);
  EXPECT_EQ(out->kigae, in.kigae);
}

TEST(SaveDataFormat, LengthVersionAndReservedBits) {
  Bytes good = SaveData::SaveDataToByte(sampleSave());
  EXPECT_FALSE(SaveData::SaveDataFromByte(Bytes{}));
  EXPECT_FALSE(SaveData::SaveDataFromByte(Bytes(good.begin(), good.end() - 1)));  // 76
  Bytes longer = good;
  longer.push_back(0xAB);  // 78: read from its first 77
  EXPECT_EQ(SaveData::SaveDataFromByte(longer), SaveData::SaveDataFromByte(good));
  // An offset past the end, or one that leaves too few bytes, is refused without reading.
  EXPECT_FALSE(SaveData::SaveDataFromByte(longer, 2));
  // Offset 1 of 78 bytes leaves exactly the 77 that are needed; offset 2 above leaves 76.
  EXPECT_TRUE(SaveData::SaveDataFromByte(longer, 1));
  EXPECT_FALSE(SaveData::SaveDataFromByte(good, 1000));

  Bytes odd = good;
  SaveData::SetByteFromInt(odd, 1234567, 0);  // another version is still accepted
  odd[11] = 0xFB;                             // every switch bit but scriptSkip set
  odd[12] = 0xFF;
  odd[8] = 0x80;  // any non-zero byte is "on"
  // fps is an unsigned byte, so 0xFF reads as 255 and not as -1.
  odd[10] = 0xFF;
  auto r = SaveData::SaveDataFromByte(odd);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->version, 1000);
  EXPECT_FALSE(r->scriptSkip);
  EXPECT_TRUE(r->bgm);
  EXPECT_EQ(r->fps, 255);
  // Re-encoding writes the reserved bits as 0.
  Bytes again = SaveData::SaveDataToByte(*r);
  EXPECT_EQ(again[11], 0);
  EXPECT_EQ(again[12], 0);
  EXPECT_EQ(SaveData::SetByteToInt(again, 0), 1000);
}

TEST(KigaeSaveDataFormat, LayoutAndRoundTrip) {
  KigaeSaveData in = sampleKigae();
  Bytes b = KigaeSaveData::SaveDataToByte(in);
  // 4 bytes of version, 64 of account text, 125000 of flags and 40 of grid. The flags thus start
  // at 68 and the grid at 125068.
  ASSERT_EQ(b.size(), 125108u);
  EXPECT_EQ(SaveData::SetByteToInt(b, 0), 1000);
  EXPECT_EQ(b[4], '0');
  EXPECT_EQ(b[4 + in.IDPass.size() - 1], '1');
  // The account text is shorter than its 64-byte field, and the rest of the field is zero.
  EXPECT_EQ(b[4 + in.IDPass.size()], 0);
  EXPECT_EQ(b[68 + 97], 97);
  EXPECT_EQ(b[68 + 124999], 0x80);
  EXPECT_EQ(SaveData::SetByteToInt(b, 125068), 1);
  // The last integer is [1][4]: 1 * 7 + 4 * 1000 + 1 = 4008.
  EXPECT_EQ(SaveData::SetByteToInt(b, 125104), 7 + 4000 + 1);

  auto out = KigaeSaveData::SaveDataFromByte(b);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->version, 1000);
  EXPECT_EQ(out->IDPass, in.IDPass);
  EXPECT_EQ(out->flag, in.flag);
  EXPECT_EQ(out->kigae, in.kigae);
}

TEST(KigaeSaveDataFormat, AccountText) {
  struct Case {
    std::string in;
    std::string want;
  };
  const std::string seventy(70, 'x');
  // The field holds one byte per character, 64 at most, and decoding turns each byte back into
  // UTF-8. The "a\xFF" "b" literal is split because a hex escape would otherwise swallow the b as
  // another digit.
  const Case cases[] = {
      {"", ""},
      {"a", "a"},
      {std::string(64, 'y'), std::string(64, 'y')},
      {seventy, std::string(64, 'x')},
      {"caf\xC3\xA9", "caf\xC3\xA9"},           // é is one character, byte E9
      {"\xE2\x82\xAC", "\xC2\xAC"},             // € (U+20AC) keeps its low 8 bits
      {"a\xFF" "b", "a\xC3\xBF" "b"},           // a stray byte is a character of its own
  };
  for (const Case& c : cases) {
    KigaeSaveData r;
    r.IDPass = c.in;
    auto out = KigaeSaveData::SaveDataFromByte(KigaeSaveData::SaveDataToByte(r));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->IDPass, c.want) << c.in;
  }
  // Bytes above 127 and zero bytes before the last non-zero one are characters too.
  Bytes b = KigaeSaveData::SaveDataToByte(KigaeSaveData{});
  b[4] = 0xC8;
  b[6] = 'z';
  auto out = KigaeSaveData::SaveDataFromByte(b);
  ASSERT_TRUE(out);
  // The explicit length of 4 is needed: without it the string would end at the embedded zero,
  // which comes from the untouched b[5].
  EXPECT_EQ(out->IDPass, std::string("\xC3\x88\0z", 4));
}

TEST(KigaeSaveDataFormat, ShortFilesAreRejected) {
  Bytes b = KigaeSaveData::SaveDataToByte(sampleKigae());
  EXPECT_FALSE(KigaeSaveData::SaveDataFromByte(Bytes(b.begin(), b.end() - 1)));
  EXPECT_FALSE(KigaeSaveData::SaveDataFromByte(Bytes(77)));
  b.resize(b.size() + 1000, 0xEE);
  EXPECT_TRUE(KigaeSaveData::SaveDataFromByte(b));

  KigaeSaveData r = sampleKigae();
  const KigaeSaveData before = r;
  // 125039 is one byte short of flags plus grid, 125000 + 40. The record passed in must not be
  // partly overwritten.
  EXPECT_EQ(KigaeSaveData::SaveFlagOnlyDataFromByte(r, Bytes(125039), 0), nullptr);
  EXPECT_EQ(r, before);
}

TEST(KigaeSaveDataFormat, ResetsClearWhatTheySay) {
  KigaeSaveData r = sampleKigae();
  r.FlagReset();
  EXPECT_EQ(r.flag, Bytes(125000, 0));
  EXPECT_FALSE(r.IDPass.empty());
  r.ResetSaveData();
  EXPECT_EQ(r, KigaeSaveData{});
}

class ServerSaveFormat : public GlobalStateTest {};

TEST_F(ServerSaveFormat, PayloadLayout) {
  GlobalData::g_saveData = sampleSave();
  GlobalData::g_kigaeSaveData = sampleKigae();
  Bytes p = GlobalData::GetServerSaveBin();
  ASSERT_EQ(p.size(), 125121u);
  EXPECT_EQ(SaveData::SetByteToInt(p, 0), 1);
  // The main record follows the 4-byte payload version, so it spans bytes 4 to 80.
  EXPECT_EQ(Bytes(p.begin() + 4, p.begin() + 81), GlobalData::GetSaveBin());
  Bytes kigae = GlobalData::GetKigaeSaveBin();
  // Skipping 68 bytes drops the outfit record's version and account text, so the payload does not
  // carry the account.
  EXPECT_EQ(Bytes(p.begin() + 81, p.end()), Bytes(kigae.begin() + 68, kigae.end()));
}

TEST_F(ServerSaveFormat, TakingAPayloadKeepsTheAccount) {
  // The payload comes from another device: other progress, other outfits.
  Bytes payload = ServerSave::Encode(sampleSave(), sampleKigae(), 99);
  GlobalData::SetKigaePassID("mine");
  GlobalData::SetOkiniiriFlag(77);
  GlobalData::SetKigaeFlag(5);
  ASSERT_TRUE(GlobalData::SetServerSaveBin(payload));
  EXPECT_EQ(GlobalData::g_saveData, *SaveData::SaveDataFromByte(SaveData::SaveDataToByte(sampleSave())));
  EXPECT_EQ(GlobalData::g_kigaeSaveData.flag, sampleKigae().flag);
  EXPECT_EQ(GlobalData::g_kigaeSaveData.kigae, sampleKigae().kigae);
  // Outfit 5 was set only locally and byte 0 of the sample is 0, so the payload's flags replace
  // the local ones and are not merged with them.
  EXPECT_FALSE(GlobalData::IsKigaeFlag(5));
  EXPECT_EQ(GlobalData::GetKigaePassID(), "mine");
  EXPECT_TRUE(GlobalData::IsOkiniiriFlag(77));
}

TEST_F(ServerSaveFormat, ShortPayloadChangesNothing) {
  GlobalData::g_saveData = sampleSave();
  GlobalData::g_kigaeSaveData = sampleKigae();
  Bytes payload = ServerSave::Encode(SaveData{}, KigaeSaveData{});
  // 80 is one byte short of the version plus the main record, and 125120 one short of the whole.
  // In the last case the main record is complete, yet it must not be taken on its own.
  for (size_t size : {size_t{0}, size_t{80}, size_t{125120}}) {
    EXPECT_FALSE(GlobalData::SetServerSaveBin(Bytes(payload.begin(), payload.begin() + size)));
    EXPECT_EQ(GlobalData::g_saveData, sampleSave());
    EXPECT_EQ(GlobalData::g_kigaeSaveData, sampleKigae());
  }
  payload.push_back(1);  // longer is fine
  EXPECT_TRUE(GlobalData::SetServerSaveBin(payload));
  EXPECT_EQ(GlobalData::g_saveData, SaveData{});
}

TEST(ServerSaveDecode, MatchesTheEncoder) {
  // The payload version is a signed integer that is handed back as it is, with no check of its
  // value.
  auto p = ServerSave::Decode(ServerSave::Encode(sampleSave(), sampleKigae(), -4));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->payloadVersion, -4);
  EXPECT_EQ(p->save.bgNo, 42);
  EXPECT_EQ(p->kigae.flag, sampleKigae().flag);
  EXPECT_EQ(p->kigae.IDPass, "");
  EXPECT_FALSE(ServerSave::Decode(Bytes(125120)));
}

}  // namespace
