// The global game state: flags, settings, outfit state and the progress code.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/state_json.h"
#include "state_fixture.h"

namespace {

// Checks the static game state of GlobalData through its accessors and, where the layout matters,
// through the raw records g_saveData and g_kigaeSaveData. That state is shared by the whole
// process, so the tests lean on the GlobalStateTest fixture for a known start. They cover single
// bits, the two resets and what each spares, out-of-range stored values, and the progress code,
// which is compared with the table in the docs page.
class GlobalDataTest : public GlobalStateTest {};

TEST_F(GlobalDataTest, StartsWithTheDefaults) {
  EXPECT_EQ(GlobalData::g_saveData.version, 1000);
  EXPECT_EQ(GlobalData::GetBgNo(), 1);
  EXPECT_TRUE(GlobalData::GetBGM());
  EXPECT_TRUE(GlobalData::GetSE());
  EXPECT_EQ(GlobalData::GetFps(), 1);
  EXPECT_FALSE(GlobalData::IsScriptSkip());
  EXPECT_EQ(GlobalData::GetLangChange(), TEV_LANGUAGE_NON);
  EXPECT_FALSE(GlobalData::IsLangChange());
  EXPECT_EQ(GlobalData::GetKigaePassID(), "");
  // One bit for each outfit number: 125000 bytes of 8 bits give the 1000000 of KIGAE_FLAG_MAX, so
  // numbers run from 0 to 999999.
  EXPECT_EQ(GlobalData::okiniiriFlag.size(), 125000u);
  EXPECT_EQ(GlobalData::g_kigaeSaveData.flag.size(), 125000u);
  // This is the capacity of the record, 20 bytes of 8 bits. The enumerator FLAG_MAX, 81, is one
  // past the last named flag.
  EXPECT_EQ(GLOBAL_DATA_CONST::FLAG_MAX, 160);
  EXPECT_EQ(GLOBAL_DATA_CONST::KIGAE_FLAG_MAX, 1000000);
  EXPECT_EQ(GLOBAL_DATA_CONST::SAVE_DATA_FILE_NAME, "save.bin");
}

TEST_F(GlobalDataTest, FlagsAreBitsOfTheRecord) {
  GlobalData::SetFlag(FLAG_ID_TUTORIAL);
  // The second call shows that setting is idempotent; toggling the bit would clear it again.
  GlobalData::SetFlag(FLAG_ID_TUTORIAL);
  EXPECT_EQ(FLAG_ID_TUTORIAL, 80);
  // Bit 80 lives in byte 80 / 8 = 10 at position 80 % 8 = 0, hence 0x01.
  EXPECT_EQ(GlobalData::g_saveData.flag[10], 0x01);
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_TUTORIAL));
  EXPECT_FALSE(GlobalData::IsFlag(FLAG_ID_SCRIPT_SP_003));

  const auto before = GlobalData::g_saveData.flag;
  GlobalData::SetFlag(FLAG_ID_NON);
  EXPECT_EQ(GlobalData::g_saveData.flag, before);
  EXPECT_FALSE(GlobalData::IsFlag(FLAG_ID_NON));
  // With every stored bit on, a read that mapped FLAG_ID_NON to some real bit would answer true.
  GlobalData::g_saveData.flag.fill(0xFF);
  EXPECT_FALSE(GlobalData::IsFlag(FLAG_ID_NON));
}

TEST_F(GlobalDataTest, FlagNamesMatchTheirBits) {
  EXPECT_EQ(FLAG_MAX, 81);
  EXPECT_EQ(FlagIdName(FLAG_ID_BG052_CLEAR), "FLAG_ID_BG052_CLEAR");
  EXPECT_EQ(FlagIdName(44), "FLAG_ID_CLEAR");
  EXPECT_EQ(FlagIdName(80), "FLAG_ID_TUTORIAL");
  EXPECT_EQ(FlagIdName(81), "");
  EXPECT_EQ(FlagIdName(-1), "");
  EXPECT_EQ(FlagIdFromName("FLAG_ID_SCRIPT_SP_003"), FLAG_ID_SCRIPT_SP_003);
  EXPECT_EQ(FLAG_ID_SCRIPT_SP_003, 79);
  // The two sentinels are enumerators but not flags, so looking up their names must fail.
  EXPECT_EQ(FlagIdFromName("FLAG_ID_NON"), std::nullopt);
  EXPECT_EQ(FlagIdFromName("FLAG_MAX"), std::nullopt);
}

