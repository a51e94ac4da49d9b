// ParentScene: the base of every screen controller. At the screen's start it finds the shared
// objects of the root scene by name and from then on forwards to them: scene changes, the
// indicators, music and effects, fades, the message window, the save-file jobs, localized
// labels and the frame-rate setting. Without a root object, overlay or window (a screen
// started on its own) every forwarding operation does nothing and answers its neutral value.
// Main thread only.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "src/frame/banner_slot.h"
#include "src/frame/bo_mat_script.h"
#include "src/frame/frame_defines.h"
#include "src/frame/main_scene_class.h"
#include "src/frame/purpose_window.h"
#include "src/state/tev_file.h"

class TevForm;
class TevHttp;
class TevScript;
struct ConditonFuncData;

enum TEV_PLATFORM : int {
  TEV_PLATFORM_UNKNOWN = 0,
  TEV_PLATFORM_WINDOWS = 1,
  TEV_PLATFORM_ANDROID = 2,
  TEV_PLATFORM_IOS = 3,
};

class ParentScene : public engine::Component {
 public:
  static constexpr TEV_PLATFORM g_Platform = TEV_PLATFORM_ANDROID;
  static constexpr std::string_view HTML_ID = "Marble17";  // product code for the banner
  static constexpr bool m_debug = false;
  static constexpr bool m_google = true;
  static constexpr bool m_review = true;
  static constexpr float kBgmFadeTime = 0.5f;

  float m_scriptSeTimer = 0;
  int m_scriptSeNo = -1;
  bool m_scriptSkip = false;
  int m_reviewCheck = -2;  // -2 not asked, -1 prompt open, 0 accepted, 1 declined
  engine::Ref<BOMatScript> m_bo;
  engine::Ref<MainSceneClass> m_main_scene;
  engine::Ref<PurposeWindow> m_purposeWindow;
  std::unique_ptr<TevFile> m_file;       // the latest "save.bin" job
  std::unique_ptr<TevFile> m_kigaeFile;  // the latest "kigaeSave.bin" job
  // The self-promotion banner's component on "MyBannerCanvas", when it has one.
  engine::Ref<engine::Component> m_myBanner;

  // Scenes and indicators.
  void NextScene(SCENE_NO scene);
  static std::string GetSceneString(SCENE_NO scene);
  void SetLoadingVisible(bool visible);
  // Shows or hides the network indicator; always hides the input-blocking backdrop.
  void SetNetAnim(bool value);
  void SetDebugText(const std::string& text);
  engine::Component* GetTevAcount() const;

  // Fades.
  void BWIn(float timer);
  void BlackOut(float timer);
  void WhiteOut(float timer);
  bool IsBWOIEnd() const;

  // Message window.
  void StartWindow(const std::string& text, int buttonNum, const std::array<std::string, 2>& buttonText = {});
  // Two buttons labelled "ST_YES" and "ST_NO".
  void StartYNWindow(const std::string& text);
  void CloseWindow();
  bool IsWindow() const;
  int GetWindowSelectButton() const;
  // The window's sound callback: decide for button 0, cancel for any other.
  void PurposeWindowSePlay(int no);

  // Sound.
  void BGMPlay(int no);
  void BGMPlay(const engine::AudioClipPtr& clip);
  void BGMStop();
  void BGMPause(bool pause);
  bool IsBGMPlay() const;
  // Starts music `no` with a 0.5 s fade, unless it is the music already playing.
  void BGMFadePlay(int no);
  void BGMFadeStop();
  void SetBGMVolume(float vol);
  void SetSEVolume(float vol);
  bool SEPlay(GLOBAL_SE_DEFINE se, bool loop = false);
  void SEPlay(int no, const engine::AudioClipPtr& clip);
  void SEPlay(int no, GLOBAL_SE_DEFINE se);
  bool SEPlay(const engine::AudioClipPtr& clip);
  bool IsSePlay(int no) const;
  bool IsAllSePlay() const;
  int GetSeNo() const;
  void SeAllLoopStop();
  void KetteiSePlay() { SEPlay(GLOBAL_SE_KETTEI_NO); }
  void CancelSePlay() { SEPlay(GLOBAL_SE_CANCEL_NO); }
  void CursorSePlay() { SEPlay(GLOBAL_SE_CURSOR_NO); }
  void ClearSePlay() { SEPlay(GLOBAL_SE_CLEAR_NO); }

  // Settings, files and labels.
  // Clamps to 0..3, stores it and presents every (fps + 1)-th display refresh.
  void SetFps(int fps);
  void StartLoadData();
  // 0 while a job runs; then 1 (both read or absent) or -1 (a file was rejected).
  int CheckLoadData();
  void StartSaveData();
  void StartSaveKigaeData();
  static void SetText(const std::string& nodeName, const std::string& textId);
  static void SetText(engine::Label& label, const std::string& textId);
  static bool IsReview() { return m_review; }
  // What the screen adds to the harness dump's "state" while it is loaded.
  virtual void AddStateJson(nlohmann::json& out) const {}

  // Story scripts; defined with the script player (src/script/parent_scene_script.cpp), so a
  // screen that runs scripts links wardrobe_script. ScriptInit registers the functions 1, 2, 5,
  // 6, 14 to 18 and 20 on `script`, gives it the fade overlay and the sound callback.
  void ScriptInit(TevScript& script);
  // The script's sound callback: {kind, value}; decide for a choice, the page sound for a
  // page left by a tap while fast-forward is off. Returns 0.
  int32_t ScriptSePlay(const std::any& setData, const std::any& scliptData);
  // Function 6; the base does nothing.
  virtual void ScriptChangeSceneFunc() {}
  // The condition callback (f 1000 is the only known test); 1 or 0.
  int32_t CheckScriptCond(const std::any& setData, const std::any& scliptData);
  bool _CheckScriptCond(const ConditonFuncData& setData, const std::any& scliptData, bool checkNext);
  static bool IsCond(int a, int b, int cond);
  // Function 20: -1 while the review prompt waits for its answer, else -2.
  int32_t PleaseReview();
  // The value condition 1000 compares: 0 in the game scene, -1 elsewhere.
  virtual int ScriptCondValue() const { return -1; }

  // Self-promotion banner. Start asks for a banner for this game (HTML_ID, the app market
  // link); IsMyBannerStop is true when the scene has a banner and it is stopped;
  // IsMyBannerSuccess when the scene has none or it is showing.
  void MyBannerStart();
  void MyBannerStop();
  bool IsMyBannerStop() const;
  bool IsMyBannerSuccess() const;

  // Server requests; defined with the request component (src/net/parent_scene_http.cpp), so a
  // screen that calls them links wardrobe_net.
  // StartKigaeHttp on `http` for the endpoint `url`, JSON reply.
  void StartHttp(TevHttp& http, std::string_view url, TevForm www);
  // Shows "ST_ERROR" + three digits for `erroNo`, or for the component's own error number
  // when `erroNo` is 0 or less, in the plain message window.
  void HttpErrorMessage(const TevHttp& http, int erroNo);

 protected:
  // Every screen's own start calls this first.
  void start() override;
  // The per-frame duties (delayed effect, review prompt) for the screens that run scripts.
  void ParentUpdate(float dt);
};
