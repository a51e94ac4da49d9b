// The program as a player runs it: boot, title, taps, under the harness with a data folder of
// its own.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace {

class TitleProgram : public ::testing::Test {
 protected:
  // Runs the game headless on `script`; answers its exit status.
  int Run(const std::string& script) {
    std::filesystem::create_directories(data.path() / "run");
    std::filesystem::path file = data.path() / "script.txt";
    std::ofstream(file) << "until scene TitleScene within 600\n"
                           "until state /scene = \"TitleScene\" within 600\n"
                        << script;
    last = wardrobe_test::runGame(data.path() / "run", file);
    return last.status;
  }
  std::string Stderr() const { return last.err; }
  TempDir data;
  wardrobe_test::GameRun last;
};

TEST_F(TitleProgram, BootsToTheTitleSwitchesTheLanguageAndStartsANewGame) {
  EXPECT_EQ(Run("frames 40\n"
                "expect active Title/OtherMat\n"
                "tap Title/OtherMat/Panel/Close\n"
                "expect inactive Title/OtherMat\n"
                "expect text Title/NewGameButton/Text = \"New game\"\n"
                "tap Title/LangButton\n"
                "expect text Title/NewGameButton/Text = \"はじめから\"\n"
                "expect state /save/langChange = 0\n"
                "tap Title/LangButton\n"
                "expect text Title/NewGameButton/Text = \"New game\"\n"
                "tap Title/NewGameButton\n"
                "until state /nextScene = \"GameMainScene\" within 120\n"),
            0)
      << Stderr();
}

// The title's menu opens over it, and the menu's account button opens the root scene's account
// window.
TEST_F(TitleProgram, MenuOpensAndItsAccountButtonOpensTheAccountWindow) {
  EXPECT_EQ(Run("frames 40\n"
                "tap Title/OtherMat/Panel/Close\n"
                "expect inactive Title/Menu/Panel\n"
                "tap Title/MenuButton\n"
                "until active Title/Menu/Panel within 60\n"
                "tap Title/Menu/Panel/Card/AccountButton\n"
                "until active IdPassBG within 60\n"),
            0)
      << Stderr();
}

// The back key (Escape on a desktop, the phone's back button) closes the topmost window, menu or
// panel, one a press, and over the bare title asks before quitting: "no" (or another back press)
// stays.
TEST_F(TitleProgram, TheBackKeyClosesTheTopmostWindowThenAsksBeforeQuitting) {
  for (const char* back : {"Escape", "\"AC Back\""}) {
    EXPECT_EQ(Run(std::string("frames 40\n"
                              "expect active Title/OtherMat\n"
                              "key ") + back + "\n"
                  "expect inactive Title/OtherMat\n"
                  "tap Title/MenuButton\n"
                  "until active Title/Menu/Panel within 60\n"
                  "tap Title/Menu/Panel/Card/AccountButton\n"
                  "until active IdPassBG within 60\n"
                  "tap AcountWindow/IdPassBG/Card/IdField\n"
                  "key " + back + "\n"
                  "expect active IdPassBG\n"  // the first press only ends the typing
                  "key " + back + "\n"
                  "expect inactive IdPassBG\n"
                  "expect active Title/Menu/Panel\n"
                  "tap Title/Menu/Panel/Card/InfoButton\n"
                  "until active Title/Menu/Info/Page0 within 60\n"
                  "key " + back + "\n"
                  "expect inactive Title/Menu/Info/Page0\n"
                  "expect active Title/Menu/Panel\n"
                  "key " + back + "\n"
                  "until inactive Title/Menu/Panel within 60\n"
                  "key " + back + "\n"
                  "until state /scene = \"TitleScene\" within 10\n"
                  "until text WindowText = \"Quit the game?\" within 60\n"
                  "frames 30\n"
                  "key " + back + "\n"
                  "frames 60\n"
                  "expect scene TitleScene\n"
                  "key " + back + "\n"
                  "until text WindowText = \"Quit the game?\" within 60\n"
                  "frames 30\n"
                  "tap Button2_0\n"
                  "frames 300\n"
                  "quit 3\n"),
              0)
        << back << "\n" << Stderr();
  }
}

// Quitting ends the run by itself, with success, before the script's own "quit 3" is reached.
TEST_F(TitleProgram, QuitLeavesTheApplication) {
  EXPECT_EQ(Run("frames 40\n"
                "tap Title/OtherMat/Panel/Close\n"
                "tap Title/QuitButton\n"
                "frames 300\n"
                "quit 3\n"),
            0)
      << Stderr();
}

}  // namespace
