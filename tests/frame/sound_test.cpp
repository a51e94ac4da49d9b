// Music and effects through the root object's channels and tables, and the scene base's
// forwarding, on the real root scene (the silent device keeps the clips' time).
#include "src/frame/sound_list.h"
#include "tests/frame/frame_fixture.h"

namespace {

// Plays music and effects through a scene probe and checks what arrives at the root object's
// channels. Numbers are looked up in the root's clip tables and then in an optional SoundList,
// whose entries continue the numbering. Music has one channel with a current number, while effects
// share four and are refused when all are busy. Other tests cover the mixer volumes, the delayed
// effect and the calls made when the root scene or its objects are absent.
class Sound : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartAtTitle();
    root = Root();
    probe = AddProbe();
  }
  MainSceneClass* root = nullptr;
  Probe* probe = nullptr;
};

TEST_F(Sound, TheRootSceneSortsItsSourcesAndHoldsTheClipsInEffectOrder) {
  ASSERT_NE(root->m_bgm.get(), nullptr);
  EXPECT_EQ(root->m_bgm->output, "BGM");
  EXPECT_EQ(root->m_se.size(), 4u);
  // The position in this list is the effect number, so a clip out of order in the scene file would
  // play the wrong sound.
  const char* effects[] = {"se00_kettei", "se01_cancel", "se02_cursor", "se03_page", "se04_clear",
                           "se05_door_open", "se06_hikidashi_close", "se07_hikidashi_open", "se08_key",
                           "se09_tana_open", "se10_tana_close", "se11_curtain", "se12_ok", "se13_ng"};
  // Has to stop the test on failure, since the loop below indexes all 14 entries.
  ASSERT_EQ(root->m_seData.size(), 14u);
  for (int i = 0; i < 14; ++i) {
    ASSERT_NE(root->m_seData[i], nullptr) << i;
    EXPECT_NE(root->m_seData[i]->name().find(effects[i]), std::string::npos) << root->m_seData[i]->name();
    EXPECT_GT(root->m_seData[i]->length(), 0.0f);
  }
  ASSERT_GE(root->m_bgmData.size(), 1u);
  EXPECT_NE(root->m_bgmData[BGM_TITLE]->name().find("bgm00_title"), std::string::npos);
}

TEST_F(Sound, EffectsTakeTheFirstFreeChannelWithoutStealing) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(probe->GetSeNo(), i);
    // Looping keeps each channel busy, so the next call has to move on to the following one.
    EXPECT_TRUE(probe->SEPlay(GLOBAL_SE_CURTAIN_NO, true));
    EXPECT_TRUE(probe->IsSePlay(i));
  }
  EXPECT_EQ(probe->GetSeNo(), -1);
  engine::AudioClipPtr before = root->m_se[2]->clip;
  EXPECT_FALSE(probe->SEPlay(GLOBAL_SE_KETTEI_NO)) << "all channels busy";
  EXPECT_EQ(root->m_se[2]->clip, before);
  EXPECT_TRUE(probe->IsAllSePlay());
  // Channel 2 is now the only free one, though it is not the first, so GetSeNo has to skip 0 and
  // 1.
  root->SeStop(2);
  EXPECT_EQ(probe->GetSeNo(), 2);
  probe->SEPlay(3, GLOBAL_SE_KEY_NO);
  EXPECT_EQ(root->m_se[3]->clip, root->m_seData[GLOBAL_SE_KEY_NO]) << "a channel number restarts that channel";
  EXPECT_FALSE(root->m_se[3]->loop);
  // Stops channels 0 and 1, which loop, and clears their loop flag. Channel 3 was restarted
  // without looping just above and plays to its end.
  probe->SeAllLoopStop();
  EXPECT_FALSE(probe->IsSePlay(0));
  EXPECT_FALSE(probe->IsSePlay(1));
  EXPECT_TRUE(probe->IsSePlay(3)) << "a channel that does not loop keeps playing";
  EXPECT_FALSE(root->m_se[0]->loop);
  Frames(60);
  EXPECT_FALSE(probe->IsAllSePlay()) << "short effects end";

  // Numbers and channels outside the tables do nothing.
  EXPECT_FALSE(probe->SEPlay(GLOBAL_SE_NON_NO));
  // The table holds effects 0 to 13 and no extension list is set, so 14 is the first number
  // without a clip.
  EXPECT_FALSE(probe->SEPlay(static_cast<GLOBAL_SE_DEFINE>(14)));
  probe->SEPlay(7, GLOBAL_SE_KETTEI_NO);
  probe->SEPlay(-1, root->m_seData[0]);
  EXPECT_FALSE(probe->IsAllSePlay());
  EXPECT_FALSE(probe->IsSePlay(4));
  EXPECT_FALSE(probe->IsSePlay(-1));
  // All channels are free here, so the first effect takes channel 0 and the second, started in the
  // same frame, takes channel 1.
  probe->KetteiSePlay();
  probe->ClearSePlay();
  EXPECT_EQ(root->m_se[0]->clip, root->m_seData[GLOBAL_SE_KETTEI_NO]);
  EXPECT_EQ(root->m_se[1]->clip, root->m_seData[GLOBAL_SE_CLEAR_NO]);
}

