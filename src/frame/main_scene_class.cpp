/*
 * Switches screens and plays sound for the whole program. Callers record a scene name, and the
 * next update unloads the old scene and starts loading the new one. Sound numbers pass through
 * lookup to a clip, which then plays on the music source or on an effect channel that start
 * collected from this object's components. Start therefore has to run before sound is asked for;
 * until then there are no channels and nothing is heard.
 */
#include "src/frame/main_scene_class.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/frame/camera_awake.h"
#include "src/frame/screen.h"

namespace {

// Number lookup: the built-in table, then the extension's table, else no clip.
engine::AudioClipPtr lookup(const std::vector<engine::AudioClipPtr>& builtIn,
                            const std::vector<engine::AudioClipPtr>* extension, int no) {
  if (no < 0) return nullptr;
  auto n = static_cast<size_t>(no);
  if (n < builtIn.size()) return builtIn[n];
  // Numbers past the built-in table continue in the extension: with 20 built-in clips, 22 becomes
  // extension index 2, so growing the built-in table renumbers the extension.
  n -= builtIn.size();
  if (extension && n < extension->size()) return (*extension)[n];
  return nullptr;
}

}  // namespace

void MainSceneClass::MissingOnce(const std::string& what) const {
  engine::log::warnOnce("MainSceneCamera: no " + what + " in the root scene");
}

void MainSceneClass::start() {
  m_screenSize = frame::ScreenPixels(&engine());
  CameraAwake::SetScreenSize(SCREEN_WIDTH, SCREEN_HEIGHT);

  // Channels: the first source routed to "BGM" plays music; every source on another group is
  // an effect channel, in component order.
  m_bgm.reset();
  m_se.clear();
  for (const auto& c : node().components()) {
    auto* source = dynamic_cast<engine::AudioSource*>(c.get());
    if (!source) continue;
    if (source->output == "BGM") {
      // A further source on "BGM" is ignored; it must not slip into m_se, where GetSeNo could hand
      // it out for effects.
      if (!m_bgm) m_bgm = source->ref<engine::AudioSource>();
    } else {
      m_se.push_back(source->ref<engine::AudioSource>());
    }
  }
  if (!m_bgm) MissingOnce("audio source routed to \"BGM\"");
  if (m_se.empty()) MissingOnce("effect audio sources");
  if (!m_mixer) MissingOnce("AudioMixer (m_mixer)");

  // Found including inactive nodes of this object first: the indicator may start hidden.
  engine::Node* loading = node().findDeep("LoadingAnim");
  if (!loading) loading = engine().scenes().findNode("LoadingAnim");
  if (loading) m_loadingAnim = loading->ref();
  else MissingOnce("\"LoadingAnim\"");
  engine::Node* debug = node().findDeep("DebugText");
  if (!debug) debug = engine().scenes().findNode("DebugText");
  if (auto* label = debug ? debug->getComponent<engine::Label>() : nullptr)
    m_debugText = label->ref<engine::Label>();

  // m_scene is still empty, so the first update loads this without unloading anything.
  m_nextScene = "BootScene";
}

void MainSceneClass::update(float dt) {
  engine::Vec2 screen = frame::ScreenPixels(&engine());
  if (!(screen == m_screenSize)) m_screenSize = screen;
  // m_scene names the scene last switched to, loaded or not. Asking for the current one does
  // nothing, and of several requests between two updates the last wins.
  if (m_scene == m_nextScene) return;
  // Nothing in this class hides the indicator again; that is left to the screen.
  SetLoadingVisible(true);
  // The switch does not wait; the scene manager reports a failed load or unload itself.
  engine::SceneManager& scenes = engine().scenes();
  if (!m_scene.empty()) {
    if (m_sceneLoad && !m_sceneLoad->done) {
      // Still loading: an unload now would find nothing and the scene would then stay for
      // good beside the next one, so it is unloaded as soon as it exists.
      engine::SceneManager* manager = &scenes;
      // Copied, because m_scene already names the next scene when the callback runs.
      std::string old = m_scene;
      m_sceneLoad->onDone = [manager, old](engine::AsyncOperation& op) {
        if (!op.failed) manager->unloadAsync(old);
      };
    } else if (!m_sceneLoad || !m_sceneLoad->failed) {
      // Skipped after a failed load, which left no scene to remove.
      scenes.unloadAsync(m_scene);
    }
  }
  m_scene = m_nextScene;
  m_sceneLoad = m_scene.empty() ? nullptr : scenes.loadAsync(m_scene);
}

