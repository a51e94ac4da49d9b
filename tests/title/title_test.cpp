// The title scene driven by taps on its real scene: the first start, new game with and without
// the overwrite question, continue, the language switch, press feedback, the shop button's
// guards, the bonus image and the download figures.
#include <cmath>
#include <filesystem>
#include <optional>

#include "src/state/save_data.h"
#include "src/state/tev_file.h"
#include "tests/title/title_fixture.h"

namespace {

// The caption ids by m_btnText index on a device that is not Japanese, with no language chosen.
const char* const kCaptions[] = {"ST_TITLE005", "ST_TITLE006", "ST_TITLE003", "ST_TITLE009", "ST_TITLE007",
                                 "ST_TITLE011", "ST_TITLE010", "ST_TITLE102", "ST_NET007",   "ST_TITLE031"};

// No SaveProgress call comes first, so the boot has no progress to read: the story flag is unset,
// which opens the OtherMat panel and lets new game start without a question.
TEST_F(TitleTest, FirstStartLabelsTheTitleShowsThePanelAndStartsANewGameWithoutAQuestion) {
  StartTitle();
  TitleScene* title = Title();
  // The size is asserted before the loop, since the loop indexes m_btnText by the positions of
  // kCaptions.
  ASSERT_EQ(title->m_btnText.size(), std::size(kCaptions));
  for (size_t i = 0; i < std::size(kCaptions); ++i) {
    ASSERT_TRUE(title->m_btnText[i]) << i;
    EXPECT_EQ(title->m_btnText[i]->text, GlobalData::GetStringData(kCaptions[i])) << "caption " << i;
    // The comparison above would also hold if the lookup gave an empty text on both sides, so the
    // caption must have content as well.
    EXPECT_NE(title->m_btnText[i]->text, "") << kCaptions[i] << " is in the string table";
  }
  EXPECT_TRUE(TitleNode("OtherMat")->activeSelf()) << "the story has never begun";
  EXPECT_TRUE(TitleNode("LangButton")->activeSelf()) << "an English device has the switch";
  EXPECT_FALSE(TitleNode("DlBG")->activeSelf());
  EXPECT_FALSE(TitleNode("Omake")->activeSelf());
  EXPECT_FALSE(Find("LoadingAnim")) << "the title hid the loading indicator";
  EXPECT_TRUE(Root()->IsBGMPlay());
  EXPECT_EQ(Root()->GetBgmNo(), BGM_TITLE);

  TapTitle("OtherMat/Panel/Close");
  EXPECT_FALSE(TitleNode("OtherMat")->activeSelf());
  TapTitle("NewGameButton");
  EXPECT_FALSE(Window()->IsWindow()) << "nothing to overwrite";
  // The tap moves the title into its exit phase with button 0 noted in m_btnNo; WaitForRequest
  // then runs the frames until the game scene is asked for.
  EXPECT_EQ(title->m_phase, TITLE_SCENE_EXIT_BO_WAIT_PHASE);
  EXPECT_EQ(title->m_btnNo, 0);
  ASSERT_TRUE(WaitForRequest("GameMainScene"));
}

TEST_F(TitleTest, NewGameOverAStoryAsksAndNoKeepsEverything) {
  // SaveProgress also stores background 12, music off and frame rate setting 2, which the checks
  // after the reset tell apart as progress or settings.
  SaveProgress(true);
  StartTitle();
  EXPECT_FALSE(TitleNode("OtherMat")->activeSelf()) << "the story has begun";
  TapTitle("NewGameButton");
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_RESET_CHECK_WAIT_PHASE);
  ASSERT_TRUE(WaitWindowOpen());
  EXPECT_EQ(WindowText(), GlobalData::GetStringData("ST_TITLE008"));
  // Button 1 of the window is "no" and button 0 is "yes".
  TapWindowButton(1);
  ASSERT_TRUE(RunUntil([&] { return Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE; }));
  // The extra frames give a hand-over started by mistake time to show; m_nextScene must still hold
  // the title's own name from the boot.
  Frames(30);
  EXPECT_EQ(Root()->m_nextScene, "TitleScene");
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_SCRIPT_001));

  // Asked again, yes clears the progress but keeps the settings.
  TapTitle("NewGameButton");
  ASSERT_TRUE(WaitWindowOpen());
  TapWindowButton(0);
  ASSERT_TRUE(WaitForRequest("GameMainScene"));
  EXPECT_FALSE(GlobalData::IsFlag(FLAG_ID_SCRIPT_001));
  // Background 12 from the save counts as progress and falls back to 1, while music and frame rate
  // keep their saved values.
  EXPECT_EQ(GlobalData::GetBgNo(), 1);
  EXPECT_FALSE(GlobalData::GetBGM());
  EXPECT_EQ(GlobalData::GetFps(), 2);
}

TEST_F(TitleTest, ContinueKeepsTheStoryAndAsksNothing) {
  SaveProgress(true);
  StartTitle();
  TapTitle("ContinueButton");
  EXPECT_FALSE(Window()->IsWindow());
  ASSERT_TRUE(WaitForRequest("GameMainScene"));
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_SCRIPT_001));
  // The 12 written by SaveProgress survives; a reset would have left 1 here.
  EXPECT_EQ(GlobalData::GetBgNo(), 12);
}