TEST_F(Sound, MusicNumbersFadesAndTheSameMusicLeftUndisturbed) {
  probe->BGMFadePlay(BGM_TITLE);
  EXPECT_EQ(root->GetBgmNo(), 0);
  EXPECT_TRUE(probe->IsBGMPlay());
  EXPECT_EQ(root->m_bgm->clip, root->m_bgmData[0]);
  EXPECT_EQ(root->m_bgm->volume, 1.0f);

  // The number is cleared at once while the volume falls over the following frames. That is why a
  // second BGMFadeStop finds nothing to fade.
  probe->BGMFadeStop();
  EXPECT_EQ(root->GetBgmNo(), -1);
  // 15 frames are 0.25 s and leave the volume near one half, so the default fade lasts about 0.5
  // s.
  Frames(15);
  EXPECT_NEAR(root->m_bgm->volume, 0.5f, 0.05f);
  Frames(20);
  EXPECT_EQ(root->m_bgm->volume, 0.0f);
  EXPECT_TRUE(probe->IsBGMPlay()) << "silenced, still playing";
  probe->BGMFadeStop();  // nothing plays by number now: no new fade
  EXPECT_EQ(root->m_bgm->volume, 0.0f);

  probe->BGMFadePlay(BGM_TITLE);
  EXPECT_EQ(root->m_bgm->volume, 1.0f) << "BGMPlay starts at full volume";
  root->BGMPlay(50);
  EXPECT_EQ(root->GetBgmNo(), 50) << "a number without a clip is still recorded";
  EXPECT_EQ(root->m_bgm->clip, root->m_bgmData[0]) << "and the music goes on";
  // 0.3 serves as a marker: had the music been started again, the volume would be back at 1.
  root->m_bgm->fadeVolume(0.3f, 0);
  probe->BGMFadePlay(50);
  EXPECT_EQ(root->m_bgm->volume, 0.3f) << "asking for the current number does nothing";
  // Unlike 50, a negative number is not even recorded.
  root->BGMPlay(-2);
  EXPECT_EQ(root->GetBgmNo(), 50);

  // A clip passed directly has no table number, so the root object records kDirectClipBgmNo in its
  // place.
  probe->BGMPlay(root->m_bgmData[1]);
  EXPECT_EQ(root->GetBgmNo(), MainSceneClass::kDirectClipBgmNo);
  probe->BGMPause(true);
  EXPECT_FALSE(probe->IsBGMPlay());
  probe->BGMPause(false);
  EXPECT_TRUE(probe->IsBGMPlay());
  probe->BGMStop();
  EXPECT_FALSE(probe->IsBGMPlay());
  EXPECT_EQ(root->GetBgmNo(), -1);
}