void MainSceneClass::SetLoadingVisible(bool visible) {
  if (engine::Node* n = m_loadingAnim.get()) n->setActive(visible);
}

void MainSceneClass::SetNetAnim(bool value, bool bg) {
  if (engine::Node* n = m_netAnim.get()) n->setActive(value);
  if (engine::Node* n = m_netBG.get()) n->setActive(bg);
}

void MainSceneClass::SetDebugText(const std::string& text) {
  if (engine::Label* label = m_debugText.get()) label->SetText(text);
}

void MainSceneClass::SetDebugTextActive(bool active) {
  if (engine::Label* label = m_debugText.get()) label->node().setActive(active);
}

void MainSceneClass::LoadSoundList(const std::string& name) {
  auto* assets = engine().service<engine::Assets>();
  if (!assets) {
    engine::log::error("LoadSoundList \"", name, "\": no asset service");
    return;
  }
  // The load may finish after this object is gone; the Ref then yields null and the callback
  // stops.
  engine::Ref<MainSceneClass> self = ref<MainSceneClass>();
  m_soundListLoad = assets->instantiate(name, &node());
  m_soundListLoad->onDone = [self, name](engine::AssetLoad& load) {
    MainSceneClass* root = self.get();
    engine::Node* instance = load.instance.get();
    if (!root || load.failed || !instance) return;
    if (auto* list = instance->getComponentInChildren<SoundList>(true)) root->SetSoundList(list);
    else engine::log::error("sound list \"", name, "\" has no SoundList");
  };
}

void MainSceneClass::SetSoundList(SoundList* list) {
  // Null removes the extension, and numbers beyond the built-in tables then have no clip.
  m_soundList = list ? list->ref<SoundList>() : engine::Ref<SoundList>();
}

engine::AudioClipPtr MainSceneClass::GetBgmClip(int no) const {
  const SoundList* ext = m_soundList.get();
  return lookup(m_bgmData, ext ? &ext->m_bgmData : nullptr, no);
}

engine::AudioClipPtr MainSceneClass::GetSeClip(int no) const {
  const SoundList* ext = m_soundList.get();
  return lookup(m_seData, ext ? &ext->m_seData : nullptr, no);
}

// ---------------------------------------------------------------------------------------------
// Music

void MainSceneClass::BGMPlay(int no) {
  if (no < 0) return;
  if (engine::AudioClipPtr clip = GetBgmClip(no)) BGMPlay(clip);
  // Set after the clip overload, which has just stored kDirectClipBgmNo.
  m_bgmNo = no;
}

void MainSceneClass::BGMPlay(const engine::AudioClipPtr& clip) {
  engine::AudioSource* bgm = m_bgm.get();
  if (!bgm) return;
  bgm->clip = clip;
  // BGMFadeStop may have left the volume at 0, so it is put back to 1 at once before playing.
  bgm->fadeVolume(1, 0);
  bgm->Play();
  m_bgmNo = kDirectClipBgmNo;
}

void MainSceneClass::BGMFadePlay(int no, float t) {
  BGMPlay(no);
  if (engine::AudioSource* bgm = m_bgm.get()) bgm->fadeVolume(1, t);
}

void MainSceneClass::BGMFadePlay(const engine::AudioClipPtr& clip, float t) {
  BGMPlay(clip);
  if (engine::AudioSource* bgm = m_bgm.get()) bgm->fadeVolume(1, t);
}

void MainSceneClass::BGMStop() {
  if (engine::AudioSource* bgm = m_bgm.get()) bgm->Stop();
  m_bgmNo = -1;
}

void MainSceneClass::BGMFadeStop(float t) {
  // -1 means stopped or already fading out, and then no further fade is started. The number is
  // cleared at once, so asking for the same music during the fade starts it anew.
  if (m_bgmNo >= 0)
    if (engine::AudioSource* bgm = m_bgm.get()) bgm->fadeVolume(0, t);
  m_bgmNo = -1;
}

void MainSceneClass::BGMPause(bool pause) {
  engine::AudioSource* bgm = m_bgm.get();
  if (!bgm) return;
  if (pause) bgm->Pause();
  else bgm->UnPause();
}

bool MainSceneClass::IsBGMPlay() const {
  const engine::AudioSource* bgm = m_bgm.get();
  return bgm && bgm->isPlaying();
}

// ---------------------------------------------------------------------------------------------
// Effects

