// TitleScene: the screen the boot hands over to and every return lands on. Starts a new game
// (asking before it erases progress) or continues, switches the texts between the device
// language and Japanese, shows the other-games panel and opens the maker's pages, and leaves
// the application. A phase machine driven once a frame; the button handlers act only while it
// waits for a button with no fade running.
//
// The way into the dress-up shop runs through the root object's account component (its version
// check and login) and the content download of the group "okigae" (phases 300 to 321). The
// title keeps the content-group service for its lifetime; a copy complete in the cache is
// served from the title's start on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "src/frame/parent_scene.h"
#include "src/net/tev_acount.h"

class OtherGame;

enum TITLE_SCENE_PHASE : int {
  TITLE_SCENE_LOAD_WAIT_PHASE = 0,
  TITLE_SCENE_BUTTON_WAIT_PHASE = 10,
  TITLE_SCENE_EXIT_BO_WAIT_PHASE = 100,
  TITLE_SCENE_RESET_CHECK_WAIT_PHASE = 200,
  TITLE_SCENE_CHECK_VERSION_WAIT_PHASE = 300,
  TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE = 310,
  TITLE_SCENE_CHECK_DOWNLOAD_OK_PHASE = 315,
  TITLE_SCENE_CHECK_ACCOUNT_WAIT_PHASE = 320,
  TITLE_SCENE_QUIT_CHECK_WAIT_PHASE = 400,  // the back key asked whether to quit
};

class TitleScene : public ParentScene {
 public:
  static constexpr float kFadeTime = 0.5f;
  static constexpr float kDlBarWidth = 400;
  // The pressed tint of a main button's caption, (207, 255, 247) out of 255.
  static constexpr engine::Color kPressedColor{207 / 255.0f, 255 / 255.0f, 247 / 255.0f, 1};

  // Set in the scene.
  engine::Ref<engine::Component> m_menu;  // the menu panel's controller, when the scene has one
  engine::Ref<engine::Node> m_langBtn;
  engine::Ref<engine::Node> m_otherMat;
  engine::Ref<engine::Node> m_omakeImg;
  engine::Ref<engine::Node> m_dlBG;
  engine::Ref<engine::Node> m_dlBar;
  std::vector<engine::Ref<engine::Label>> m_btnText;
  engine::Ref<OtherGame> m_otherGame;
  engine::Ref<engine::Label> m_dlText;
  // Taken at start.
  engine::Ref<TevAcount> m_acount;
  engine::GroupHandle m_loadHandle;
  engine::GroupHandle m_sizeHandle;  // the running size query of "okigae"
  std::unique_ptr<engine::ContentGroups> m_content;
  bool m_contentCached = false;  // "okigae" was complete in the cache at the start
  int m_phase = TITLE_SCENE_LOAD_WAIT_PHASE;
  int m_btnNo = 0;

  // Bound in the scene: 0 new game, 1 continue, 2 dress-up shop, 4 quit, 5 the shop without
  // the online checks.
  void ButtonClick(int buttonNo);
  void OnButtonDown(int no);
  void OnButtonUp(int no);
  void MenuButtonClick();
  void OnChangeLangClick();
  void OnOtherGameButton();
  void OnOtherGameClose();
  // The first-start or other-games panel is open.
  bool OtherMatShown() const;
  void OnBannerClick(int no);
  void TwitterClick();
  void OnCampainClick();
  void OnClearBtnClick();
  // The back key with nothing open over the title: asks before quitting.
  void OnBackKey();

  // Shows the bonus image exactly when the game has been cleared.
  void SetOmakeImg();
  // Labels the title, the account panels and the other-games panel in the current language.
  void ChangeSetLang();

  // The download question's size: "N KB" below 1023 KB, else whole megabytes rounded up
  // ("2MB" for 1047552 bytes); no blank before the unit.
  static std::string DownloadSizeText(int32_t bytes);
  // The progress bar's width and the percentage text for a completed fraction (0..1).
  static float DownloadBarWidth(float fraction);
  static std::string DownloadPercentText(float fraction);

 protected:
  void start() override;
  void update(float dt) override;

 private:
  // The caption a main button's press feedback tints.
  engine::Label* PressCaption(int no) const;
  void OpenPage(std::string_view url);
  void Leave(int btnNo);
  void UpdateShopPath();
  void OnVersionEnd(TevAcount& acount);
  void OnSizeEnd();
  void StartDownload();
  void UpdateDownload();
  void UpdateDownloadBar();
  void BackToButtons();
};