TEST_F(Sound, NumbersContinueIntoTheExtensionList) {
  // 5 built-in music clips and 3 in the extension; effect clips stand in for music.
  std::vector<engine::AudioClipPtr> se = root->m_seData;
  // Cut to five so that the border is known: number 6 is extension entry 6 - 5 = 1, which is
  // se[6], and 8 is the first number past both lists.
  root->m_bgmData.assign(se.begin(), se.begin() + 5);
  auto* list = root->node().addComponent<SoundList>();
  list->m_bgmData.assign(se.begin() + 5, se.begin() + 8);
  // The built-in effects end at 13, so this single clip becomes number 14.
  list->m_seData = {se[9]};
  root->SetSoundList(list);
  EXPECT_EQ(root->GetBgmClip(4), se[4]);
  EXPECT_EQ(root->GetBgmClip(6), se[6]) << "extension clip 1";
  EXPECT_EQ(root->GetBgmClip(8), nullptr);
  EXPECT_EQ(root->GetBgmClip(-1), nullptr);
  EXPECT_EQ(root->GetSeClip(14), se[9]);
  EXPECT_EQ(root->GetSeClip(15), nullptr);
  root->BGMPlay(6);
  EXPECT_EQ(root->m_bgm->clip, se[6]);
  root->BGMPlay(8);
  EXPECT_EQ(root->m_bgm->clip, se[6]) << "no clip: the channel is not touched";
  EXPECT_EQ(root->GetBgmNo(), 8);
  EXPECT_TRUE(probe->SEPlay(static_cast<GLOBAL_SE_DEFINE>(14)));
}

TEST_F(Sound, LoadSoundListPutsTheListUnderTheRootObject) {
  std::filesystem::path prefab = data.path() / "ExtraSounds.json";
  std::ofstream(prefab) << R"({"node": {"name": "ExtraSounds", "position": [40, 40], "components": [
      {"type": "SoundList", "m_bgmData": ["audio/se05_door_open.ogg"], "m_seData": ["audio/se08_key.ogg"]}]}})";
  engine::AssetIndex index;
  engine::AssetEntry entry;
  entry.key = "ExtraSounds";
  entry.kind = engine::AssetKind::Prefab;
  entry.file = prefab;
  ASSERT_TRUE(index.add(entry).ok());
  // The index is moved in, so it has to be complete by now, and this object has to live until the
  // loads below are done.
  engine::Assets extra(*eng, std::move(index));  // the asset service while it lives
  root->LoadSoundList("ExtraSounds");
  EXPECT_EQ(root->m_soundList.get(), nullptr) << "loads in a later frame";
  ASSERT_TRUE(RunUntil([&] { return root->m_soundList.get() != nullptr; }, 60));
  SoundList* list = root->m_soundList.get();
  EXPECT_EQ(list->node().parent(), &root->node());
  EXPECT_EQ(list->node().position, (engine::Vec2{40, 40})) << "placed by its own position under the root";
  // The first number after the built-in music is its count, which has to map to entry 0 of the
  // loaded list.
  size_t builtIn = root->m_bgmData.size();
  EXPECT_EQ(root->GetBgmClip(int(builtIn)), list->m_bgmData[0]);
  EXPECT_EQ(root->GetSeClip(14), list->m_seData[0]);
  EXPECT_TRUE(probe->SEPlay(static_cast<GLOBAL_SE_DEFINE>(14)));
  root->LoadSoundList("NoSuchList");
  // Gives the failing request the frames it needs to come back before the list is compared.
  Frames(5);
  EXPECT_EQ(root->m_soundList.get(), list) << "a failed load keeps the list";
}

TEST_F(Sound, VolumesAreMixerDecibels) {
  struct Case {
    // The scale is linear in decibels from -80 up to -2 for music and 0 for effects: 0.5 gives -80
    // + 0.5 * 78 = -41 and -80 + 0.5 * 80 = -40.
    float vol, bgm, se;
  } cases[] = {{1, -2, 0}, {0, -80, -80}, {0.5f, -41, -40}};
  for (const Case& c : cases) {
    probe->SetBGMVolume(c.vol);
    probe->SetSEVolume(c.vol);
    EXPECT_FLOAT_EQ(MixerValue("BGMVolume"), c.bgm) << c.vol;
    EXPECT_FLOAT_EQ(MixerValue("SEVolume"), c.se) << c.vol;
  }
}

