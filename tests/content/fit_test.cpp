// Every screen in every language whose strings are written: the real program, headless, walks
// the title and its menu, language list, how-to-play pages, login window and messages, the game
// screen with its menu, answers, memo pad and warp list, the opening story, the dress-up shop
// on a local server (download, new account, shop, account window, coin shop), and every
// shipped prefab, and dumps what is on screen. A shown label whose laid-out text runs past its
// rectangle, or that holds a character no face can draw, fails the test with its language,
// screen, node and text.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/language_columns.h"
#include "tests/state/state_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The walks, each from a fresh data and cache folder. %DUMP% NAME writes the screen's dump as
// NAME.
enum class From { Start, PastOpening, Cleared };  // what the save holds
struct Walk {
  const char* name;
  From from;
  const char* script;
};
constexpr Walk kWalks[] = {
    {"title", From::Start, R"(until active Title/OtherMat within 900
frames 30
%DUMP% title-panel
tap Title/OtherMat/Panel/Close
frames 10
%DUMP% title
tap Title/MenuButton
until active Title/Menu/Panel within 60
frames 10
%DUMP% menu
tap FpsButton
frames 5
%DUMP% menu-fps1
tap FpsButton
frames 5
%DUMP% menu-fps2
tap FpsButton
frames 5
%DUMP% menu-fps3
tap FpsButton
frames 5
tap LanguageButton
until active Title/Menu/Languages within 60
frames 10
%DUMP% languages
tap LanguageClose
frames 10
tap InfoButton
until active Title/Menu/Info/Page0 within 60
frames 10
%DUMP% info0
tap Next
frames 10
%DUMP% info1
tap Next
frames 10
%DUMP% info2
tap Next
frames 10
%DUMP% info3
tap Next
frames 10
tap AccountButton
until active IdPassBG within 60
frames 10
%DUMP% login
tap CloseButton
frames 10
tap Close
frames 10
tap Title/ShopButton
until active PurposeWindow within 300
frames 60
%DUMP% shop-refused
)"},
    {"game", From::PastOpening, R"(until active Title/ContinueButton within 900
frames 30
tap Title/ContinueButton
until scene GameMainScene within 900
until active MemoButton within 900
frames 40
%DUMP% room
tap MenuButton until active AnswerButton within 600
frames 20
%DUMP% game-menu
tap AnswerButton until active Tab1 within 600
frames 30
%DUMP% hints
tap Tab1
frames 10
%DUMP% answers
tap Tab2
frames 10
%DUMP% places
tap Back
frames 10
tap Close
frames 10
tap MemoButton
until active MemoDraw within 120
frames 10
%DUMP% memo
tap MemoClose
until inactive Game/Memo/Pad within 120
frames 10
tap WarpButton
frames 30
%DUMP% warp
)"},
    {"story", From::Start, R"(until active Title/NewGameButton within 900
frames 30
tap Title/OtherMat/Panel/Close
frames 5
tap Title/NewGameButton
until scene GameMainScene within 900
frames 90
%DUMP% story
frames 120
%DUMP% story-later
)"},
    // The dress-up shop on a local server: its download, a new account, the shop, the coin
    // shop and the account window.
    {"shop", From::Cleared, R"(until active Title/ShopButton within 900
frames 30
tap Title/ShopButton
until active Button2_0 within 300
frames 10
%DUMP% shop-download
tap Button2_0
until active Title/DlBG within 300
%DUMP% shop-downloading
until inactive Title/DlBG within 900
until active PurposeWindow within 300
frames 10
%DUMP% shop-downloaded
tap PurposeWindow
until active IdPassBG within 300
frames 10
%DUMP% shop-login
tap CreateButton
until active CoinShopButton within 900
frames 60
%DUMP% shop
tap AccountButton
frames 60
%DUMP% shop-account
tap AccountClose
frames 30
tap CoinShopButton
frames 60
%DUMP% coin-shop
tap CampaignTab
frames 30
%DUMP% coin-campaigns
)"},
};

