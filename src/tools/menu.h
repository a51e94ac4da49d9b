// Menu: the settings and help panel shared by the title and the game scene. Switches music and
// effects, cycles the frame rate, switches story skipping, shows the how-to-play pages, opens
// the social page, the account panel and (in the game) the answer viewer, returns to the title
// (in the game) and closes. Settings take effect at once and are held in GlobalData; they reach
// "save.bin" only when the menu is left and something actually changed. Main thread only.
//
// The component sits on the prefab's root, which stays active: the panel (m_bg), the
// how-to-play pages (m_info) and the answer panel (m_answerBG) are its children, shown and
// hidden on their own, so the game scene can run the pages without opening the panel.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "engine/ui/button.h"
#include "src/frame/parent_scene.h"

class LanguageList;

enum MENU_RETURN : int {
  MENU_RETURN_NON = 0,     // open, or not yet left
  MENU_RETURN_RETURN = 1,  // closed
  MENU_RETURN_TITLE = 2,   // leaving for the title
  MENU_RETURN_RETRY = 3,   // never set
};

enum MENU_PHASE : int {
  MENU_WAIT_PHASE = 0,         // idle, buttons active
  MENU_INFO_WAIT_PHASE = 200,  // a how-to-play page is shown: page m_phase - 200
};

class Menu : public engine::Component {
 public:
  // The maker's social page (button 3).
  static constexpr std::string_view kSocialPage = "https://wardrobe.example.com/social";

  // Set in the prefab.
  engine::Ref<engine::Node> m_bg;
  engine::Ref<engine::Node> m_bgmVolume;
  engine::Ref<engine::Node> m_bgmVolumeNon;
  engine::Ref<engine::Node> m_seVolume;
  engine::Ref<engine::Node> m_seVolumeNon;
  engine::Ref<engine::Node> m_answerBG;
  std::vector<engine::Ref<engine::Node>> m_info;
  engine::Ref<engine::Button> m_answerButton;
  engine::Ref<engine::Button> m_answerButton2;
  engine::Ref<engine::Button> m_titleButton;
  engine::Ref<engine::Label> m_storyText;
  std::vector<engine::Ref<engine::Label>> m_infoText;
  std::vector<engine::Ref<engine::Label>> m_changeText;
  engine::Ref<engine::Label> m_fpsText;
  engine::Ref<LanguageList> m_languages;  // the language setting (title only)

  // The settings as last written, to tell whether leaving must save.
  bool m_bgm = true;
  bool m_se = true;
  bool m_script = false;
  int m_fps = 1;
  MENU_RETURN m_ret = MENU_RETURN_NON;
  engine::Ref<ParentScene> m_scene;
  int m_answerNo = 0;
  int m_phase = MENU_WAIT_PHASE;

  // Opens the panel for `scene`; `game` enables the answer and title buttons (the title
  // passes false, the game scene true).
  void MenuStart(ParentScene& scene, bool game);
  // Shows the how-to-play pages from the first; the game scene calls it after its opening.
  void InfoStart(ParentScene& scene);
  // Sets the fixed captions and the how-to-play labels in the current language.
  void ChaneText();
  void SetFpsText();
  void SetStoryText();
  // Writes "save.bin" through the scene and remembers the current settings.
  void StartSave();
  // StartSave when a setting differs from the remembered ones.
  void IsSave();
  void AnswerStart();
  MENU_RETURN GetReturn() const { return m_ret; }

  // Bound in the prefab.
  void OnClick(int no);
  void OnInfoClick();
  // The back key over a how-to-play page: closes the pages.
  void OnInfoBack();
  void OnAnswerBack();
  void OnAnswerTop();

 protected:
  void start() override;

 private:
  void RememberSettings();
  void ShowVolumeIcons();
  void ShowPage(int page, bool visible);
  ParentScene* Scene() const { return m_scene.get(); }
  void Kettei();
  void Cancel();
};
