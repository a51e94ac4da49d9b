// The menu prefab driven by taps in a screen scene of its own beside the real root scene: the
// captions, the settings applied at once and saved only when changed, the frame-rate cycle,
// the how-to-play pages, the title and answer buttons of the game, and the social page.
#include <filesystem>
#include <fstream>

#include "engine/platform/services.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/save_data.h"
#include "src/tools/menu.h"
#include "tests/tools/tools_fixture.h"

namespace {

constexpr const char* kScene = R"(
  {"name": "Host", "size": [540, 960],
   "components": [{"type": "ToolsHost", "m_menu": "Host/Menu#Menu"}],
   "children": [{"prefab": "prefabs/Menu"}]}
)";

// Taps go through the real buttons, and saving is watched through the host's file job, so the
// tests see what a player's tap would cause.
class MenuTest : public ToolScreenTest {
 protected:
  void StartMenu() {
    StartScreen(kScene, "MenuTest");
    ASSERT_NE(menu(), nullptr);
  }
  Menu* menu() { return host()->m_menu.get(); }
  engine::Node* At(const std::string& path) { return screen->findPath("Host/Menu/" + path); }
  void TapMenu(const std::string& path) {
    engine::Node* n = At(path);
    ASSERT_NE(n, nullptr) << path;
    Tap(*n);
  }
  // The panel's buttons all sit under Panel/Card; the how-to-play pages and the answer screen do
  // not and are tapped with TapMenu.
  void TapCard(const std::string& button) { TapMenu("Panel/Card/" + button); }
  std::string CardText(const std::string& path) {
    return At("Panel/Card/" + path)->getComponent<engine::Label>()->text;
  }
  bool Shown(const std::string& path) { return At(path)->activeInHierarchy(); }
  // Whether the menu started a write of "save.bin" since the last call; waits for its end.
  bool SaveWritten() {
    // A write is recognised by a job pointer other than the one seen last, not by the file, which
    // may be left from an earlier save. Each call uses up the write it reports, so a second call
    // without a new save gives false.
    TevFile* job = host()->m_file.get();
    if (!job || job == lastJob) return false;
    lastJob = job;
    EXPECT_TRUE(RunUntil([&] { return job->IsEnd(); }));
    return std::filesystem::exists(data.path() / "save.bin");
  }
  SaveData SavedRecord() {
    // A record that cannot be decoded fails the test and yields the defaults, so the caller can go
    // on reading fields.
    std::optional<SaveData> record = SaveData::SaveDataFromByte(ReadFile("save.bin"));
    EXPECT_TRUE(record.has_value());
    return record.value_or(SaveData{});
  }

  // Kept to compare with the host's current job; the host holds the job, not the test.
  TevFile* lastJob = nullptr;
};

TEST_F(MenuTest, CaptionsAndTheTitleModeLeaveTheGameButtonsUnusable) {
  StartMenu();
  Menu* m = menu();
  const char* ids[] = {"ST_MENU007", "ST_MENU008", "ST_MENU009", "ST_MAIN009", "ST_MENU014",
                       "ST_MENU020", "ST_MENU021", "ST_MENU025", "ST_MENU040"};
  // The list may be longer than the captions checked here; only its first nine entries are
  // compared.
  ASSERT_GE(m->m_changeText.size(), std::size(ids));
  for (size_t i = 0; i < std::size(ids); ++i) {
    EXPECT_EQ(m->m_changeText[i]->text, GlobalData::GetStringData(ids[i])) << i;
    // If a string were missing, label and lookup could both be empty and still be equal, so empty
    // text is ruled out separately.
    EXPECT_NE(m->m_changeText[i]->text, "") << ids[i];
  }
  const char* pages[] = {"ST_MENU011", "ST_MENU012", "ST_MENU013", "ST_MENU019"};
  ASSERT_EQ(m->m_infoText.size(), std::size(pages));
  for (size_t i = 0; i < std::size(pages); ++i)
    EXPECT_EQ(m->m_infoText[i]->text, GlobalData::GetStringData(pages[i]));
  EXPECT_FALSE(Shown("Panel"));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown("Info/Page" + std::to_string(i)));

  // The flag is false when the menu is opened from the title and true in the game.
  m->MenuStart(*host(), false);
  Frame();
  EXPECT_TRUE(Shown("Panel"));
  EXPECT_FALSE(m->m_answerButton->interactable);
  EXPECT_FALSE(m->m_answerButton2->interactable);
  EXPECT_FALSE(m->m_titleButton->interactable);
  EXPECT_EQ(CardText("FpsButton/Text"), GlobalData::GetStringData("ST_MENU016"))
      << "the default setting 1";
  EXPECT_EQ(CardText("StoryButton/Text"), GlobalData::GetStringData("ST_MENU026"));
  // In the title the language row stands where the way to the title is in the game.
  EXPECT_FALSE(Shown("Panel/Card/TitleButton"));
  EXPECT_TRUE(Shown("Panel/Card/LanguageRow"));
  // The button is visible but not interactable, so the tap must reach neither the host nor the
  // answer screen.
  TapCard("AnswerButton");
  EXPECT_EQ(host()->toTitle + host()->answerStart, 0);
  EXPECT_EQ(m->GetReturn(), MENU_RETURN_NON);
  EXPECT_FALSE(Shown("AnswerBG"));

  // A language change re-labels the open menu.
  GlobalData::ChangeLanguage(TEV_LANGUAGE_JA);
  m->ChaneText();
  EXPECT_EQ(m->m_changeText[0]->text, GlobalData::GetStringData("ST_MENU007"));
  // The literal pins the label itself, since the line above would also pass if the label and the
  // table were wrong in the same way.
  EXPECT_EQ(m->m_changeText[0]->text, "BGM");
}

