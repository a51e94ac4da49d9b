/*
 * Runs the title screen as a state machine on m_phase, which update advances. The main buttons act
 * only in the button-wait phase, where they open a question, start the way into the shop or leave
 * at once. The shop path goes through version check, content size, optional download and account,
 * and a failure on the way leads back to the button-wait phase. Leave is the common exit: it
 * records the choice in m_btnNo and starts the fade, after which update picks the next scene from
 * that number.
 */
#include "src/title/title_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/net/http.h"
#include "engine/platform/services.h"
#include "src/net/protocol/protocol.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/tev_language.h"
#include "src/title/other_game.h"
#include "src/title/title_links.h"
#include "src/tools/menu.h"

namespace {

// The captions by m_btnText index; index 5 (the language switch) depends on the choice; 9 is
// the web form's button beside the bonus picture.
constexpr const char* kCaptionIds[] = {
    "ST_TITLE005", "ST_TITLE006", "ST_TITLE003", "ST_TITLE009", "ST_TITLE007",
    nullptr,       "ST_TITLE010", "ST_TITLE102", "ST_NET007",   "ST_TITLE031",
};

constexpr const char* kShopGroup = protocol::kShopPackGroup;
constexpr int64_t kShopGameVersion = 2;  // a server version from this on locks this game out

// An empty reference is skipped, so a layout may lack the node.
void Show(const engine::Ref<engine::Node>& node, bool visible) {
  if (engine::Node* n = node.get()) n->setActive(visible);
}

// The menu and the account panel live in other subsystems; they are reached through the
// no-argument methods their types register, so the title neither knows nor needs their classes.
void CallBound(engine::Component* target, const char* method) {
  // A missing target, an unknown name or a method that takes an argument ends here without a
  // message.
  if (!target || !target->type()) return;
  if (const engine::MethodInfo* m = target->type()->findMethod(method); m && m->arg == engine::ArgKind::None)
    m->invoke(*target, {});
}

}  // namespace

void TitleScene::start() {
  ParentScene::start();
  // Has to be found before ChangeSetLang runs below, which also relabels the account component.
  if (auto* acount = dynamic_cast<TevAcount*>(GetTevAcount())) m_acount = acount->ref<TevAcount>();
  engine::Assets* assets = engine().service<engine::Assets>();
  engine::HttpClient* http = engine().service<engine::HttpClient>();
  // Without both services no content object is made here, and the shop button ends in
  // OnVersionEnd's error window.
  if (assets && http) {
    m_content = std::make_unique<engine::ContentGroups>(engine(), *assets, *http,
                                                        TevHttp::HTTP_SERVER_URL());
    // Remembered because OnSizeEnd accepts a failed size query only when a cached copy is mounted.
    m_contentCached = m_content->mountCached(kShopGroup);
  }
  // Gives the panel its way back to this scene; its close and banner buttons do nothing without
  // it.
  if (OtherGame* other = m_otherGame.get()) other->m_scene = ref<TitleScene>();
  Show(m_dlBG, false);
  SetOmakeImg();
  ChangeSetLang();
  // The switch toggles between the device language and Japanese, so it has no use on a Japanese
  // device. The device language is tested, not the override.
  if (TevLanguage::GetOriginalLang() == TEV_LANGUAGE_JA) Show(m_langBtn, false);
  // While this flag is unset the panel opens by itself, which also keeps the banner from starting
  // in phase 1.
  if (!GlobalData::IsFlag(FLAG_ID_SCRIPT_001)) Show(m_otherMat, true);
  if (engine::Node* exit = engine().scenes().findNode("ExitButton")) exit->setActive(false);
  // Set last: until now update finds no matching phase and does nothing.
  m_phase = 1;
}