TEST_F(GlobalDataTest, ResetKeepsTheSettings) {
  GlobalData::SetBGM(false);
  GlobalData::SetSE(false);
  GlobalData::SetFps(3);
  GlobalData::SetLangChange(TEV_LANGUAGE_JA);
  GlobalData::SetScriptSkipFlag(true);
  GlobalData::SetBgNo(30);
  for (int bit = 0; bit < FLAG_MAX; ++bit) GlobalData::SetFlag(static_cast<FLAG_ID>(bit));
  // The last argument picks one of two grids. Values 10 to 14 and 20 to 24 keep them apart, so a
  // mix-up shows after the reset.
  for (int kuma = 0; kuma < 2; ++kuma)
    for (int kind = 0; kind < 5; ++kind) {
      GlobalData::SetKigaeNo(kuma, kind, 10 + kind, true);
      GlobalData::SetKigaeNo(kuma, kind, 20 + kind, false);
    }
  // All 81 named flags are set at this point, yet just 11 of them count as cards.
  EXPECT_EQ(GlobalData::GetCardNum(), 11);

  GlobalData::ResetSaveData();
  EXPECT_FALSE(GlobalData::GetBGM());
  EXPECT_FALSE(GlobalData::GetSE());
  EXPECT_EQ(GlobalData::GetFps(), 3);
  EXPECT_EQ(GlobalData::GetLangChange(), TEV_LANGUAGE_JA);
  EXPECT_TRUE(GlobalData::IsLangChange());
  EXPECT_TRUE(GlobalData::IsScriptSkip());
  EXPECT_EQ(GlobalData::GetBgNo(), 1);
  EXPECT_EQ(GlobalData::GetCardNum(), 0);
  for (int kuma = 0; kuma < 2; ++kuma)
    for (int kind = 0; kind < 5; ++kind) {
      EXPECT_EQ(GlobalData::GetKigaeNo(kuma, kind, true), 0);
      EXPECT_EQ(GlobalData::GetKigaeNo(kuma, kind, false), 20 + kind);  // the shop's grid stays
    }

  GlobalData::SetKigaePassID("id");
  GlobalData::SetKigaeFlag(999999);
  // This reset covers the second record: account text, outfit flags and the grid that
  // ResetSaveData left alone.
  GlobalData::ResetKigaeSaveData();
  EXPECT_EQ(GlobalData::GetKigaePassID(), "");
  EXPECT_FALSE(GlobalData::IsKigaeFlag(999999));
  for (int kuma = 0; kuma < 2; ++kuma)
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(GlobalData::GetKigaeNo(kuma, kind, false), 0);
}

TEST_F(GlobalDataTest, ADamagedLanguageChoiceReadsAsNone) {
  // 42 is one above the last accepted value, 41, and -2 is one below the -1 of an unset choice, so
  // both edges are tried.
  for (int stored : {42, 77, -2, INT32_MIN}) {
    // Writing the field directly bypasses the setter, as loading a damaged record would.
    GlobalData::g_saveData.langChange = stored;
    EXPECT_EQ(GlobalData::GetLangChange(), TEV_LANGUAGE_NON) << stored;
    EXPECT_FALSE(GlobalData::IsLangChange()) << stored;
  }
  GlobalData::g_saveData.langChange = 41;
  EXPECT_EQ(GlobalData::GetLangChange(), TEV_LANGUAGE_AR);
  EXPECT_TRUE(GlobalData::IsLangChange());
}

TEST_F(GlobalDataTest, CardsCountOnlyTheCardFlags) {
  GlobalData::SetFlag(FLAG_ID_BG010_ITEM_UP);  // a first-play item, not a card
  GlobalData::SetFlag(FLAG_ID_CLEAR);
  EXPECT_EQ(GlobalData::GetCardNum(), 0);
  GlobalData::SetFlag(FLAG_ID_BG030_ITEM);
  GlobalData::SetFlag(FLAG_ID_BG051_ITEM_DOWN2);
  EXPECT_EQ(GlobalData::GetCardNum(), 2);
}