TEST_F(Sound, TheDelayedEffectPlaysOnceTheTimeGoesBelowZero) {
  probe->m_scriptSeNo = GLOBAL_SE_PAGE_NO;
  // Two steps of 0.02 bring the timer to exactly 0, which does not play yet; the third takes it
  // below and plays the effect.
  probe->m_scriptSeTimer = 0.04f;
  probe->ParentUpdate(0.02f);
  probe->ParentUpdate(0.02f);
  EXPECT_FALSE(probe->IsAllSePlay()) << "exactly 0 left is not yet";
  EXPECT_EQ(probe->m_scriptSeNo, GLOBAL_SE_PAGE_NO);
  probe->ParentUpdate(0.02f);
  EXPECT_EQ(root->m_se[0]->clip, root->m_seData[GLOBAL_SE_PAGE_NO]);
  EXPECT_TRUE(probe->IsSePlay(0));
  // Clearing the number is what keeps later updates from playing the effect again.
  EXPECT_EQ(probe->m_scriptSeNo, -1);
}

// A screen started on its own (the boot scene as the only scene): no root object, overlay or
// window, so the forwarding answers its neutral values and the boot still reaches its end.
TEST_F(FrameTest, AScreenWithoutTheRootSceneRunsWithNeutralResults) {
  Start(540, 960, "BootScene");
  ASSERT_TRUE(RunUntil([&] { return BootCtl() && BootCtl()->m_phase == 4; }));
  BootScene* boot = BootCtl();
  EXPECT_EQ(boot->m_main_scene.get(), nullptr);
  EXPECT_EQ(boot->m_bo.get(), nullptr);
  EXPECT_EQ(boot->m_purposeWindow.get(), nullptr);
  EXPECT_FALSE(boot->IsBGMPlay());
  EXPECT_FALSE(boot->SEPlay(GLOBAL_SE_KETTEI_NO));
  EXPECT_FALSE(boot->IsSePlay(0));
  EXPECT_FALSE(boot->IsAllSePlay());
  EXPECT_EQ(boot->GetSeNo(), -1);
  EXPECT_EQ(boot->GetTevAcount(), nullptr);
  EXPECT_TRUE(boot->IsBWOIEnd());
  EXPECT_FALSE(boot->IsWindow());
  // Without a window the answer is 1, the second button, and not the -1 of a window still open.
  // Code waiting for an answer therefore does not hang.
  EXPECT_EQ(boot->GetWindowSelectButton(), 1);
  // These calls have nothing to act on and need only return; the fade still has to read as ended
  // afterwards.
  boot->StartWindow("x", 2, {"a", "b"});
  boot->BlackOut(1);
  boot->NextScene(TITLE_SCENE_ID);
  boot->BGMFadePlay(BGM_TITLE);
  EXPECT_TRUE(boot->IsBWOIEnd());
  EXPECT_TRUE(Logged("MainSceneCamera"));
}

// A root scene missing its indicator, labels and sources: the operations are no-ops and the
// missing object is named once.
TEST_F(FrameTest, ARootSceneWithoutItsObjectsLogsOnceAndDoesNothing) {
  // Only the camera node and its three components exist, so each lookup of an indicator, label or
  // sound source finds nothing.
  nlohmann::json doc = nlohmann::json::parse(R"({"nodes": [{"name": "MainSceneCamera",
      "components": [{"type": "Camera"}, {"type": "CameraAwake"}, {"type": "MainSceneClass"}]}]})");
  Start(540, 960, "BareRoot", &doc);
  Frames(3);
  MainSceneClass* root = Root();
  ASSERT_NE(root, nullptr);
  // The missing objects do not keep the root from asking for its first scene.
  EXPECT_EQ(root->m_scene, "BootScene");
  root->SetLoadingVisible(true);
  root->SetDebugText("x");
  root->SetNetAnim(true, true);
  root->BGMPlay(0);
  root->BGMFadeStop(1);
  root->SetBGMVolume(1);
  EXPECT_FALSE(root->SEPlay(GLOBAL_SE_KETTEI_NO));
  EXPECT_FALSE(root->IsBGMPlay());
  EXPECT_EQ(root->GetSeNo(), -1);
  int mentions = 0;
  // The comparison adds 1 for each line that names the object, however often it occurs within that
  // line.
  for (const auto& line : warnings.lines()) mentions += line.find("LoadingAnim") != std::string::npos;
  EXPECT_EQ(mentions, 1);
}

}  // namespace