void TitleScene::update(float) {
  switch (m_phase) {
    case 1:
      SetLoadingVisible(false);
      // Title music that is already playing carries on instead of starting over.
      if (!IsBGMPlay()) BGMPlay(BGM_TITLE);
      BWIn(kFadeTime);
      // The banner sits where the other-games panel has its close button: it waits for the panel.
      if (!OtherMatShown()) MyBannerStart();
      m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
      return;
    case TITLE_SCENE_EXIT_BO_WAIT_PHASE:
      // The scene may change only once the screen is fully black.
      if (!IsBWOIEnd()) return;
      MyBannerStop();
      // Buttons 0 and 1 load the same scene. What sets them apart has happened by now: button 0
      // may have reset the save data first.
      if (m_btnNo == 0 || m_btnNo == 1) NextScene(GAME_MAIN_SCENE_ID);
      else if (m_btnNo == 4) engine::platform::quit(0);
      else if (m_btnNo == 5) NextScene(KIGAE_SCENE_ID);
      // No case handles this value, so the scene change is requested only once.
      m_phase = TITLE_SCENE_EXIT_BO_WAIT_PHASE + 1;
      return;
    case TITLE_SCENE_QUIT_CHECK_WAIT_PHASE: {
      // 0 is yes and 1 is no; with any other value the phase keeps waiting. The other two-button
      // questions read the answer the same way.
      int select = GetWindowSelectButton();
      if (select == 1) m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
      else if (select == 0) Leave(4);
      return;
    }
    case TITLE_SCENE_RESET_CHECK_WAIT_PHASE: {
      int select = GetWindowSelectButton();
      if (select == 1) {
        m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
      } else if (select == 0) {
        // Runs only after the yes and before the fade, so the old progress is gone by the time the
        // main scene loads.
        GlobalData::ResetSaveData();
        Leave(m_btnNo);
      }
      return;
    }
    default:
      UpdateShopPath();
      return;  // 0 before the start, 10 waiting for a button, 101 until unloaded
  }
}

// ---------------------------------------------------------------------------------------------
// The way into the shop: version, content, account

void TitleScene::UpdateShopPath() {
  TevAcount* acount = m_acount.get();
  switch (m_phase) {
    case TITLE_SCENE_CHECK_VERSION_WAIT_PHASE:
      if (!acount) return BackToButtons();
      // The reply may be read only once the request is no longer pending.
      if (!acount->m_httpWait) OnVersionEnd(*acount);
      return;
    case TITLE_SCENE_CHECK_VERSION_WAIT_PHASE + 1:
      if (m_sizeHandle && m_sizeHandle->done) OnSizeEnd();
      return;
    case TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE: {
      int select = GetWindowSelectButton();
      // Declining keeps nothing: the next press of the shop button starts again with the version
      // check.
      if (select == 1) m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
      else if (select == 0) StartDownload();
      return;
    }
    case TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE + 1:
      UpdateDownload();
      return;
    case TITLE_SCENE_CHECK_DOWNLOAD_OK_PHASE:
      // A negative number means no choice yet; whichever button is pressed leads on to the account
      // check.
      if (GetWindowSelectButton() >= 0) m_phase = TITLE_SCENE_CHECK_ACCOUNT_WAIT_PHASE;
      return;
    case TITLE_SCENE_CHECK_ACCOUNT_WAIT_PHASE:
      // A stored pass ID skips the login. Otherwise the login runs in the background and the next
      // phase polls it.
      if (!GlobalData::GetKigaePassID().empty()) {
        SetNetAnim(false);
        Leave(5);
      } else if (acount) {
        acount->StartLoginBG(true, this);
        m_phase = TITLE_SCENE_CHECK_ACCOUNT_WAIT_PHASE + 1;
      } else {
        BackToButtons();
      }
      return;
    case TITLE_SCENE_CHECK_ACCOUNT_WAIT_PHASE + 1:
      if (!acount) return BackToButtons();
      // IsLoginOK is asked only after the background login has ended.
      if (acount->IsLoginBG()) return;
      if (acount->IsLoginOK()) Leave(5);
      else m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
      return;
    default:
      return;
  }
}

// Common way out when the account component is missing in the middle of the path. The network
// animation is hidden first, as it may still be showing from the step before.
void TitleScene::BackToButtons() {
  SetNetAnim(false);
  StartWindow(GlobalData::GetStringData("ST_ERROR001"), 0);
  m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
}

void TitleScene::OnVersionEnd(TevAcount& acount) {
  bool ok = acount.GetErrorNo() == RESULT_ERROR_NO_NON;
  // The order matters: the version is read only from a reply without an error. Version 1 goes on
  // to the size query, version 2 or higher is refused.
  if (ok && acount.GetResultDataNum(protocol::reply::kGameVersion) < kShopGameVersion && m_content) {
    m_phase = TITLE_SCENE_CHECK_VERSION_WAIT_PHASE + 1;
    SetNetAnim(true);  // the account component put it away with the version reply
    m_sizeHandle = m_content->downloadSize(kShopGroup);
    return;
  }
  if (!m_content) {
    engine::log::warnOnce("title: no content service, so the shop's content cannot be fetched");
    StartWindow(GlobalData::GetStringData("ST_ERROR003"), 0);
  } else {
    // With content available, ok can still be true here only because the version was too high,
    // hence code 2; a failed request passes 0.
    HttpErrorMessage(acount, ok ? 2 : 0);
  }
  SetNetAnim(false);
  m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
}

