/*
 * Drives a panel whose buttons arrive as numbers in OnClick, which changes a setting at once and
 * then refreshes its caption or icon. MenuStart stores the scene that sounds, saving and calls by
 * name go through, and remembers the settings so that IsSave can compare them on leaving. m_phase
 * decides who gets input: while a how-to-play page is up OnClick ignores presses, and OnInfoClick
 * and OnInfoBack act only then. m_ret tells the caller how the menu was left.
 */
#include "src/tools/menu.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/platform/services.h"
#include "src/net/tev_acount.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/tools/language_list.h"
#include "src/tools/scene_call.h"

namespace {

// The fixed captions by m_changeText index: music, sound, how to play, account, frame rate,
// the two answer buttons, to title, the social page, and the panel's heading.
constexpr const char* kChangeTextIds[] = {
    "ST_MENU007", "ST_MENU008", "ST_MENU009", "ST_MAIN009", "ST_MENU014",
    "ST_MENU020", "ST_MENU021", "ST_MENU025", "ST_MENU040", "ST_MENU003",
};
constexpr int kFpsMax = 3;

// A reference that gives null is skipped, so parts of the panel may be left unset.
void Show(const engine::Ref<engine::Node>& node, bool visible) {
  if (engine::Node* n = node.get()) n->setActive(visible);
}

void SetUsable(const engine::Ref<engine::Button>& button, bool usable) {
  if (engine::Button* b = button.get()) b->SetInteractable(usable);
}

// Fits two-digit numbers only: 11 gives ST_MENU011, while 7 would give ST_MENU07 and miss the
// three-digit form of the ids.
std::string MenuId(int number) { return "ST_MENU0" + std::to_string(number); }

}  // namespace

void Menu::start() {
  ChaneText();
  if (m_phase < MENU_INFO_WAIT_PHASE)  // pages opened before the first frame stay open
    for (size_t i = 0; i < m_info.size(); ++i) ShowPage(int(i), false);
}

void Menu::ChaneText() {
  // Labels pair with ids by position, and the loop stops at the end of the shorter list.
  for (size_t i = 0; i < m_changeText.size() && i < std::size(kChangeTextIds); ++i)
    if (engine::Label* label = m_changeText[i].get())
      ParentScene::SetText(*label, kChangeTextIds[i]);
  for (size_t i = 0; i < m_infoText.size(); ++i) {
    engine::Label* label = m_infoText[i].get();
    if (!label) continue;
    // The last label has an id outside the run: five labels get 011 to 014, then 019.
    bool last = i + 1 == m_infoText.size();
    ParentScene::SetText(*label, last ? "ST_MENU019" : MenuId(int(i) + 11));
  }
  SetFpsText();
  SetStoryText();
  if (LanguageList* languages = m_languages.get()) languages->ChaneText();
}

void Menu::MenuStart(ParentScene& scene, bool game) {
  // Clears the result of the last visit, which GetReturn would otherwise still report.
  m_ret = MENU_RETURN_NON;
  m_scene = scene.ref<ParentScene>();
  bool cleared = GlobalData::IsFlag(FLAG_ID_CLEAR);
  // In the game exactly one of the two answer buttons is made usable, chosen by the clear flag; in
  // the title neither is.
  SetUsable(m_answerButton, game && !cleared);
  SetUsable(m_answerButton2, game && cleared);
  SetUsable(m_titleButton, game);
  // In the title the language row takes the place of the way to the title.
  if (LanguageList* languages = m_languages.get()) {
    languages->ShowRow(!game);
    // Without a language list the button keeps its visibility in the title and is merely unusable.
    if (engine::Button* title = m_titleButton.get()) title->node().setActive(game);
  }
  RememberSettings();
  ShowVolumeIcons();
  SetFpsText();
  SetStoryText();
  Show(m_bg, true);
}

// These four must match the comparison in IsSave; a new setting belongs in both, or changing it
// alone would not be saved on leaving.
void Menu::RememberSettings() {
  m_bgm = GlobalData::GetBGM();
  m_se = GlobalData::GetSE();
  m_script = GlobalData::IsScriptSkip();
  m_fps = GlobalData::GetFps();
}