TEST_F(MenuTest, SettingsApplyAtOnceAndAreSavedOnlyWhenChanged) {
  StartMenu();
  Menu* m = menu();
  m->MenuStart(*host(), false);
  Frame();
  TapCard("Close");
  EXPECT_EQ(m->GetReturn(), MENU_RETURN_RETURN);
  EXPECT_FALSE(Shown("Panel"));
  EXPECT_FALSE(SaveWritten()) << "nothing changed";

  m->MenuStart(*host(), false);
  // Opening the menu resets the result of the last visit; otherwise the caller would take the old
  // return value for a new one.
  EXPECT_EQ(m->GetReturn(), MENU_RETURN_NON);
  Frame();
  TapCard("MusicButton");
  EXPECT_FALSE(GlobalData::GetBGM());
  // The mixer shows the setting at once, before the menu is closed: -80 for off and -2 for on.
  EXPECT_FLOAT_EQ(MixerValue("BGMVolume"), -80);
  EXPECT_FALSE(Shown("Panel/Card/MusicButton/On"));
  EXPECT_TRUE(Shown("Panel/Card/MusicButton/Off"));
  TapCard("MusicButton");
  EXPECT_TRUE(GlobalData::GetBGM());
  EXPECT_FLOAT_EQ(MixerValue("BGMVolume"), -2);
  TapCard("Close");
  // The settings are compared with those at opening, so it is the end value that counts and not
  // the number of taps.
  EXPECT_FALSE(SaveWritten()) << "music flipped twice is no change";

  m->MenuStart(*host(), false);
  Frame();
  TapCard("SoundButton");
  EXPECT_FALSE(GlobalData::GetSE());
  EXPECT_FLOAT_EQ(MixerValue("SEVolume"), -80);
  EXPECT_TRUE(Shown("Panel/Card/SoundButton/Off"));
  TapCard("StoryButton");
  EXPECT_TRUE(GlobalData::IsScriptSkip());
  EXPECT_EQ(CardText("StoryButton/Text"), GlobalData::GetStringData("ST_MENU027"));
  TapCard("Close");
  ASSERT_TRUE(SaveWritten());
  // Both changes arrive in one record, and the music, flipped back earlier, is still on in it.
  SaveData saved = SavedRecord();
  EXPECT_FALSE(saved.se);
  EXPECT_TRUE(saved.bgm);
  EXPECT_TRUE(saved.scriptSkip);

  // The written settings are the new reference: opening and closing again writes nothing.
  std::filesystem::remove(data.path() / "save.bin");
  m->MenuStart(*host(), false);
  Frame();
  EXPECT_TRUE(Shown("Panel/Card/SoundButton/Off")) << "the icons follow the settings";
  TapCard("Close");
  EXPECT_FALSE(SaveWritten());
}

TEST_F(MenuTest, FrameRateCyclesThroughFourSettings) {
  StartMenu();
  // Set before the menu opens, so 0 is the value the menu compares with on closing and the four
  // taps end exactly there.
  GlobalData::SetFps(0);
  menu()->MenuStart(*host(), false);
  Frame();
  struct Step { int fps; const char* caption; };
  const Step steps[] = {{1, "ST_MENU016"}, {2, "ST_MENU017"}, {3, "ST_MENU018"}, {0, "ST_MENU015"}};
  for (const Step& s : steps) {
    TapCard("FpsButton");
    EXPECT_EQ(GlobalData::GetFps(), s.fps);
    // The backend waits one sync more than the setting's number: setting 0 gives 1 and setting 3
    // gives 4.
    EXPECT_EQ(backend->vsyncCount(), s.fps + 1);
    EXPECT_EQ(CardText("FpsButton/Text"), GlobalData::GetStringData(s.caption)) << s.caption;
  }
  TapCard("Close");
  EXPECT_FALSE(SaveWritten()) << "a full cycle is back where it started";
}