engine::AudioSource* MainSceneClass::Channel(int no) const {
  // The result is null for a bad number and also for a source that no longer exists, so callers
  // test one pointer.
  if (no < 0 || static_cast<size_t>(no) >= m_se.size()) return nullptr;
  return m_se[static_cast<size_t>(no)].get();
}

// Replaces whatever this channel is playing, unlike the overloads that look for a free channel.
void MainSceneClass::SEPlay(int no, const engine::AudioClipPtr& clip, bool loop) {
  engine::AudioSource* channel = Channel(no);
  if (!channel) return;
  channel->loop = loop;
  channel->clip = clip;
  channel->Play();
}

void MainSceneClass::SEPlay(int no, int seNo, bool loop) {
  if (engine::AudioClipPtr clip = GetSeClip(seNo)) SEPlay(no, clip, loop);
}

bool MainSceneClass::SEPlay(const engine::AudioClipPtr& clip, bool loop) {
  int no = GetSeNo();
  if (no < 0) return false;
  SEPlay(no, clip, loop);
  return true;
}

// An int and a bool select this overload, two ints the channel one: SEPlay(3, true) loops effect
// 3, while SEPlay(3, 1) plays effect 1 on channel 3.
bool MainSceneClass::SEPlay(int seNo, bool loop) {
  engine::AudioClipPtr clip = GetSeClip(seNo);
  return clip && SEPlay(clip, loop);
}

// Scans from channel 0, so the lowest free index wins; -1 means that no channel is free or there
// is none.
int MainSceneClass::GetSeNo() const {
  for (size_t i = 0; i < m_se.size(); ++i) {
    const engine::AudioSource* channel = m_se[i].get();
    if (channel && !channel->isPlaying()) return static_cast<int>(i);
  }
  return -1;
}

void MainSceneClass::SeStop(int no) {
  if (engine::AudioSource* channel = Channel(no)) channel->Stop();
}

void MainSceneClass::SeAllLoopStop() {
  for (const auto& ref : m_se) {
    engine::AudioSource* channel = ref.get();
    // One-shot effects are left to play out.
    if (channel && channel->isPlaying() && channel->loop) {
      channel->loop = false;
      channel->Stop();
    }
  }
}

bool MainSceneClass::IsSePlay(int no) const {
  engine::AudioSource* channel = Channel(no);
  return channel && channel->isPlaying();
}

// True as soon as one channel plays, not when all of them do.
bool MainSceneClass::IsAllSePlay() const {
  for (const auto& ref : m_se)
    if (const engine::AudioSource* channel = ref.get(); channel && channel->isPlaying()) return true;
  return false;
}

void MainSceneClass::SetBGMVolume(float vol) {
  // Volume 1 gives -2 dB, 0.5 gives -41 and 0 gives -80.
  if (engine::AudioMixer* mixer = m_mixer.get()) mixer->SetFloat("BGMVolume", BGMVolumeDecibels(vol));
}

void MainSceneClass::SetSEVolume(float vol) {
  // Volume 1 gives 0 dB, 0.5 gives -40 and 0 gives -80.
  if (engine::AudioMixer* mixer = m_mixer.get()) mixer->SetFloat("SEVolume", SEVolumeDecibels(vol));
}

// m_bgm, m_se, m_loadingAnim and m_debugText are not registered, as start finds them itself.
WARDROBE_COMPONENT(MainSceneClass, "MainSceneClass") {
  t.field("SCREEN_WIDTH", &MainSceneClass::SCREEN_WIDTH);
  t.field("SCREEN_HEIGHT", &MainSceneClass::SCREEN_HEIGHT);
  t.field("m_mixer", &MainSceneClass::m_mixer);
  t.field("m_bgmData", &MainSceneClass::m_bgmData);
  t.field("m_seData", &MainSceneClass::m_seData);
  t.field("m_netAnim", &MainSceneClass::m_netAnim);
  t.field("m_netBG", &MainSceneClass::m_netBG);
  t.field("m_acount", &MainSceneClass::m_acount);
  t.method("SetLoadingVisible", &MainSceneClass::SetLoadingVisible);
  t.method("SetDebugText", &MainSceneClass::SetDebugText);
  t.method("SetDebugTextActive", &MainSceneClass::SetDebugTextActive);
  t.method("SetRelease", &MainSceneClass::SetRelease);
  t.method("LoadSoundList", &MainSceneClass::LoadSoundList);
  t.method("BGMStop", &MainSceneClass::BGMStop);
}
