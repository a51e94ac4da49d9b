// The boot flow against real files in the data folder, scene switching by the root object,
// and the scene base's load check, file jobs and settings.
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "src/frame/frame_state.h"
#include "src/frame/purpose_window.h"
#include "src/state/global_data.h"
#include "tests/frame/frame_fixture.h"

namespace {

// Runs the boot flow against save files written into the test's data folder and checks the phases
// it passes, the settings it applies and the file it leaves behind. A test writes its files first,
// then calls Start, then steps frames until the boot scene reaches a phase or the root object
// holds TitleScene as its next scene. The rewritten save.bin may only be read after WaitForSave.
// Further tests drive the load check, the frame-rate setting and scene switching directly, and the
// last one runs the built program as a separate process.
class Boot : public FrameTest {
 protected:
  // Runs from the start until the boot asks for the title, recording every phase it passes.
  // The boot does not wait for its rewrite of "save.bin"; the test does.
  void WaitForSave() {
    // The job belongs to the boot scene, so this has to be called while the title is only
    // requested. After the switch has unloaded the scene, BootCtl() gives null and the next check
    // fails.
    TevFile* job = BootCtl() ? BootCtl()->m_file.get() : nullptr;
    ASSERT_NE(job, nullptr);
    // Sleeps instead of running frames: a frame could carry out the switch and unload the scene
    // that holds the job. The limit is 5000 waits of 1 ms, so at least five seconds.
    for (int i = 0; i < 5000 && !job->IsEnd(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(job->IsEnd());
  }

  // The phase is sampled each time the condition is evaluated and stored only when it differs from
  // the last one, so 0, 1, 1, 1, 3, 4 becomes {0, 1, 3, 4}. A phase entered and left between two
  // samples does not appear.
  std::vector<int> BootToTitle() {
    std::vector<int> phases;
    auto note = [&] {
      // There is no controller until the boot scene is loaded, so those samples are skipped. The
      // empty() test has to come before back(), which is undefined on an empty vector.
      if (BootScene* boot = BootCtl(); boot && (phases.empty() || phases.back() != boot->m_phase))
        phases.push_back(boot->m_phase);
    };
    RunUntil([&] {
      note();
      return Root()->m_nextScene == "TitleScene";
    });
    note();
    return phases;
  }

  std::vector<uint8_t> SaveWith(bool bgm, bool se, int fps, int lang) {
    SaveData record;
    record.bgm = bgm;
    record.se = se;
    record.fps = fps;
    record.langChange = lang;
    // Gives the record a recognisable value, so a test can tell from GlobalData that this very
    // file was read.
    record.bgNo = 7;
    return SaveData::SaveDataToByte(record);
  }
};

TEST_F(Boot, FirstStartWithoutFilesGoesStraightToTheTitleWithDefaults) {
  Start();
  EXPECT_EQ(Root()->m_scene, "");
  Frame();
  EXPECT_EQ(Root()->m_scene, "BootScene") << "the root object asks for the boot scene at its start";
  std::vector<int> phases = BootToTitle();
  // Phase 2 is the one that waits on the message window; it is missing here because absent files
  // are not an error.
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 3, 4}));
  auto* window = Find("PurposeWindow")->getComponent<PurposeWindow>();
  EXPECT_FALSE(window->IsWindow());
  EXPECT_EQ(window->GetWindowSelectButton(), -1) << "no window was ever opened";
  EXPECT_EQ(MixerValue("BGMVolume"), -2.0f);
  EXPECT_EQ(MixerValue("SEVolume"), 0.0f);
  EXPECT_EQ(backend->vsyncCount(), 2) << "frame-rate setting 1 presents every second refresh";
  EXPECT_EQ(GlobalData::GetFps(), 1);
  EXPECT_FALSE(std::filesystem::exists(data.path() / "save.bin")) << "nothing to rewrite";
  EXPECT_TRUE(Find("LoadingAnim")->activeInHierarchy()) << "the title hides the indicator itself";
  EXPECT_FALSE(Find("MainSceneCamera/DebugText")->activeSelf()) << "SetRelease hides the debug label";
  EXPECT_EQ(Find("InitText")->getComponent<engine::Label>()->text, GlobalData::GetStringData("ST_TITLE003"));
  EXPECT_NE(GlobalData::GetStringData("ST_TITLE003"), "");

