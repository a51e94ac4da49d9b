// String and outfit tables, and the language choice.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/core/log.h"
#include "src/state/global_data.h"
#include "src/state/tev_json_file.h"
#include "src/state/tev_language.h"
#include "state_fixture.h"

namespace {

// Serves table texts by key, completing every load at once.
void serve(std::map<std::string, std::string> assets) {
  // The lambda holds its own copy of the map because the loader stays installed after serve()
  // returns. An unknown key completes with nullopt, while a key with empty text completes with an
  // empty string, so tests can tell a missing asset from an empty one.
  TevJsonFile::SetTextLoader([assets](const std::string& key, auto done) {
    auto it = assets.find(key);
    done(it == assets.end() ? std::nullopt : std::optional<std::string>(it->second));
  });
}

// Covers the special cases in one table: a header name with a trailing blank, a repeated id, one
// help id with three digits and one with two, and cells left empty in some languages.
const char* kStrings = R"([
  ["id", "JA", "EN", "NL "],
  ["ST_TITLE001", "はじめから", "New game", "Nieuw spel"],
  ["ST_HELP012", "ヘルプ", "Help twelve", ""],
  ["ST_HELP12", "短い", "Short help id", "Kort"],
  ["ST_TITLE001", "二番目", "Second", "Tweede"],
  ["ST_EMPTY", "空", "", ""]
])";

// Kinds 1 to 5 are valid and land in lists 0 to 4. Rows 300, 400 and 500 have kinds outside that
// range, row 200 has text where numbers belong, and row 600 stops after a padded number.
const char* kKigae = R"([
  ["id", "kind", "no", "flag", "cardNum", "coinNum"],
  ["100", "1", "1", "2", "0", "50"],
  ["200", "5", "3", "x", "y", "z"],
  ["300", "0", "1", "1", "1", "1"],
  ["400", "6", "1", "1", "1", "1"],
  ["500", "hat", "1", "1", "1", "1"],
  ["600", "3", " 7 "]
])";

class StringsTest : public GlobalStateTest {};

TEST_F(StringsTest, BootLoadsStringsAndHelpStrings) {
  serve({{"string", kStrings}, {"kigae", kKigae}});
  GlobalData::Init();
  ASSERT_TRUE(GlobalData::IsLoad());
  EXPECT_EQ(GlobalData::GetStringData("ST_TITLE001"), "New game");  // first row wins
  EXPECT_EQ(GlobalData::GetHelpStringData(12), "Help twelve");
  // A help row goes to the help table under its number, 012 becoming 12, and is left out of the
  // ordinary strings.
  EXPECT_EQ(GlobalData::GetStringData("ST_HELP012"), "");
  // "ST_HELP" without exactly three digits is an ordinary string.
  EXPECT_EQ(GlobalData::GetStringData("ST_HELP12"), "Short help id");
  EXPECT_EQ(GlobalData::GetStringData("ST_NONE"), "");
  EXPECT_EQ(GlobalData::GetHelpStringData(13), "");
  // Once the boot is done, the string table is held by g_stringDataFileTaihi alone and both
  // loading pointers are empty.
  EXPECT_FALSE(GlobalData::g_stringDataFile);
  EXPECT_TRUE(GlobalData::g_stringDataFileTaihi);
  EXPECT_FALSE(GlobalData::g_kigaeFile);
}

TEST_F(StringsTest, OutfitRowsByKind) {
  serve({{"string", kStrings}, {"kigae", kKigae}});
  std::vector<std::string> lines;
  // Installed before Init() so that messages logged while the rows are sorted by kind are caught.
  engine::log::setSink([&](engine::log::Level, std::string_view line) { lines.emplace_back(line); });
  GlobalData::Init();
  ASSERT_TRUE(GlobalData::IsLoad());
  engine::log::setSink(nullptr);

  // The list index is the kind minus one: row 100 has kind 1 and is found in list 0, row 200 has
  // kind 5 and is found in list 4.
  ASSERT_EQ(GlobalData::GetKigaeData(0).size(), 1u);
  EXPECT_EQ(GlobalData::GetKigaeData(0)[0].id, 100);
  EXPECT_EQ(GlobalData::GetKigaeData(0)[0].coinNum, 50);
  EXPECT_EQ(GlobalData::GetKigaeData(0)[0].flag, 2);
  ASSERT_EQ(GlobalData::GetKigaeData(4).size(), 1u);
  const KigaeData& k = GlobalData::GetKigaeData(4)[0];
  EXPECT_EQ(k.no, 3);
  EXPECT_EQ(k.flag, 0);  // not numbers: 0
  EXPECT_EQ(k.cardNum, 0);
  EXPECT_EQ(k.coinNum, 0);
  ASSERT_EQ(GlobalData::GetKigaeData(2).size(), 1u);  // a short row reads its missing cells as 0
  // The blanks around the cell " 7 " do not stop it from being read as a number.
  EXPECT_EQ(GlobalData::GetKigaeData(2)[0].no, 7);
  EXPECT_EQ(GlobalData::GetKigaeData(2)[0].coinNum, 0);
  EXPECT_TRUE(GlobalData::GetKigaeData(1).empty());
  EXPECT_TRUE(GlobalData::GetKigaeData(5).empty());

  // Other messages may reach the sink as well, so the comparison keeps just those about kinds.
  std::vector<std::string> kindLines;
  for (const auto& l : lines)
    if (l.find("kigaeData Kind NG:") != std::string::npos) kindLines.push_back(l);
  // One message per rejected row, in table order: 300 gives 0, 400 gives 6, and 500 gives 0
  // because "hat" reads as 0.
  EXPECT_EQ(kindLines, (std::vector<std::string>{"kigaeData Kind NG:0", "kigaeData Kind NG:6",
                                                 "kigaeData Kind NG:0"}));
}