void TitleScene::OnSizeEnd() {
  engine::GroupHandle answer = std::move(m_sizeHandle);
  SetNetAnim(false);
  if (!answer->failed && answer->bytesToDownload > 0) {
    // Capped because DownloadSizeText takes an int32: a 3 GB answer would turn negative in the
    // cast, whereas the cap shows as "2049MB".
    int32_t shown = static_cast<int32_t>(
        std::min<uint64_t>(answer->bytesToDownload, std::numeric_limits<int32_t>::max()));
    StartYNWindow(GlobalData::GetStringData("ST_NET003") + DownloadSizeText(shown));
    m_phase = TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE;
    return;
  }
  // A failed size query leaves the shop without its pictures unless the cache already held
  // them, so without a cached copy it is a failed download.
  if (answer->failed && !m_contentCached) {
    engine::log::warn("title: the shop's content size could not be read: ", answer->error);
    StartWindow(GlobalData::GetStringData("ST_ERROR003"), 0);
    m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
    return;
  }
  // Nothing to fetch means the content is already on disk, so it is mounted now if start could not
  // do it. After a failed query the copy mounted earlier is used as it is.
  if (!answer->failed && !m_contentCached) m_contentCached = m_content->mountCached(kShopGroup);
  // Closes the buttonless waiting window that ButtonClick opened, as no new window replaces it on
  // this branch.
  CloseWindow();
  m_phase = TITLE_SCENE_CHECK_DOWNLOAD_OK_PHASE;
}

void TitleScene::StartDownload() {
  m_phase = TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE + 1;
  SetNetAnim(true);
  Show(m_dlBG, true);
  // m_content is set here, because this phase can only be reached through OnVersionEnd's check of
  // it.
  m_loadHandle = m_content->download(kShopGroup);
  // Draws the starting figures at once, so the bar does not show those of an earlier attempt until
  // the next update.
  UpdateDownloadBar();
}

void TitleScene::UpdateDownloadBar() {
  // Without a handle the bar stands at 0, and the clamp keeps a stray progress value from drawing
  // past its ends.
  float fraction = m_loadHandle ? std::clamp(m_loadHandle->progress, 0.0f, 1.0f) : 0.0f;
  if (engine::Node* bar = m_dlBar.get()) bar->size.x = DownloadBarWidth(fraction);
  if (engine::Label* text = m_dlText.get()) text->SetText(DownloadPercentText(fraction));
}

void TitleScene::UpdateDownload() {
  UpdateDownloadBar();
  if (!m_loadHandle || !m_loadHandle->done) return;
  // Moved into a local so that the result and its error text stay readable to the end of this
  // call.
  engine::GroupHandle done = std::move(m_loadHandle);
  Show(m_dlBG, false);
  SetNetAnim(false);
  if (done->failed) {
    engine::log::warn("title: the shop's content download failed: ", done->error);
    StartWindow(GlobalData::GetStringData("ST_ERROR003"), 0);
    m_phase = TITLE_SCENE_BUTTON_WAIT_PHASE;
    return;
  }
  // From now on a failed size query no longer blocks the shop, and OnSizeEnd does not mount the
  // group again.
  m_contentCached = true;
  StartWindow(GlobalData::GetStringData("ST_NET004"), 0);
  m_phase = TITLE_SCENE_CHECK_DOWNLOAD_OK_PHASE;
}

// Leaving the button-wait phase also blocks the main buttons during the fade, so a second press
// cannot change the destination.
void TitleScene::Leave(int btnNo) {
  m_btnNo = btnNo;
  m_phase = TITLE_SCENE_EXIT_BO_WAIT_PHASE;
  BlackOut(kFadeTime);
}

// ---------------------------------------------------------------------------------------------
// Main buttons

