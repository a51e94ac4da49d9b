// The menu's language setting in the real program, headless: a choice in the title's menu
// relabels the title at once, is written to "save.bin" and is the language of the next start;
// the device entry removes the choice again. In the game the row gives way to "To title".
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "tests/state/state_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenList = R"(until active Title/OtherMat within 900
frames 30
tap Title/OtherMat/Panel/Close
frames 10
tap Title/MenuButton
until active Title/Menu/Panel within 60
frames 10
expect inactive TitleButton
tap LanguageButton
until active Title/Menu/Languages within 60
)";

class LanguageSetting : public GlobalStateTest {
 protected:
  // Runs the game on `script` in the data folder kept between runs; answers the exit status.
  int Run(const std::string& script) {
    fs::create_directories(tmp.path() / "data");
    std::ofstream(tmp.path() / "script.txt") << script << "quit\n";
    last = wardrobe_test::runGame(tmp.path() / "data", tmp.path() / "script.txt", "LANGUAGE=en");
    return last.status;
  }
  std::string Stderr() const { return last.err; }
  TempDir tmp;
  wardrobe_test::GameRun last;
};

TEST_F(LanguageSetting, AChoiceRelabelsAtOnceIsSavedAndStaysForTheNextStart) {
  struct Case {
    const char* button;
    int lang;              // the stored choice
    const char* newGame;   // the title's first button afterwards
    const char* value;     // the menu row's value
  } cases[] = {
      {"Language0", 0, "はじめから", "日本語"},
      {"Language21", 21, "Neues Spiel", "Deutsch"},
      {"LanguageDevice", -1, "New game", "Device language"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_EQ(Run(std::string(kOpenList) + "tap " + c.button + "\nframes 10\n" +
                  "expect inactive Title/Menu/Languages\n"
                  "expect state /save/langChange = " + std::to_string(c.lang) + "\n" +
                  "expect text Title/NewGameButton/Text = \"" + c.newGame + "\"\n" +
                  "expect text Title/Menu/Panel/Card/LanguageRow/LanguageButton/Text = \"" + c.value + "\"\n"),
              0)
        << Stderr();
    // The next start reads the choice back from the file.
    ASSERT_EQ(Run("until active Title/NewGameButton within 900\nframes 30\n"
                  "expect state /save/langChange = " + std::to_string(c.lang) + "\n" +
                  "expect text Title/NewGameButton/Text = \"" + c.newGame + "\"\n"),
              0)
        << Stderr();
  }
}

TEST_F(LanguageSetting, InTheGameTheRowGivesWayToTheTitleButton) {
  GlobalData::SetFlag(FLAG_ID_SCRIPT_001);  // past the opening story
  const std::vector<uint8_t> save = GlobalData::GetSaveBin();
  fs::create_directories(tmp.path() / "data");
  std::ofstream(tmp.path() / "data/save.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(save.data()), std::streamsize(save.size()));
  EXPECT_EQ(Run("until active Title/ContinueButton within 900\nframes 30\ntap Title/ContinueButton\n"
                "until active MemoButton within 900\nframes 40\ntap MenuButton until active TitleButton within 600\nframes 20\n"
                "expect active TitleButton\nexpect inactive Game/Menu/Panel/Card/LanguageRow\n"),
            0)
      << Stderr();
}

TEST_F(LanguageSetting, TheListClosesWithoutAChoice) {
  EXPECT_EQ(Run(std::string(kOpenList) + "tap LanguageClose\nframes 10\n"
                                         "expect inactive Title/Menu/Languages\n"
                                         "expect state /save/langChange = -1\n"),
            0)
      << Stderr();
}

}  // namespace