TEST_F(TitleTest, ButtonsDoNothingDuringAFadeOrOutsideTheButtonPhase) {
  SaveProgress(true);
  // StartTitle would wait for the fade to end. This test needs the moment before that, when the
  // phase already waits for a button but the fade-in still runs.
  Start();
  ASSERT_TRUE(RunUntil([&] { return Title() && Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE; }));
  ASSERT_FALSE(Title()->IsBWOIEnd()) << "the fade-in is still running";
  Title()->ButtonClick(1);
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_BUTTON_WAIT_PHASE);
  // With the fade over, the refusals that follow can only come from the phase.
  ASSERT_TRUE(RunUntil([&] { return Title()->IsBWOIEnd(); }));

  Title()->ButtonClick(0);
  ASSERT_EQ(Title()->m_phase, TITLE_SCENE_RESET_CHECK_WAIT_PHASE);
  // Continue and the language switch are both called while the question is open. A click that got
  // through would replace the 0 in m_btnNo, change the phase or set a language.
  Title()->ButtonClick(1);
  Title()->OnChangeLangClick();
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_RESET_CHECK_WAIT_PHASE) << "the question stays";
  EXPECT_EQ(Title()->m_btnNo, 0);
  EXPECT_FALSE(GlobalData::IsLangChange());
}

TEST_F(TitleTest, TheLanguageSwitchGoesToJapaneseAndBackAndRelabelsEverything) {
  StartTitle();
  // Both English texts are kept before the switch. GetStringData follows the chosen language, so
  // only a comparison with the old text proves that a label changed.
  std::string english = TextOf("NewGameButton/Text");
  std::string englishEntry = TextOf("OtherMat/Panel/List/Game0/Caption");
  TapTitle("OtherMat/Panel/Close");
  TapTitle("LangButton");
  EXPECT_EQ(GlobalData::GetLangChange(), TEV_LANGUAGE_JA);
  EXPECT_EQ(TextOf("NewGameButton/Text"), GlobalData::GetStringData("ST_TITLE005"));
  EXPECT_NE(TextOf("NewGameButton/Text"), english);
  EXPECT_EQ(TextOf("LangButton/Text"), GlobalData::GetStringData("ST_TITLE012"));
  EXPECT_NE(TextOf("OtherMat/Panel/List/Game0/Caption"), englishEntry) << "the panel follows";

  TapTitle("LangButton");
  // The second tap removes the choice instead of storing English, so the device's language applies
  // again.
  EXPECT_FALSE(GlobalData::IsLangChange());
  EXPECT_EQ(TextOf("NewGameButton/Text"), english);
  EXPECT_EQ(TextOf("LangButton/Text"), GlobalData::GetStringData("ST_TITLE011"));
  EXPECT_EQ(TextOf("OtherMat/Panel/List/Game0/Caption"), englishEntry);
}

// Each switch is written to the progress file at once: a player who quits right after it finds
// the language chosen at the next start.
TEST_F(TitleTest, TheLanguageSwitchIsSavedAtOnce) {
  StartTitle();
  TapTitle("OtherMat/Panel/Close");
  // The order follows the toggle: from no choice the first tap stores Japanese, the second stores
  // TEV_LANGUAGE_NON.
  for (TEV_LANGUAGE want : {TEV_LANGUAGE_JA, TEV_LANGUAGE_NON}) {
    // Without the old file, the record read below can only come from this tap's save. Removing a
    // file that does not exist is no error.
    std::filesystem::remove(data.path() / "save.bin");
    TapTitle("LangButton");
    // The job stays owned by the title's m_file; this pointer is only borrowed to wait for the end
    // of the write before the file is read.
    TevFile* job = Title()->m_file.get();
    ASSERT_NE(job, nullptr) << "no save was started";
    ASSERT_TRUE(RunUntil([&] { return job->IsEnd(); }));
    std::optional<SaveData> record = SaveData::SaveDataFromByte(ReadFile("save.bin"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->langChange, static_cast<int>(want));
  }
}

TEST_F(TitleTest, OnAJapaneseDeviceTheSwitchIsHiddenAndItsCaptionNotSet) {
  // Both calls must come before StartTitle, because the title sets its captions and hides the
  // switch while it starts.
  TevLanguage::SetLocaleSource([] { return std::string("ja_JP.UTF-8"); });
  TevLanguage::ResetDeviceLanguage();
  StartTitle();
  EXPECT_FALSE(TitleNode("LangButton")->activeSelf());
  EXPECT_EQ(TextOf("LangButton/Text"), "");
  EXPECT_EQ(TextOf("NewGameButton/Text"), GlobalData::GetStringData("ST_TITLE005"));
}

TEST_F(TitleTest, PressFeedbackTintsTheButtonsCaptionAndReleaseRestoresWhite) {
  struct Case {
    // The number given to OnButtonDown and OnButtonUp; 7 shares the new game caption with 0.
    int no;
    const char* caption;
  } cases[] = {{0, "NewGameButton/Text"}, {1, "ContinueButton/Text"}, {2, "ShopButton/Text"}, {7, "NewGameButton/Text"}};
  StartTitle();
  for (const Case& c : cases) {
    engine::Label* label = TitleNode(c.caption)->getComponent<engine::Label>();
    // A half transparent caption shows that press and release change only red, green and blue and
    // leave alpha alone.
    label->color.a = 0.5f;
    Title()->OnButtonDown(c.no);
    EXPECT_EQ(label->color, (engine::Color{207 / 255.0f, 1, 247 / 255.0f, 0.5f})) << c.no;
    Title()->OnButtonUp(c.no);
    EXPECT_EQ(label->color, (engine::Color{1, 1, 1, 0.5f})) << c.no;
  }
}

TEST_F(TitleTest, ShopButtonWithoutClearOrAccountExplainsAndStays) {
  SaveProgress(true);
  StartTitle();
  TapTitle("ShopButton");
  ASSERT_TRUE(WaitWindowOpen());
  EXPECT_EQ(WindowText(), GlobalData::GetStringData("ST_NET002"));
  // The message opens without leaving the button phase, unlike the overwrite question, which has a
  // phase of its own.
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_BUTTON_WAIT_PHASE);
  Tap(*Find("PurposeWindow")->findDeep("WindowText"));
  ASSERT_TRUE(RunUntil([&] { return !Window()->IsWindow(); }));
  EXPECT_EQ(Root()->m_nextScene, "TitleScene");
}