void TitleScene::ButtonClick(int buttonNo) {
  // Refuses presses during a fade and while a question or the shop path is running, so a double
  // tap starts nothing twice.
  if (!IsBWOIEnd() || m_phase != TITLE_SCENE_BUTTON_WAIT_PHASE) return;
  KetteiSePlay();
  // Kept for the reset question, which hands it to Leave after a yes.
  m_btnNo = buttonNo;
  if (buttonNo == 2) {
    // The shop needs either the clear flag or a stored pass ID. With neither, a notice appears and
    // the phase stays, so the buttons work again at once.
    if (!GlobalData::IsFlag(FLAG_ID_CLEAR) && GlobalData::GetKigaePassID().empty()) {
      StartWindow(GlobalData::GetStringData("ST_NET002"), 0);
      return;
    }
    TevAcount* acount = m_acount.get();
    if (!acount) {
      engine::log::warnOnce("title: no account component, so the dress-up shop cannot be entered");
      StartWindow(GlobalData::GetStringData("ST_ERROR001"), 0);
      return;
    }
    // Stays open (no buttons, no closing tap) until the sequence replaces or closes it.
    StartWindow(GlobalData::GetStringData("ST_NET001"), 1);
    acount->StartCheckVersion();
    SetNetAnim(true);
    m_phase = TITLE_SCENE_CHECK_VERSION_WAIT_PHASE;
    return;
  }
  // Asks before progress is thrown away. Without the flag, button 0 leaves directly and resets
  // nothing.
  if (buttonNo == 0 && GlobalData::IsFlag(FLAG_ID_SCRIPT_001)) {
    StartYNWindow(GlobalData::GetStringData("ST_TITLE008"));
    m_phase = TITLE_SCENE_RESET_CHECK_WAIT_PHASE;
    return;
  }
  Leave(buttonNo);
}

engine::Label* TitleScene::PressCaption(int no) const {
  // Numbers other than 1 and 2 share caption 0. The size test covers a layout with fewer captions.
  size_t index = no == 2 ? 2 : no == 1 ? 1 : 0;
  return index < m_btnText.size() ? m_btnText[index].get() : nullptr;
}

void TitleScene::OnButtonDown(int no) {
  if (engine::Label* caption = PressCaption(no))
    caption->color = {kPressedColor.r, kPressedColor.g, kPressedColor.b, caption->color.a};
}

void TitleScene::OnButtonUp(int no) {
  // Returns to plain white, not to a remembered colour, so these captions must be white at rest.
  // Alpha is kept in both directions, so a fade on the caption is not disturbed.
  if (engine::Label* caption = PressCaption(no)) caption->color = {1, 1, 1, caption->color.a};
}

// ---------------------------------------------------------------------------------------------
// Menu, language, panel and pages

void TitleScene::MenuButtonClick() {
  if (m_phase != TITLE_SCENE_BUTTON_WAIT_PHASE) return;
  KetteiSePlay();
  if (auto* menu = dynamic_cast<Menu*>(m_menu.get())) menu->MenuStart(*this, false);
}

void TitleScene::OnChangeLangClick() {
  if (m_phase != TITLE_SCENE_BUTTON_WAIT_PHASE) return;
  // Works as a toggle: an existing override is removed, otherwise Japanese is set. The labels are
  // rewritten only afterwards, because they read the language in force.
  if (GlobalData::IsLangChange()) {
    GlobalData::ChangeLanguage(TEV_LANGUAGE_NON);
    CancelSePlay();
  } else {
    GlobalData::ChangeLanguage(TEV_LANGUAGE_JA);
    KetteiSePlay();
  }
  ChangeSetLang();
  // Must match the name registered by the menu's type letter for letter; CallBound gives no sign
  // of a mismatch.
  CallBound(m_menu.get(), "ChaneText");
  StartSaveData();  // the choice lives in the progress file; without this, quitting loses it
}

bool TitleScene::OtherMatShown() const {
  const engine::Node* mat = m_otherMat.get();
  return mat && mat->activeSelf();
}

void TitleScene::OnOtherGameButton() {
  if (m_phase != TITLE_SCENE_BUTTON_WAIT_PHASE) return;
  Show(m_otherMat, true);
  // The banner occupies the place of the panel's close button, so it has to go while the panel is
  // up.
  MyBannerStop();
  KetteiSePlay();
}

void TitleScene::OnOtherGameClose() {
  Show(m_otherMat, false);
  // The panel can be closed in any phase, but the banner returns only while the title waits for a
  // button, not in the middle of a fade or the shop path.
  if (m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE) MyBannerStart();
  CancelSePlay();
}

void TitleScene::OnBannerClick(int no) {
  KetteiSePlay();
  OpenPage(title::StorePage(no));
}

void TitleScene::TwitterClick() {
  KetteiSePlay();
  OpenPage(title::kSocialPage);
}

void TitleScene::OnCampainClick() { OpenPage(title::kSocialPage); }

void TitleScene::OnClearBtnClick() { OpenPage(title::kWebForm); }

void TitleScene::OnBackKey() {
  if (!IsBWOIEnd() || m_phase != TITLE_SCENE_BUTTON_WAIT_PHASE) return;
  KetteiSePlay();
  StartYNWindow(GlobalData::GetStringData("ST_TITLE030"));
  // A yes to this question leads to Leave(4), so the program quits only after the fade.
  m_phase = TITLE_SCENE_QUIT_CHECK_WAIT_PHASE;
}