TEST_F(StringsTest, LoadingWaitsForBothTables) {
  // Holds the completion of the outfit table, so the test decides when that load ends while the
  // string table completes inside the loader call.
  std::function<void(std::optional<std::string>)> pendingKigae;
  TevJsonFile::SetTextLoader([&](const std::string& key, auto done) {
    if (key == "string") done(std::string(kStrings));
    else pendingKigae = done;
  });
  GlobalData::Init();
  EXPECT_FALSE(GlobalData::IsLoad());
  // Asked twice because the boot polls IsLoad(): a repeated call must not end the wait while one
  // table is still out.
  EXPECT_FALSE(GlobalData::IsLoad());
  // A table with just its header row is valid. It ends the load and leaves all five kind lists
  // empty.
  pendingKigae(std::string(R"([["id","kind","no","flag","cardNum","coinNum"]])"));
  ASSERT_TRUE(GlobalData::IsLoad());
  for (int kind = 0; kind < 5; ++kind) EXPECT_TRUE(GlobalData::GetKigaeData(kind).empty());
  EXPECT_EQ(GlobalData::GetStringData("ST_TITLE001"), "New game");
}

TEST_F(StringsTest, BrokenTablesStillFinishTheBoot) {
  // The last text is valid JSON of the wrong shape: a number in the header, a row that is a
  // string, a row of numbers and an empty row. The others are empty, unparsable, or not an array
  // at the top.
  const char* broken[] = {"", "not json", "{}", "42", R"([["id", 5], "row", [1, 2], []])"};
  for (const char* text : broken) {
    // The tables are static, so without this a later text could pass on what an earlier round left
    // behind.
    GlobalStateTest::Clear();
    serve({{"string", text}, {"kigae", text}});
    GlobalData::Init();
    EXPECT_TRUE(GlobalData::IsLoad()) << text;
    EXPECT_EQ(GlobalData::GetStringData("ST_TITLE001"), "") << text;
    EXPECT_TRUE(GlobalData::GetKigaeData(0).empty()) << text;
  }
  GlobalStateTest::Clear();
  serve({});  // both assets missing
  GlobalData::Init();
  EXPECT_TRUE(GlobalData::IsLoad());
}

TEST_F(StringsTest, LanguageColumnsFallBackToEnglish) {
  serve({{"string", kStrings}, {"kigae", kKigae}});
  GlobalData::Init();
  ASSERT_TRUE(GlobalData::IsLoad());
  // The switch works on the finished boot: no second Init() or IsLoad() is needed before the
  // strings change.
  GlobalData::ChangeLanguage(TEV_LANGUAGE_JA);
  EXPECT_EQ(GlobalData::GetStringData("ST_TITLE001"), "はじめから");
  EXPECT_EQ(GlobalData::GetLangChange(), TEV_LANGUAGE_JA);
  GlobalData::ChangeLanguage(TEV_LANGUAGE_NL);  // the column "NL " with its blank
  EXPECT_EQ(GlobalData::GetStringData("ST_TITLE001"), "Nieuw spel");
  EXPECT_EQ(GlobalData::GetHelpStringData(12), "Help twelve");  // empty cell: the English one
  GlobalData::ChangeLanguage(TEV_LANGUAGE_KO);  // no column at all: English
  EXPECT_EQ(GlobalData::GetStringData("ST_TITLE001"), "New game");
  // The fallback ends at English: with that cell empty too, the result is an empty string, not the
  // Japanese text.
  EXPECT_EQ(GlobalData::GetStringData("ST_EMPTY"), "");
  GlobalData::ChangeLanguage(TEV_LANGUAGE_NON);  // back to the device language (English here)
  // The getters report the stored choice, so NON comes back as NON and not as the language it
  // resolves to.
  EXPECT_EQ(GlobalData::GetLangChange(), TEV_LANGUAGE_NON);
  EXPECT_EQ(TevLanguage::GetChangeLang(), TEV_LANGUAGE_NON);
  EXPECT_EQ(GlobalData::GetStringData("ST_TITLE001"), "New game");
}