  // Asking and switching are separate steps: the boot only sets m_nextScene, and m_scene follows
  // in the next frame.
  Frame();
  EXPECT_EQ(Root()->m_scene, "TitleScene");
  Frames(5);
  EXPECT_EQ(eng->scenes().find("BootScene"), nullptr) << "the boot scene is unloaded on the switch";
}

TEST_F(Boot, AShortSaveShowsTheMessageAndIsRewrittenAfterTheTap) {
  // 40 bytes against the 77 of a whole record, so the load check rejects the file.
  WriteFile("save.bin", std::vector<uint8_t>(40, 0xAB));
  Start();
  ASSERT_TRUE(RunUntil([&] { return BootCtl() && BootCtl()->m_phase == 2; }));
  EXPECT_FALSE(Find("LoadingAnim")) << "hidden before the message";
  auto* window = Find("PurposeWindow")->getComponent<PurposeWindow>();
  EXPECT_TRUE(window->IsWindow());
  EXPECT_EQ(window->m_text->text, GlobalData::GetStringData("ST_BOOT001"));
  EXPECT_NE(window->m_text->text, "");
  EXPECT_FALSE(window->m_button2->activeSelf()) << "a message without buttons";
  // The window ignores touches while its opening animation runs, so the tap below has to wait for
  // this status.
  ASSERT_TRUE(RunUntil([&] { return window->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
  Frames(20);
  EXPECT_EQ(BootCtl()->m_phase, 2) << "the boot waits for the player";
  EXPECT_EQ(ReadFile("save.bin").size(), 40u) << "not rewritten before the tap";

  Tap(*Find("WindowText"));
  EXPECT_EQ(window->GetWindowSelectButton(), -1) << "closing";
  ASSERT_TRUE(RunUntil([&] { return Root()->m_nextScene == "TitleScene"; }));
  // Without this the file could be read before the rewrite has finished.
  WaitForSave();
  std::vector<uint8_t> written = ReadFile("save.bin");
  ASSERT_EQ(written.size(), 77u);
  EXPECT_EQ(written, SaveData::SaveDataToByte(SaveData{})) << "the default record replaces it";
}

// The two files are judged separately: save.bin is whole and its values stay in use, while the 100
// bytes of the dress-up file are refused and lead to the message.
TEST_F(Boot, ARejectedDressUpSaveKeepsTheReadProgressAndLeavesItsFile) {
  WriteFile("save.bin", SaveWith(false, true, 2, -1));
  WriteFile("kigaeSave.bin", std::vector<uint8_t>(100, 1));
  Start();
  ASSERT_TRUE(RunUntil([&] { return BootCtl() && BootCtl()->m_phase == 2; }));
  EXPECT_EQ(GlobalData::GetBgNo(), 7) << "the read save.bin is already in memory";
  auto* window = Find("PurposeWindow")->getComponent<PurposeWindow>();
  ASSERT_TRUE(RunUntil([&] { return window->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
  Tap(*Find("WindowText"));
  ASSERT_TRUE(RunUntil([&] { return Root()->m_nextScene == "TitleScene"; }));
  WaitForSave();
  EXPECT_EQ(ReadFile("save.bin"), SaveWith(false, true, 2, -1)) << "the loaded record is written back";
  EXPECT_EQ(ReadFile("kigaeSave.bin").size(), 100u) << "only save.bin is rewritten";
  EXPECT_EQ(MixerValue("BGMVolume"), -80.0f);
}

// The expected figures follow from the record: music on gives -2 dB, effects off gives -80 dB, and
// frame-rate setting 3 gives a count of 3 + 1 = 4.
TEST_F(Boot, SavedSettingsAndLanguageAreAppliedOnTheSuccessPath) {
  WriteFile("save.bin", SaveWith(true, false, 3, TEV_LANGUAGE_JA));
  WriteFile("kigaeSave.bin", KigaeSaveData::SaveDataToByte(KigaeSaveData{}));
  Start();
  EXPECT_EQ(BootToTitle(), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(MixerValue("BGMVolume"), -2.0f);
  EXPECT_EQ(MixerValue("SEVolume"), -80.0f);
  EXPECT_EQ(backend->vsyncCount(), 4);
  EXPECT_EQ(GlobalData::GetStringData("ST_YES"), "はい");
}

// CheckLoadData answers 0 while the files are being read, 1 when each file is absent or whole, and
// -1 when one has the wrong length.
TEST_F(Boot, CheckLoadDataResults) {
  struct Case {
    const char* name;
    // A size of 0 writes an empty file, which is rejected; that differs from no value, where no
    // file exists and the check passes.
    std::optional<size_t> save, kigae;  // bytes of each file, none for absent
    int expected;
  } cases[] = {
      {"both absent", {}, {}, 1},
      {"both whole", 77, KigaeSaveData::SaveDataByteSize(), 1},
      {"short save", 76, {}, -1},
      {"short dress-up save", 77, 10, -1},
      {"empty save", 0, {}, -1},
  };
  StartAtTitle();
  Probe* scene = AddProbe();
  for (const Case& c : cases) {
    // Both files go before each case, so that nothing from the previous row is read again.
    std::filesystem::remove(data.path() / "save.bin");
    std::filesystem::remove(data.path() / "kigaeSave.bin");
    if (c.save) WriteFile("save.bin", std::vector<uint8_t>(*c.save, 0));
    if (c.kigae) WriteFile("kigaeSave.bin", std::vector<uint8_t>(*c.kigae, 0));
    scene->StartLoadData();
    // 0 is both the start value and the answer for "still reading". If 600 frames pass without an
    // outcome it stays 0, which matches no row and fails the case by name.
    int result = 0;
    for (int i = 0; i < 600 && result == 0; ++i) {
      result = scene->CheckLoadData();
      if (result == 0) Frame();
    }
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

TEST_F(Boot, SetFpsClampsAndSetsTheVerticalSyncCount) {
  // The setting is held to 0..3 and the count is the stored value plus one: 7 is stored as 3 and
  // gives 4, -1 is stored as 0 and gives 1.
  struct Case {
    int fps, stored, vsync;
  } cases[] = {{7, 3, 4}, {-1, 0, 1}, {0, 0, 1}, {2, 2, 3}, {3, 3, 4}};
  Start();
  ASSERT_TRUE(RunUntil([&] { return BootCtl() != nullptr; }));
  for (const Case& c : cases) {
    BootCtl()->SetFps(c.fps);
    EXPECT_EQ(GlobalData::GetFps(), c.stored) << c.fps;
    EXPECT_EQ(backend->vsyncCount(), c.vsync) << c.fps;
  }
}

TEST_F(Boot, SceneSwitchesShowTheIndicatorAndRequestingTheLoadedSceneDoesNothing) {
  StartAtTitle();
  MainSceneClass* root = Root();
  EXPECT_EQ(root->m_scene, "TitleScene");
  Probe* probe = AddProbe();
  root->SetLoadingVisible(false);
  probe->NextScene(TITLE_SCENE_ID);
  Frames(3);
  EXPECT_FALSE(Find("LoadingAnim")) << "no switch, so the indicator stays hidden";
  // Find gives null for the hidden LoadingAnim above, so these nodes are fetched from the root
  // node once and the pointers are kept while their visibility changes.
  engine::Node* net = root->node().findDeep("NetAnim");
  engine::Node* netBg = root->node().findDeep("NetBG");
  root->SetNetAnim(true, true);
  EXPECT_TRUE(net->activeSelf());
  EXPECT_TRUE(netBg->activeSelf());
  probe->SetNetAnim(true);
  EXPECT_TRUE(net->activeSelf());
  EXPECT_FALSE(netBg->activeSelf()) << "the scene base never shows the backdrop";
  probe->SetNetAnim(false);
  EXPECT_FALSE(net->activeSelf());
  // The id has no name in the table, so the root object switches to an empty scene name, which the
  // state dump below reports as well.
  probe->NextScene(static_cast<SCENE_NO>(-1));
  Frames(3);
  EXPECT_EQ(root->m_scene, "");
  EXPECT_EQ(eng->scenes().find("BootScene"), nullptr) << "an id outside the table unloads and loads nothing";
  EXPECT_TRUE(Find("LoadingAnim"));
  nlohmann::json state = frame::StateJson(eng.get());
  EXPECT_EQ(state["scene"], "");
  EXPECT_TRUE(state.contains("save"));
}

// A screen that asks for the next scene before its own has finished loading: the scene being
// left is unloaded once it exists, so only one screen scene remains.
TEST_F(Boot, SwitchingAwayFromASceneStillLoadingUnloadsItOnceLoaded) {
  StartAtTitle();
  MainSceneClass* root = Root();
  // Slow storage: the workers are busy until released, so the scene file is read late.
  std::atomic<bool> release{false};
  for (int i = 0; i < 4; ++i)
    eng->work().post([&] { while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, [] {});
  root->NextScene("BootScene");
  // An ordinary Frame waits for background work, which cannot finish while the jobs above hold the
  // workers.
  FramesWithoutWaiting(1);
  ASSERT_EQ(root->m_scene, "BootScene");
  root->NextScene("TitleScene");
  FramesWithoutWaiting(3);
  EXPECT_EQ(eng->scenes().find("BootScene"), nullptr) << "not loaded yet";
  // The jobs hold a reference to this local variable and spin until it is true, so it has to be
  // set before the test ends.
  release = true;
  eng->work().drain();
  // Gives the late BootScene load time to arrive and then be unloaded.
  Frames(6);
  EXPECT_EQ(root->m_scene, "TitleScene");
  EXPECT_EQ(eng->scenes().find("BootScene"), nullptr);
  EXPECT_EQ(eng->scenes().scenes().size(), 1u) << "only the root scene (the title does not exist yet)";
  EXPECT_FALSE(Logged("scene unload")) << "no unload of a failed or pending load is asked for";
}

TEST_F(Boot, SceneNames) {
  const char* names[] = {"BootScene", "TitleScene", "GameMainScene", "RankingScene", "CreditScene", "HelpScene", "KigaeScene"};
  // The names are matched by position, so this also fixes the order of the SCENE_NO values; 7 is
  // the first one past the table.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ParentScene::GetSceneString(static_cast<SCENE_NO>(i)), names[i]);
  EXPECT_EQ(ParentScene::GetSceneString(static_cast<SCENE_NO>(7)), "");
  // Screens bind the scene base's sound shorthands in their scene files.
  const engine::ComponentType* boot = engine::TypeRegistry::instance().find("BootScene");
  ASSERT_NE(boot, nullptr);
  // Scene files name methods as text, so the compiler cannot notice a missing registration.
  // KetteiSePlay comes from ParentScene and has to be found through the derived type too.
  EXPECT_NE(boot->findMethod("KetteiSePlay"), nullptr);
  EXPECT_NE(boot->findMethod("SetFps"), nullptr);
}

// The program as a player starts it: the harness dump gives the root object's scene names.
TEST_F(Boot, TheProgramBootsToTheTitleRequestUnderTheHarness) {
  // Too short on purpose: the script below waits for the message window, which a missing or whole
  // save would not open.
  WriteFile("save.bin", std::vector<uint8_t>(5, 0));
  std::filesystem::path script = data.path() / "boot.txt";
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before the program reads it.
  std::ofstream(script) << "until active WindowText within 300\n"
                           "frames 30\n"
                           "expect state /scene = \"BootScene\"\n"
                           "tap WindowText\n"
                           "until state /nextScene = \"TitleScene\" within 300\n"
                           "dump " << (data.path() / "dump.json").string() << "\n";
  // WARDROBE_BIN_DIR has to be set in the environment, because a std::string cannot be built from
  // a null pointer.
  std::string cmd = std::string(std::getenv("WARDROBE_BIN_DIR")) + "/wardrobe --headless --data-dir " +
                    (data.path() / "run").string() + " --script " + script.string() + " 2>/dev/null";
  std::filesystem::create_directories(data.path() / "run");
  std::filesystem::copy_file(data.path() / "save.bin", data.path() / "run" / "save.bin");
  int raw = std::system(cmd.c_str());
  // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only after a
  // normal exit, so that is checked first.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  std::ifstream in(data.path() / "dump.json");
  // With exceptions turned off, a missing or broken dump gives a discarded value, which the next
  // line reports as a test failure.
  nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["state"]["nextScene"], "TitleScene");
  // The five bytes copied in have been replaced by a whole record.
  EXPECT_EQ(std::filesystem::file_size(data.path() / "run" / "save.bin"), 77u);
}

}  // namespace