void TitleScene::OpenPage(std::string_view url) {
  // A page that cannot be opened is only logged; the title carries on unchanged.
  if (engine::Status s = engine::platform::openUrl(std::string(url)); !s)
    engine::log::warn("title: could not open ", url, ": ", s.error().message);
}

// ---------------------------------------------------------------------------------------------
// Labels

void TitleScene::SetOmakeImg() { Show(m_omakeImg, GlobalData::IsFlag(FLAG_ID_CLEAR)); }

void TitleScene::ChangeSetLang() {
  bool japaneseDevice = TevLanguage::GetOriginalLang() == TEV_LANGUAGE_JA;
  // Both bounds are needed: the layout may hold fewer captions than the table, or more, which then
  // keep their text.
  for (size_t i = 0; i < m_btnText.size() && i < std::size(kCaptionIds); ++i) {
    engine::Label* caption = m_btnText[i].get();
    if (!caption) continue;
    // The null entry marks the language switch. Its text depends on whether an override is active,
    // and on a Japanese device it is left alone because the button is hidden.
    if (kCaptionIds[i]) {
      SetText(*caption, kCaptionIds[i]);
    } else if (!japaneseDevice) {
      SetText(*caption, GlobalData::IsLangChange() ? "ST_TITLE012" : "ST_TITLE011");
    }
  }
  if (TevAcount* acount = m_acount.get()) acount->ChangeSetLang();
  if (OtherGame* other = m_otherGame.get()) other->ChangeSetLang();
}

// ---------------------------------------------------------------------------------------------
// Download figures

std::string TitleScene::DownloadSizeText(int32_t bytes) {
  // Sizes are rounded up by adding one after each division: 500000 bytes give 488 + 1 = "489KB".
  // The switch to MB comes one KB early, so 1047551 bytes show "1023KB" and 1047552 show "2MB",
  // never "1024KB".
  constexpr int32_t kMegabyteFrom = 1023 * 1024;
  if (bytes < kMegabyteFrom) return std::to_string(bytes / 1024 + 1) + "KB";
  return std::to_string((bytes / 1024 + 1) / 1024 + 1) + "MB";
}

// Cuts to a whole number, so the bar grows in full units.
float TitleScene::DownloadBarWidth(float fraction) { return std::trunc(fraction * kDlBarWidth); }

std::string TitleScene::DownloadPercentText(float fraction) {
  // Cuts instead of rounding: a fraction of 0.999 still shows "99%".
  return std::to_string(static_cast<int>(fraction * 100)) + "%";
}

// Lookups such as findMethod go by these strings, so a handler called by name has to be listed
// here as well as declared.
WARDROBE_COMPONENT(TitleScene, "TitleScene") {
  t.base("ParentScene");
  t.field("m_menu", &TitleScene::m_menu);
  t.field("m_langBtn", &TitleScene::m_langBtn);
  t.field("m_otherMat", &TitleScene::m_otherMat);
  t.field("m_omakeImg", &TitleScene::m_omakeImg);
  t.field("m_dlBG", &TitleScene::m_dlBG);
  t.field("m_dlBar", &TitleScene::m_dlBar);
  t.field("m_btnText", &TitleScene::m_btnText);
  t.field("m_otherGame", &TitleScene::m_otherGame);
  t.field("m_dlText", &TitleScene::m_dlText);
  t.method("ButtonClick", &TitleScene::ButtonClick);
  t.method("OnButtonDown", &TitleScene::OnButtonDown);
  t.method("OnButtonUp", &TitleScene::OnButtonUp);
  t.method("MenuButtonClick", &TitleScene::MenuButtonClick);
  t.method("OnChangeLangClick", &TitleScene::OnChangeLangClick);
  t.method("OnOtherGameButton", &TitleScene::OnOtherGameButton);
  t.method("OnOtherGameClose", &TitleScene::OnOtherGameClose);
  t.method("OnBannerClick", &TitleScene::OnBannerClick);
  t.method("TwitterClick", &TitleScene::TwitterClick);
  t.method("OnCampainClick", &TitleScene::OnCampainClick);
  t.method("OnClearBtnClick", &TitleScene::OnClearBtnClick);
  t.method("OnBackKey", &TitleScene::OnBackKey);
  t.method("SetOmakeImg", &TitleScene::SetOmakeImg);
  t.method("ChangeSetLang", &TitleScene::ChangeSetLang);
}