// The languages with a string source of their own (content/strings/string.<code>.json).
std::vector<int> WrittenLanguages() {
  std::vector<int> out;
  fs::path dir = fs::path(WARDROBE_TEST_SOURCE_DIR) / "content/strings";
  for (int lang = 0; lang < static_cast<int>(kLanguageColumns.size()); ++lang)
    if (fs::exists(dir / ("string." + std::string(kLanguageColumns[static_cast<size_t>(lang)].code) + ".json")))
      out.push_back(lang);
  return out;
}

// Every shipped prefab, added one after the other over the title.
std::string PrefabWalk() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(std::getenv("WARDROBE_ASSET_DIR")) / "prefabs"))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  std::string script = "until active Title/OtherMat within 900\ntap Title/OtherMat/Panel/Close\nframes 5\n";
  for (const std::string& n : names) script += "instantiate prefabs/" + n + "\nframes 5\n%DUMP% prefab-" + n + "\n";
  return script;
}

class TextFits : public GlobalStateTest, public ::testing::WithParamInterface<int> {
 protected:
  // Runs one walk in the language; adds a failure for every label that does not fit.
  void RunWalk(const std::string& name, From from, std::string script) {
    SCOPED_TRACE(name);
    fs::path data = tmp.path() / name;
    fs::create_directories(data / "run");
    GlobalStateTest::Clear();
    if (from != From::Start) GlobalData::SetFlag(FLAG_ID_SCRIPT_001);
    if (from == From::Cleared) GlobalData::SetFlag(FLAG_ID_CLEAR);
    GlobalData::SetLangChange(static_cast<TEV_LANGUAGE>(GetParam()));
    const std::vector<uint8_t> save = GlobalData::GetSaveBin();
    std::ofstream(data / "run/save.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(save.data()), std::streamsize(save.size()));

    std::vector<std::string> dumps;
    for (size_t at; (at = script.find("%DUMP% ")) != std::string::npos;) {
      size_t end = script.find('\n', at);
      std::string dump = script.substr(at + 7, end - at - 7);
      dumps.push_back(dump);
      script.replace(at, end - at, "dump " + (data / (dump + ".json")).string());
    }
    fs::path file = data / "walk.txt";
    std::ofstream(file) << script << "quit\n";
    // The shop's content pack is downloaded into a cache of the walk's own.
    const wardrobe_test::GameRun run = wardrobe_test::runGame(
        data / "run", file, "XDG_CACHE_HOME=" + (data / "cache").string() + " WARDROBE_SERVER_URL=" + server.url());
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& dump : dumps) Check(dump, data / (dump + ".json"));
  }

  void Check(const std::string& screen, const fs::path& file) {
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    nlohmann::json world = nlohmann::json::parse(in);
    for (const auto& n : world["tree"]) {
      if (!n.value("active", false) || !n.contains("overflow") || n.value("shownText", "").empty()) continue;
      std::string path = n["path"], text = n["shownText"];
      float dx = n["overflow"][0], dy = n["overflow"][1];
      int missing = n.value("missingGlyphs", 0);
      // One report per label and text, however many screens show it.
      if ((dx <= 0.5f && dy <= 0.5f && missing == 0) || !reported.insert(path + "\n" + text).second) continue;
      ADD_FAILURE() << kLanguageColumns[static_cast<size_t>(GetParam())].code << " " << screen << ": " << path
                    << " \"" << text << "\" runs " << dx << " x " << dy << " px past its rectangle"
                    << (missing ? ", " + std::to_string(missing) + " characters have no glyph" : "");
    }
  }

  TempDir tmp;
  wardrobe_test::SqliteServer server{{"--content", (fs::path(std::getenv("WARDROBE_ASSET_DIR")) / "groups").string()}};
  std::set<std::string> reported;
};

TEST_P(TextFits, EveryLabelOnEveryScreen) {
  ASSERT_GT(server.port(), 0) << server.log();
  for (const Walk& w : kWalks) RunWalk(w.name, w.from, w.script);
  RunWalk("prefabs", From::Start, PrefabWalk());
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFits, ::testing::ValuesIn(WrittenLanguages()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string code(kLanguageColumns[static_cast<size_t>(info.param)].code);
                           std::replace(code.begin(), code.end(), '-', '_');
                           return code;
                         });

}  // namespace