TEST_F(GlobalDataTest, OutfitAndFavouriteFlags) {
  // 0 and 7 are the ends of the first byte, 8 starts the second, and 999999 is the last bit of the
  // array.
  for (int no : {0, 7, 8, 999999}) {
    GlobalData::SetKigaeFlag(no);
    EXPECT_TRUE(GlobalData::IsKigaeFlag(no));
    GlobalData::SetOkiniiriFlag(no);
    EXPECT_TRUE(GlobalData::IsOkiniiriFlag(no));
    GlobalData::UnsetOkiniiriFlag(no);
    EXPECT_FALSE(GlobalData::IsOkiniiriFlag(no));
  }
  // 999999 / 8 = 124999 with remainder 7, hence 0x80. The loop cleared only the favourite bits, so
  // the outfit bit is still set.
  EXPECT_EQ(GlobalData::g_kigaeSaveData.flag[124999], 0x80);
  GlobalData::SetOkiniiriFlag(3);
  GlobalData::ResetOkiniiriFlag();
  EXPECT_FALSE(GlobalData::IsOkiniiriFlag(3));
  GlobalData::ResetKigaeFlag();
  EXPECT_FALSE(GlobalData::IsKigaeFlag(7));
  EXPECT_TRUE(GlobalData::IsAnswerFlag(1));
  EXPECT_TRUE(GlobalData::IsAnswerFlag(2));
  EXPECT_TRUE(GlobalData::IsMemoSaveFlag());
}

TEST_F(GlobalDataTest, ProgressCodeIsTheDocumentedOne) {
  // The server recognises exactly the codes written down for it; read them from that page.
  const char* source = std::getenv("WARDROBE_SOURCE_DIR");
  // Must stop the test here: building a std::string from a null pointer is undefined.
  ASSERT_NE(source, nullptr);
  std::ifstream doc(std::string(source) + "/docs/progress-code.md");
  ASSERT_TRUE(doc) << "docs/progress-code.md";
  std::stringstream text;
  text << doc.rdbuf();
  const std::string page = text.str();
  // Matches a table row with two yes/no cells and a 16-character code in backticks; other lines of
  // the page are passed over.
  std::regex row(R"(\|\s*(no|yes)\s*\|\s*(no|yes)\s*\|\s*`([A-Z0-9]{16})`\s*\|)");
  // Without this record a page with no matching rows would pass, because the loop body would never
  // run.
  bool seen[2][2] = {};
  for (std::sregex_iterator it(page.begin(), page.end(), row), end; it != end; ++it) {
    bool first = (*it)[1] == "yes";
    bool truth = (*it)[2] == "yes";
    // Flags accumulate, so each row has to start from a cleared state whatever order the rows come
    // in.
    GlobalStateTest::Clear();
    if (first) GlobalData::SetFlag(FLAG_ID_CLEAR);
    if (truth) GlobalData::SetFlag(FLAG_ID_SCRIPT_SP_003);
    EXPECT_EQ(GlobalData::GetNowCode(), (*it)[3].str()) << first << truth;
    EXPECT_EQ(GlobalData::GetNowCode().size(), 16u);
    seen[first][truth] = true;
  }
  for (int first = 0; first < 2; ++first)
    for (int truth = 0; truth < 2; ++truth)
      EXPECT_TRUE(seen[first][truth]) << "no documented code for " << first << truth;
}

}  // namespace

namespace {

TEST_F(GlobalDataTest, HarnessStateShowsBothRecordsWithTheAccountMasked) {
  GlobalData::SetFlag(FLAG_ID_CLEAR);
  GlobalData::SetKigaePassID("0000000000000001secret");
  GlobalData::SetKigaeFlag(12);
  TevLanguage::ChangeLang(TEV_LANGUAGE_NL);
  nlohmann::json state = state::GlobalStateToJson();
  EXPECT_EQ(state["save"]["flag"], nlohmann::json::array({"FLAG_ID_CLEAR"}));
  EXPECT_EQ(state["save"]["bgNo"], 1);
  EXPECT_EQ(state["kigaeSave"]["flag"], nlohmann::json::array({12}));
  EXPECT_EQ(state["kigaeSave"]["IDPassMasked"], true);
  // Searching the whole dump catches the text under any key, not just under IDPass.
  EXPECT_EQ(state.dump().find("secret"), std::string::npos);
  EXPECT_EQ(state["language"], TEV_LANGUAGE_NL);
  EXPECT_EQ(state["languageName"], "NL ");
}

}  // namespace