// Without a reachable server the version check fails: the player is told the connection
// failed and the title goes back to its buttons.
TEST_F(TitleTest, ShopButtonWithoutAServerReportsTheConnectionFailure) {
  // The clear flag gets the tap past the message of the test before, on to the version check.
  SaveProgress(true, true);
  StartTitle();
  EXPECT_TRUE(TitleNode("Omake")->activeSelf()) << "the bonus image of a cleared game";
  TapTitle("ShopButton");
  // All three must hold in the same frame, and the text tells the failure from other messages. It
  // is read last, only once a window is open.
  ASSERT_TRUE(RunUntil([&] {
    return Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE && Window()->IsWindow() &&
           WindowText() == GlobalData::GetStringData("ST_ERROR003");
  }));
  Frames(30);
  EXPECT_EQ(Root()->m_nextScene, "TitleScene");
}

// Button 5 (bound only in builds that skip the online checks) goes straight to the shop scene.
TEST_F(TitleTest, ButtonFiveEntersTheShopAfterTheFade) {
  // Neither story nor clear flag is set here, yet button 5 leaves for the shop without a message.
  StartTitle();
  Title()->ButtonClick(5);
  EXPECT_EQ(Title()->m_phase, TITLE_SCENE_EXIT_BO_WAIT_PHASE);
  EXPECT_FALSE(Window()->IsWindow());
  ASSERT_TRUE(WaitForRequest("KigaeScene"));
}

TEST_F(TitleTest, TheBonusImageFollowsTheClearFlag) {
  StartTitle();
  EXPECT_FALSE(TitleNode("Omake")->activeSelf());
  GlobalData::SetFlag(FLAG_ID_CLEAR);
  Title()->SetOmakeImg();
  EXPECT_TRUE(TitleNode("Omake")->activeSelf());
  // Resetting the save data drops the clear flag, so the next SetOmakeImg call has to hide the
  // image it showed before.
  GlobalData::ResetSaveData();
  Title()->SetOmakeImg();
  EXPECT_FALSE(TitleNode("Omake")->activeSelf());
}

TEST(TitleDownload, SizeTextAndProgressFigures) {
  struct Size {
    // The figures fit whole units plus one, first in KB, then in MB from 1024 KB on: 1047551 /
    // 1024 is 1022, giving 1023KB; one byte more gives 1024 KB, and 1024 / 1024 + 1 is 2MB.
    int32_t bytes;
    const char* text;
  } sizes[] = {{0, "1KB"}, {1023, "1KB"}, {1024, "2KB"}, {1047551, "1023KB"}, {1047552, "2MB"},
               {5000000, "5MB"}, {1048575, "2MB"}, {2097152, "3MB"}};
  for (const Size& s : sizes) EXPECT_EQ(TitleScene::DownloadSizeText(s.bytes), s.text) << s.bytes;

  struct Progress {
    // Width and percent are cut off, not rounded: 0.9999 of 400 is 399.96 and gives 399, and 99.99
    // gives 99%, so the full bar and 100% appear only at 1.
    float fraction, width;
    const char* text;
  } progress[] = {{0, 0, "0%"}, {0.5f, 200, "50%"}, {0.9999f, 399, "99%"}, {1, 400, "100%"}};
  for (const Progress& p : progress) {
    EXPECT_EQ(TitleScene::DownloadBarWidth(p.fraction), p.width) << p.fraction;
    EXPECT_EQ(TitleScene::DownloadPercentText(p.fraction), p.text) << p.fraction;
  }
}

}  // namespace