TEST_F(StringsTest, TableQueries) {
  // FromText() needs no loader and no waiting; the table is read by the time it returns.
  auto table = TevJsonFile::FromText(kKigae);
  ASSERT_TRUE(table->IsReadEnd());
  // The key list leaves out the id column and the id list leaves out the header row, so ids->at(1)
  // is the second data row, "200".
  EXPECT_EQ(table->GetKeyArray()->front(), "kind");
  EXPECT_EQ(table->GetIdArray()->at(1), "200");
  EXPECT_EQ(table->GetDataArray("coinNum")->at(0), "50");
  EXPECT_EQ(table->GetDataArray("coinNum")->at(5), "");  // the short row
  // An unknown column gives no array at all, whereas an unknown id or column in GetDataOne() gives
  // an empty string.
  EXPECT_FALSE(table->GetDataArray("nope"));
  EXPECT_FALSE(table->GetDataArray("id"));  // header column 0 is no key
  EXPECT_EQ(table->GetDataOne("no", "200"), "3");
  EXPECT_EQ(table->GetDataOne("no", "999"), "");
  EXPECT_EQ(table->GetDataOne("nope", "200"), "");
  auto none = TevJsonFile::FromText("[1");
  // Text that fails to parse still counts as read, so code waiting on IsReadEnd() does not hang;
  // the missing data is what shows the failure.
  EXPECT_TRUE(none->IsReadEnd());
  EXPECT_FALSE(none->GetData());
  EXPECT_FALSE(none->GetIdArray());
  EXPECT_EQ(none->GetDataOne("no", "200"), "");
}

TEST_F(StringsTest, JsonStringBuildsItsListOnceLoaded) {
  std::function<void(std::optional<std::string>)> pending;
  TevJsonFile::SetTextLoader([&](const std::string&, auto done) { pending = done; });
  // The constructor starts the load, which fills `pending`. The predicate returns true for rows to
  // leave out, here ST_EMPTY.
  TevJsonString strings("ServerString", [](const auto& ids, const auto&, int row) {
    return ids[static_cast<size_t>(row)] == "ST_EMPTY";
  });
  EXPECT_FALSE(strings.IsInit());
  // Changed after construction but before the load completes, and the Japanese texts below show
  // that the change still counts.
  TevLanguage::ChangeLang(TEV_LANGUAGE_JA);
  pending(std::string(kStrings));
  EXPECT_TRUE(strings.IsInit());
  EXPECT_EQ(strings.GetStringData("ST_TITLE001"), "はじめから");
  EXPECT_EQ(strings.GetStringData("ST_HELP012"), "ヘルプ");
  EXPECT_EQ(strings.GetStringData("ST_EMPTY"), "");
  // Five data rows less the excluded ST_EMPTY make four. The repeated ST_TITLE001 keeps its own
  // entry, and lookup returns the first.
  EXPECT_EQ(strings.m_stringData.size(), 4u);
}

TEST_F(StringsTest, ALateLoadOfADroppedTableIsIgnored) {
  std::function<void(std::optional<std::string>)> pending;
  TevJsonFile::SetTextLoader([&](const std::string&, auto done) { pending = done; });
  // A new table takes the dropped one's storage while its own load is still out, so a late
  // completion that reached the dropped table would show in the new one.
  std::optional<TevJsonFile> slot;
  slot.emplace("string");
  // Moved out first because the second emplace() starts another load, which overwrites `pending`.
  auto late = std::move(pending);
  slot.reset();
  slot.emplace("string");
  late(std::string(kStrings));
  EXPECT_FALSE(slot->IsReadEnd());
  EXPECT_FALSE(slot->GetData());
  pending(std::string(kStrings));  // the new table's own load still ends it
  EXPECT_TRUE(slot->IsReadEnd());
  EXPECT_TRUE(slot->GetData());
}

