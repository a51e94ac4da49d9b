// The real program, headless, driven by a harness script as a player would: from the title
// into the game on a save past the opening, open the memo pad, draw two strokes, make the page
// solid, screenshot it and close the pad, which writes the ten memo files. Then what a player
// saves just before quitting: quitting at once still leaves it on disk.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/save_data.h"
#include "src/tools/memo_file.h"
#include "tests/state/state_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kIntoGame = R"(# into the game
until active Title/ContinueButton within 900
frames 30
tap Title/ContinueButton
until scene GameMainScene within 900
until active MemoButton within 900
until state /phase = 100 within 900
frames 40
)";

constexpr const char* kScript = R"(# then the pad
tap MemoButton
until active MemoDraw within 120
frames 30
tap MemoColor
tap MemoSwatch1
drag MemoDraw 160 -120
tap MemoPen
tap MemoPenSize2
tap MemoColor
tap MemoSwatch2
drag MemoDraw -150 90
tap MemoAlpha
frames 3
screenshot %SHOT%
tap MemoClose
until inactive Game/Memo/Pad within 120
until state /saving = false within 900
quit
)";

std::vector<uint8_t> Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class PadInGame : public GlobalStateTest {
 protected:
  void SetUp() override {
    GlobalStateTest::SetUp();
    fs::create_directories(dir.path() / "data");
    GlobalData::SetFlag(FLAG_ID_SCRIPT_001);  // past the opening story
    const std::vector<uint8_t> save = GlobalData::GetSaveBin();
    std::ofstream(dir.path() / "data/save.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(save.data()), std::streamsize(save.size()));
  }
  // Runs the game on the data folder with kIntoGame followed by `script`; the program must end
  // with status 0.
  void Play(const std::string& script) {
    std::ofstream(dir.path() / "play.txt") << kIntoGame << script;
    const wardrobe_test::GameRun run = wardrobe_test::runGame(dir.path() / "data", dir.path() / "play.txt");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  TempDir dir;
};

TEST_F(PadInGame, APlayerDrawsOnThePadAndClosingWritesThePages) {
  const fs::path shot = fs::path(std::getenv("WARDROBE_BIN_DIR")).parent_path() / "tests/memo_in_game.png";
  std::string script = kScript;
  script.replace(script.find("%SHOT%"), 6, shot.string());
  ASSERT_NO_FATAL_FAILURE(Play(script));
  EXPECT_TRUE(fs::exists(shot));

  // Page 0 holds the red stroke from the pad's centre (240, 320) up and to the right, the
  // other pages are blank paper.
  const std::vector<uint8_t> page0 = Read(dir.path() / "data/memo0.bin");
  ASSERT_EQ(page0.size(), size_t(480) * 640 * 3);
  const size_t at = (size_t(320) + size_t(380) * 480) * 3;  // a texel half way along
  EXPECT_GT(page0[at], 0xC0);
  EXPECT_LT(page0[at + 1], 0x80) << "red";
  for (int n = 1; n < MEMO_MAX; ++n) {
    const std::vector<uint8_t> page = Read(dir.path() / "data" / MemoFileName(n));
    ASSERT_EQ(page.size(), page0.size()) << n;
    EXPECT_NE(page, page0) << "page " << n << " was not drawn on";
  }
}

// Quitting in the frame right after the save was asked for: the memo pages wait in the game
// scene's queue (one write at a time), the settings' write has only just started.
TEST_F(PadInGame, WhatThePlayerSavedJustBeforeQuittingIsOnDisk) {
  struct Case {
    const char* what;
    const char* script;
    std::function<void(const fs::path& data)> check;
  };
  const Case cases[] = {
      {"memo pages", "tap MemoButton\nuntil active MemoDraw within 120\nframes 30\ndrag MemoDraw 160 -120\ntap MemoClose\nquit\n",
       [](const fs::path& data) {
         const std::vector<uint8_t> page0 = Read(data / "memo0.bin");
         ASSERT_EQ(page0.size(), size_t(480) * 640 * 3);
         for (int n = 1; n < MEMO_MAX; ++n) {
           const std::vector<uint8_t> page = Read(data / MemoFileName(n));
           ASSERT_EQ(page.size(), page0.size()) << n;
           EXPECT_NE(page, page0) << "page 0 holds the stroke, page " << n << " is blank";
         }
       }},
      {"settings", "tap MenuButton\nuntil active Game/Menu/Panel/Card/MusicButton within 120\nframes 30\n"
       "tap Game/Menu/Panel/Card/MusicButton\ntap Game/Menu/Panel/Card/Close\nquit\n",
       [](const fs::path& data) {
         auto record = SaveData::SaveDataFromByte(Read(data / "save.bin"));
         ASSERT_TRUE(record);
         EXPECT_FALSE(record->bgm) << "the music was switched off";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Play(c.script));
    c.check(dir.path() / "data");
  }
}

}  // namespace