void Menu::ShowVolumeIcons() {
  Show(m_bgmVolume, GlobalData::GetBGM());
  Show(m_bgmVolumeNon, !GlobalData::GetBGM());
  Show(m_seVolume, GlobalData::GetSE());
  Show(m_seVolumeNon, !GlobalData::GetSE());
}

// Frame rate settings 0 to 3 select ST_MENU015 to ST_MENU018.
void Menu::SetFpsText() {
  if (engine::Label* label = m_fpsText.get())
    ParentScene::SetText(*label, MenuId(GlobalData::GetFps() + 15));
}

void Menu::SetStoryText() {
  if (engine::Label* label = m_storyText.get())
    ParentScene::SetText(*label, GlobalData::IsScriptSkip() ? "ST_MENU027" : "ST_MENU026");
}

void Menu::StartSave() {
  if (ParentScene* scene = Scene()) {
    scene->StartSaveData();
  } else {
    engine::log::error("menu: no scene to save the settings through; they stay in memory only");
    // Leaves the remembered settings as they were, so the next IsSave still sees the difference
    // and tries again.
    return;
  }
  RememberSettings();
}

void Menu::IsSave() {
  // Values are compared, not presses, so music switched off and on again saves nothing.
  if (GlobalData::GetBGM() != m_bgm || GlobalData::GetSE() != m_se ||
      GlobalData::GetFps() != m_fps || GlobalData::IsScriptSkip() != m_script)
    StartSave();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void Menu::Kettei() {
  if (ParentScene* scene = Scene()) scene->KetteiSePlay();
}

void Menu::Cancel() {
  if (ParentScene* scene = Scene()) scene->CancelSePlay();
}

void Menu::OnClick(int no) {
  // Otherwise the panel could be closed while a how-to-play page is still up.
  if (m_phase != MENU_WAIT_PHASE) return;
  ParentScene* scene = Scene();
  switch (no) {
    case 0:  // close
      Cancel();
      IsSave();
      m_ret = MENU_RETURN_RETURN;
      Show(m_bg, false);
      return;
    case 3:  // the social page
      Kettei();
      if (engine::Status s = engine::platform::openUrl(std::string(kSocialPage)); !s)
        engine::log::warn("menu: could not open ", kSocialPage, ": ", s.error().message);
      return;
    case 4:  // how to play
      Kettei();
      if (scene) InfoStart(*scene);
      return;
    case 5: {  // music
      bool on = !GlobalData::GetBGM();
      GlobalData::SetBGM(on);
      ShowVolumeIcons();
      if (scene) scene->SetBGMVolume(on ? 1.0f : 0.0f);
      Kettei();
      return;
    }
    case 6: {  // effects: the sound comes after the change, so switching off is silent
      bool on = !GlobalData::GetSE();
      GlobalData::SetSE(on);
      ShowVolumeIcons();
      if (scene) scene->SetSEVolume(on ? 1.0f : 0.0f);
      Kettei();
      return;
    }
    case 7:  // to the title (game only)
      IsSave();
      // Set before the call, so MENU_RETURN_TITLE is already in place when ToTitle runs.
      m_ret = MENU_RETURN_TITLE;
      Show(m_bg, false);
      if (!CallBound(scene, "ToTitle"))
        engine::log::warn("menu: the scene has no way to the title");
      return;
    case 9: {  // frame rate: 0, 1, 2, 3, then 0 again
      int next = GlobalData::GetFps() >= kFpsMax ? 0 : GlobalData::GetFps() + 1;
      // SetFpsText below reads GlobalData, so the scene's SetFps has to store the value there too.
      if (scene) scene->SetFps(next);
      else GlobalData::SetFps(next);
      SetFpsText();
      Kettei();
      return;
    }
    case 10:
    case 11:  // the answers of the first or the second play (game only)
      // Button 10 gives 0 and 11 gives 1. CallBound is given only a name, so the number has to be
      // stored before AnswerStart.
      m_answerNo = no - 10;
      Kettei();
      AnswerStart();
      return;
    case 12:  // story skip
      GlobalData::SetScriptSkipFlag(!GlobalData::IsScriptSkip());
      SetStoryText();
      Kettei();
      return;
    case 14:  // account
      Kettei();
      if (ParentScene* scene = Scene()) {
        // The cast gives null for a missing component as well as for one of another type, and both
        // end in the warning.
        if (auto* acount = dynamic_cast<TevAcount*>(scene->GetTevAcount())) acount->StartLoginBG(false, scene);
        else engine::log::warnOnce("menu: the root scene has no account component");
      }
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// How-to-play pages

void Menu::ShowPage(int page, bool visible) {
  if (page >= 0 && page < int(m_info.size())) Show(m_info[page], visible);
}

void Menu::InfoStart(ParentScene& scene) {
  m_scene = scene.ref<ParentScene>();
  // Without pages there is nothing to tap through, and the menu must not lock up waiting.
  if (m_info.empty()) return;
  m_phase = MENU_INFO_WAIT_PHASE;
  ShowPage(0, true);
}

void Menu::OnInfoClick() {
  if (m_phase < MENU_INFO_WAIT_PHASE) return;
  int page = m_phase - MENU_INFO_WAIT_PHASE;
  Kettei();
  ShowPage(page, false);
  // With three pages, taps take m_phase from 200 to 201 and 202, then back to 0, where OnClick
  // accepts buttons again.
  if (page + 1 < int(m_info.size())) {
    ShowPage(page + 1, true);
    m_phase += 1;
  } else {
    m_phase = MENU_WAIT_PHASE;
  }
}

void Menu::OnInfoBack() {
  if (m_phase < MENU_INFO_WAIT_PHASE) return;
  Cancel();
  ShowPage(m_phase - MENU_INFO_WAIT_PHASE, false);
  m_phase = MENU_WAIT_PHASE;
}

// ---------------------------------------------------------------------------------------------
// Answer viewer

void Menu::AnswerStart() {
  Show(m_answerBG, true);
  // The game scene chooses the page and fills the viewer.
  if (!CallBound(Scene(), "AnswerStart")) engine::log::warn("menu: the scene has no answer viewer");
}

void Menu::OnAnswerBack() {
  Cancel();
  // The viewer does not use m_phase, so there is nothing else to reset here.
  Show(m_answerBG, false);
}

void Menu::OnAnswerTop() { Kettei(); }

// The strings are the names the prefab binds to, so renaming a member must leave its string alone
// unless the prefab changes too.
WARDROBE_COMPONENT(Menu, "Menu") {
  t.field("m_bg", &Menu::m_bg);
  t.field("m_bgmVolume", &Menu::m_bgmVolume);
  t.field("m_bgmVolumeNon", &Menu::m_bgmVolumeNon);
  t.field("m_seVolume", &Menu::m_seVolume);
  t.field("m_seVolumeNon", &Menu::m_seVolumeNon);
  t.field("m_answerBG", &Menu::m_answerBG);
  t.field("m_info", &Menu::m_info);
  t.field("m_answerButton", &Menu::m_answerButton);
  t.field("m_answerButton2", &Menu::m_answerButton2);
  t.field("m_titleButton", &Menu::m_titleButton);
  t.field("m_storyText", &Menu::m_storyText);
  t.field("m_infoText", &Menu::m_infoText);
  t.field("m_changeText", &Menu::m_changeText);
  t.field("m_fpsText", &Menu::m_fpsText);
  t.field("m_languages", &Menu::m_languages);
  t.method("ChaneText", &Menu::ChaneText);
  t.method("OnClick", &Menu::OnClick);
  t.method("OnInfoClick", &Menu::OnInfoClick);
  t.method("OnInfoBack", &Menu::OnInfoBack);
  t.method("OnAnswerBack", &Menu::OnAnswerBack);
  t.method("OnAnswerTop", &Menu::OnAnswerTop);
  t.method("AnswerStart", &Menu::AnswerStart);
}