TEST(Language, DeviceLanguageDecision) {
  struct Case {
    std::optional<int> plugin;
    const char* locale;
    TEV_LANGUAGE want;
  };
  // A plugin answer of 0 or more wins over the locale, so 0 with "en_US" gives Japanese. With -1
  // or no plugin the locale decides: for Chinese, TW and Hant give ZH1, while CN or a bare "zh"
  // gives ZH2. Unknown locales end in English.
  const Case cases[] = {
      {26, "ja_JP", TEV_LANGUAGE_EN},  // Filipino is never used
      {0, "en_US", TEV_LANGUAGE_JA},
      {17, "", TEV_LANGUAGE_SR},
      {55, "", static_cast<TEV_LANGUAGE>(55)},  // kept; its name reads as "EN"
      {-1, "nl_NL.UTF-8", TEV_LANGUAGE_NL},
      {std::nullopt, "nl_BE", TEV_LANGUAGE_NL},
      {std::nullopt, "ja_JP.UTF-8", TEV_LANGUAGE_JA},
      {std::nullopt, "zh_TW.UTF-8", TEV_LANGUAGE_ZH1},
      {std::nullopt, "zh-Hant-HK", TEV_LANGUAGE_ZH1},
      {std::nullopt, "zh_CN.UTF-8", TEV_LANGUAGE_ZH2},
      {std::nullopt, "zh", TEV_LANGUAGE_ZH2},
      {std::nullopt, "nb_NO", TEV_LANGUAGE_NO},
      {std::nullopt, "pt_BR", TEV_LANGUAGE_PT},
      {std::nullopt, "he_IL", TEV_LANGUAGE_EN},
      {std::nullopt, "C", TEV_LANGUAGE_EN},
      {std::nullopt, "", TEV_LANGUAGE_EN},
      {std::nullopt, "fil_PH", TEV_LANGUAGE_EN},
      {std::nullopt, "hi_IN", TEV_LANGUAGE_EN},  // Hindi only through the plugin
  };
  for (const Case& c : cases)
    EXPECT_EQ(TevLanguage::DecideLanguage(c.plugin, c.locale), c.want) << c.locale;
}

class LanguageTest : public GlobalStateTest {};

TEST_F(LanguageTest, NamesAndOverride) {
  EXPECT_EQ(TevLanguage::name[7], "NL ");
  EXPECT_EQ(TevLanguage::name[26], "FIL");
  EXPECT_EQ(TevLanguage::name[41], "AR");

  TevLanguage::SetPlugin([] { return 26; });
  // Needed after each change of plugin or locale source, so that the device language is decided
  // again.
  TevLanguage::ResetDeviceLanguage();
  EXPECT_EQ(TevLanguage::GetOriginalLang(), TEV_LANGUAGE_EN);
  EXPECT_EQ(TevLanguage::GetLanguageName(), "EN");

  TevLanguage::SetPlugin([] { return -1; });
  TevLanguage::SetLocaleSource([] { return std::string("nl_NL.UTF-8"); });
  TevLanguage::ResetDeviceLanguage();
  EXPECT_EQ(TevLanguage::GetLang(), TEV_LANGUAGE_NL);
  EXPECT_EQ(TevLanguage::GetLanguageName(), "NL ");

  TevLanguage::ChangeLang(TEV_LANGUAGE_JA);
  EXPECT_EQ(TevLanguage::GetLang(), TEV_LANGUAGE_JA);
  EXPECT_EQ(TevLanguage::GetLanguageName(), "JA");
  // Dropping the override uncovers the device language again, which is Dutch since the plugin
  // answered -1 and the locale is nl_NL.
  TevLanguage::ChangeLang(TEV_LANGUAGE_NON);
  EXPECT_EQ(TevLanguage::GetLanguageName(), "NL ");

  // A choice outside 0..41 (a damaged save) counts as none.
  TevLanguage::ChangeLang(static_cast<TEV_LANGUAGE>(77));
  EXPECT_EQ(TevLanguage::GetLang(), TEV_LANGUAGE_NL);
  EXPECT_EQ(TevLanguage::GetLanguageName(), "NL ");

  TevLanguage::SetPlugin([] { return 60; });
  TevLanguage::ResetDeviceLanguage();
  TevLanguage::ChangeLang(TEV_LANGUAGE_NON);
  // An out-of-range number from the plugin is kept, unlike an out-of-range choice such as 77
  // above. Just its name falls back to "EN", so the value must not index the name table unchecked.
  EXPECT_EQ(TevLanguage::GetLang(), 60);
  EXPECT_EQ(TevLanguage::GetLanguageName(), "EN");
}

}  // namespace
