/*
 * Brings the program up one phase at a time: update polls the pending work once a frame, returns
 * while it is unfinished, and otherwise starts the next piece and advances m_phase.
 */
#include "src/frame/boot_scene.h"

#include "engine/core/types.h"
#include "src/state/global_data.h"

void BootScene::start() {
  ParentScene::start();
  if (MainSceneClass* root = m_main_scene.get()) root->SetRelease();
  GlobalData::Init();
  m_phase = BOOT_SCENE_INIT_PHASE;
}

void BootScene::update(float dt) {
  switch (m_phase) {
    case BOOT_SCENE_INIT_PHASE:
      if (!GlobalData::IsLoad()) return;
      SetText("InitText", "ST_TITLE003");
      StartLoadData();
      m_phase = BOOT_SCENE_LOAD_WAIT_PHASE;
      return;
    case BOOT_SCENE_LOAD_WAIT_PHASE: {
      int result = CheckLoadData();
      if (result == 1) {
        if (GlobalData::IsLangChange()) GlobalData::ChangeLanguage(GlobalData::GetLangChange());
        m_phase = 3;
      } else if (result == -1) {
        SetLoadingVisible(false);
        StartWindow(GlobalData::GetStringData("ST_BOOT001"), 0);
        m_phase = 2;
        BWIn(kFadeTime);
      }
      return;
    }
    case 2:
      if (GetWindowSelectButton() != 0) return;
      StartSaveData();
      BlackOut(kFadeTime);
      m_phase = 3;
      return;
    case 3:
      // After good files no fade was started here, and the overlay begins opaque and idle, so this
      // passes at once; after a rejected one it waits for the BlackOut of phase 2.
      if (!IsBWOIEnd()) return;
      SetBGMVolume(GlobalData::GetBGM() ? 1 : 0);
      SetSEVolume(GlobalData::GetSE() ? 1 : 0);
      SetFps(GlobalData::GetFps());
      NextScene(TITLE_SCENE_ID);
      m_phase = 4;
      return;
    default:
      return;
  }
}

WARDROBE_COMPONENT(BootScene, "BootScene") { t.base("ParentScene"); }
