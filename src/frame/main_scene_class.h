// MainSceneClass: the root object on "MainSceneCamera". It lives for the whole run, switches
// the screen scenes (one at a time, loaded beside the root scene), owns the music and effect
// channels and the shared indicators. Main thread only.
//
// Sound numbers index the built-in tables m_bgmData / m_seData and continue into the optional
// extension list (SoundList); negative or out-of-range numbers have no clip and play nothing.
// Effects without a channel number take the first channel that is not playing; busy channels
// are never stolen.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_manager.h"
#include "engine/text/label.h"
#include "src/frame/sound_list.h"

class MainSceneClass : public engine::Component {
 public:
  static constexpr int kDirectClipBgmNo = 9999;  // m_bgmNo of a clip started directly

  // Set in the scene.
  float SCREEN_WIDTH = 540;
  float SCREEN_HEIGHT = 960;
  std::string m_scene;
  std::string m_nextScene;
  engine::Ref<engine::Node> m_loadingAnim;
  engine::Ref<engine::AudioSource> m_bgm;
  std::vector<engine::Ref<engine::AudioSource>> m_se;
  engine::Ref<engine::AudioMixer> m_mixer;
  std::vector<engine::AudioClipPtr> m_bgmData;
  std::vector<engine::AudioClipPtr> m_seData;
  engine::Ref<engine::Node> m_netAnim;
  engine::Ref<engine::Node> m_netBG;
  // The account component; typed once the account exists.
  engine::Ref<engine::Component> m_acount;
  int m_bgmNo = -1;
  engine::Ref<engine::Label> m_debugText;
  engine::Vec2 m_screenSize;
  engine::Ref<SoundList> m_soundList;

  // Scenes and indicators.
  // Records the scene to switch to; the switch happens in the next update.
  void NextScene(const std::string& next) { m_nextScene = next; }
  void SetLoadingVisible(bool visible);
  void SetNetAnim(bool value, bool bg);
  void SetDebugText(const std::string& text);
  void SetDebugTextActive(bool active);
  void SetRelease() { SetDebugTextActive(false); }
  // Instantiates the asset `name` under this object; its SoundList becomes the extension.
  void LoadSoundList(const std::string& name);
  void SetSoundList(SoundList* list);
  engine::Component* GetTevAcount() const { return m_acount.get(); }
  int GetBgmNo() const { return m_bgmNo; }

  // Music.
  void BGMPlay(int no);
  void BGMPlay(const engine::AudioClipPtr& clip);
  void BGMFadePlay(int no, float t);
  void BGMFadePlay(const engine::AudioClipPtr& clip, float t);
  void BGMStop();
  void BGMFadeStop(float t);
  void BGMPause(bool pause);
  bool IsBGMPlay() const;

  // Effects.
  void SEPlay(int no, const engine::AudioClipPtr& clip, bool loop = false);
  void SEPlay(int no, int seNo, bool loop = false);
  bool SEPlay(const engine::AudioClipPtr& clip, bool loop = false);
  bool SEPlay(int seNo, bool loop = false);
  int GetSeNo() const;
  void SeStop(int no);
  void SeAllLoopStop();
  bool IsSePlay(int no) const;
  bool IsAllSePlay() const;

  // Volumes (0..1) as the mixer's "BGMVolume" and "SEVolume" in decibels.
  void SetBGMVolume(float vol);
  void SetSEVolume(float vol);
  static float BGMVolumeDecibels(float vol) { return -2 + (1 - vol) * -78; }
  static float SEVolumeDecibels(float vol) { return (1 - vol) * -80; }

  // The clip of a music or effect number, or nullptr.
  engine::AudioClipPtr GetBgmClip(int no) const;
  engine::AudioClipPtr GetSeClip(int no) const;

 protected:
  void start() override;
  void update(float dt) override;

 private:
  engine::AudioSource* Channel(int no) const;
  void MissingOnce(const std::string& what) const;

  engine::AssetHandle m_soundListLoad;
  engine::AsyncHandle m_sceneLoad;  // the load of m_scene
};