TEST_F(MenuTest, HowToPlayPagesRunInTurnAndHoldTheButtons) {
  StartMenu();
  Menu* m = menu();
  m->MenuStart(*host(), false);
  Frame();
  TapCard("InfoButton");
  EXPECT_EQ(m->m_phase, MENU_INFO_WAIT_PHASE);
  EXPECT_TRUE(Shown("Info/Page0"));
  // The handlers are called directly, so it is the phase that must hold them back and not a page
  // lying over the buttons.
  m->OnClick(5);
  m->OnClick(0);
  EXPECT_TRUE(GlobalData::GetBGM()) << "the menu buttons wait for the pages";
  EXPECT_EQ(m->GetReturn(), MENU_RETURN_NON);
  for (int page = 0; page < 4; ++page) {
    // The phase counts up with the page, so page 2 waits in MENU_INFO_WAIT_PHASE + 2; the tap on
    // the last page leads back to MENU_WAIT_PHASE.
    EXPECT_EQ(m->m_phase, MENU_INFO_WAIT_PHASE + page);
    EXPECT_TRUE(Shown("Info/Page" + std::to_string(page)));
    TapMenu("Info/Page" + std::to_string(page));
    EXPECT_FALSE(Shown("Info/Page" + std::to_string(page)));
  }
  EXPECT_EQ(m->m_phase, MENU_WAIT_PHASE);
  EXPECT_TRUE(Shown("Panel")) << "back in the menu";
  m->OnInfoClick();
  EXPECT_EQ(m->m_phase, MENU_WAIT_PHASE) << "a tap with no page shown does nothing";

  // The game scene runs the pages without the panel.
  TapCard("Close");
  m->InfoStart(*host());
  Frame();
  EXPECT_TRUE(Shown("Info/Page0"));
  EXPECT_FALSE(Shown("Panel"));

  // A menu without pages never waits for one.
  auto* bare = screen->findPath("Host")->addComponent<Menu>();
  // A component added in code has an empty page list, so it must go straight to the waiting phase;
  // no tap could ever end a page that is not there.
  bare->InfoStart(*host());
  EXPECT_EQ(bare->m_phase, MENU_WAIT_PHASE);
}

TEST_F(MenuTest, GameModeOffersTheAnswersOfThePlayAndTheWayToTheTitle) {
  StartMenu();
  Menu* m = menu();
  m->MenuStart(*host(), true);
  Frame();
  EXPECT_TRUE(m->m_answerButton->interactable);
  // Which of the two answer buttons works depends on the clear flag: the first before the game is
  // cleared, the second after, never both.
  EXPECT_FALSE(m->m_answerButton2->interactable) << "not cleared yet";
  EXPECT_TRUE(m->m_titleButton->interactable);
  TapCard("AnswerButton");
  EXPECT_EQ(m->m_answerNo, 0);
  EXPECT_EQ(host()->answerStart, 1);
  EXPECT_TRUE(Shown("AnswerBG"));
  TapMenu("AnswerBG/Back");
  EXPECT_FALSE(Shown("AnswerBG"));

  // Changes a setting so that leaving through the title button has something to save.
  TapCard("MusicButton");
  TapCard("TitleButton");
  EXPECT_EQ(m->GetReturn(), MENU_RETURN_TITLE);
  EXPECT_FALSE(Shown("Panel"));
  EXPECT_EQ(host()->toTitle, 1);
  ASSERT_TRUE(SaveWritten()) << "leaving for the title saves the changed music";
  EXPECT_FALSE(SavedRecord().bgm);

  GlobalData::SetFlag(FLAG_ID_CLEAR);
  // The menu is opened again after the flag is set, and the two answer buttons have changed
  // places.
  m->MenuStart(*host(), true);
  Frame();
  EXPECT_FALSE(m->m_answerButton->interactable);
  EXPECT_TRUE(m->m_answerButton2->interactable);
  TapCard("AnswerButton2");
  EXPECT_EQ(m->m_answerNo, 1);
}

TEST_F(MenuTest, SocialButtonOpensTheMakersPage) {
  std::filesystem::path out = data.path() / "opened.txt";
  // Stands in for the system's opener. The output path becomes the shell's $0 and the address
  // appended by the opener becomes $1, which printf writes without a newline, so the file can be
  // compared exactly.
  engine::platform::setOpenerCommand(
      {"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", out.string()});
  StartMenu();
  menu()->MenuStart(*host(), false);
  Frame();
  TapCard("SocialButton");
  // The shell creates the file before printf fills it, so waiting for it to exist is not enough;
  // it must have content too.
  bool opened = RunUntil(
      [&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; }, 300);
  engine::platform::setOpenerCommand({});
  ASSERT_TRUE(opened);
  std::ifstream in(out);
  std::string url((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(url, Menu::kSocialPage);
}

}  // namespace
