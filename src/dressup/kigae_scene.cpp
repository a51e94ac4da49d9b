/*
 * Runs the dress-up shop screen as a set of phases. Each update first handles the queued save,
 * then the network step in m_netPhase, then the screen step in m_phase. Handlers that open a
 * dialog or start a request check m_phase first and then set a waiting phase, and UpdateScene
 * moves on from there once the answer, the fade or the network is done. Leaving goes through the
 * END_BO phases, which hold the scene until the save is on its way out and finished.
 */
#include "src/dressup/kigae_scene.h"

#include <regex>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/platform/services.h"
#include "src/dressup/show_node.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"

using dressup::Show;

namespace {

// The captions by m_fixedText index.
constexpr const char* kFixedTextIds[] = {
    "ST_KIGAE020", "ST_KIGAE021", "ST_KIGAE022", "ST_KIGAE023", "ST_KIGAE024", "ST_KIGAE025",
    "ST_KIGAE026", "ST_KIGAE027", "ST_KIGAE028", "ST_KIGAE029", "ST_KIGAE030", "ST_KIGAE031",
    "ST_KIGAE032", "ST_KIGAE033", "ST_KIGAE034", "ST_KIGAE035", "ST_KIGAE036", "ST_KIGAE037",
    "ST_KIGAE038",
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start and frame

void KigaeScene::start() {
  ParentScene::start();
  // The callback captures this, so onDestroy has to remove it with the id kept here.
  m_flushId = engine().addFlush([this] { return WriteQueuedSave(); });
  m_serverStringFile = std::make_unique<TevJsonString>("ServerString");
  for (const auto& n : m_AndroidBG) Show(n, true);
  for (const auto& n : m_iOSBG) Show(n, false);
  Show(m_buyBG, false);
  Show(m_accountBG, false);
  Show(m_coinUseInfoBG, false);
  Show(m_coinGetBG, false);
  for (size_t k = 0; k < m_changeText.size(); ++k) {
    if (!m_changeText[k]) continue;
    // Entry 0 has an id of its own; the others use the number k + 2, so entry 1 asks for number 3
    // and entry 5 for number 7.
    SetText(*m_changeText[k].get(), k == 0 ? std::string("ST_ACOUNT004")
                                     : "ST_KIGAE" + TevMain::TevNumberString(static_cast<int>(k) + 2, 3, 10));
  }
  for (size_t k = 0; k < m_fixedText.size() && k < std::size(kFixedTextIds); ++k)
    if (engine::Label* label = m_fixedText[k].get()) SetText(*label, kFixedTextIds[k]);
  if (KigaeList* list = m_kigae.get()) {
    // Set before the picker opens, so that its back and piece buttons reach this scene.
    if (!list->m_scene) list->m_scene = ref<ParentScene>();
    list->OnStart(false);
  }
  LoadCoinShopGroups();
  SetCoin(0);
}

void KigaeScene::update(float dt) {
  UpdateSave(dt);
  UpdateNet();
  UpdateScene();
}

void KigaeScene::onDestroy() { engine().removeFlush(m_flushId); }

// Limits how often the save is written. After a write the counter starts at kSaveInterval and
// changes made meanwhile are collected into the next one; after a quiet spell the counter is
// already down and a change is written on the next update.
void KigaeScene::UpdateSave(float dt) {
  if (m_saveKigaeCount <= 0) WriteQueuedSave();
  if (m_saveKigaeCount > 0) m_saveKigaeCount -= dt;
}

// Returns true while a write is running or has just been started, and false when nothing is left
// to write. It also serves as the engine's flush callback.
bool KigaeScene::WriteQueuedSave() {
  // Two writes must not overlap, so a queued change keeps its flag and waits for the running one
  // to end.
  if (m_kigaeFile && !m_kigaeFile->IsEnd()) return true;
  if (!m_saveKigaeData) return false;
  StartSaveKigaeData();
  m_saveKigaeData = false;
  m_saveKigaeCount = kSaveInterval;
  return true;
}

void KigaeScene::UpdateScene() {
  switch (m_phase) {
    case KIGAE_PARENT_SCENE_LOGIN_PHASE: {
      KigaeList* list = m_kigae.get();
      bool picker = !list || (!list->IsAnim() && list->IsLoadEnd());
      // The screen stays behind the loading display until the picker has its groups and table, the
      // four coin shop groups have arrived and the network is idle. A scene without a picker does
      // not wait for one.
      if (picker && m_groupsArrived == 4 && IsNetIdle()) {
        SetLoadingVisible(false);
        BWIn(kFadeTime);
        m_phase = 1;
      }
      return;
    }
    case 1:
      if (!IsBWOIEnd() || IsWindow()) return;
      // Without a pass id there is no account to show, so the scene leaves again, after any open
      // window has been closed.
      m_phase = GlobalData::GetKigaePassID().empty() ? KIGAE_PARENT_SCENE_END_BO_PHASE
                                                     : KIGAE_PARENT_SCENE_WAIT_PHASE;
      return;
    case KIGAE_PARENT_SCENE_END_BO_PHASE:
      BlackOut(kFadeTime);
      // Ends the save interval early, so a queued change is written on the next update instead of
      // holding up the exit.
      m_saveKigaeCount = 0;
      m_phase = KIGAE_PARENT_SCENE_END_BO_PHASE + 1;
      return;
    case KIGAE_PARENT_SCENE_END_BO_PHASE + 1: {
      bool writing = m_kigaeFile && !m_kigaeFile->IsEnd();
      // The title scene is requested only when the fade is over, no window is open, nothing is
      // queued and the last write has ended; leaving sooner could lose the latest change.
      if (!IsBWOIEnd() || IsWindow() || m_saveKigaeData || writing) return;
      SetLoadingVisible(true);
      NextScene(TITLE_SCENE_ID);
      // Moves past this case so that NextScene is not called again on the next frame.
      m_phase = KIGAE_PARENT_SCENE_END_BO_PHASE + 2;
      return;
    }
    case KIGAE_PARENT_SCENE_END_ANSWER_WAIT_PHASE: {
      int answer = GetWindowSelectButton();
      // Button 0 leaves and button 1 stays; other values mean no answer yet, so the phase is kept.
      if (answer == 0) m_phase = KIGAE_PARENT_SCENE_END_BO_PHASE;
      else if (answer == 1) m_phase = KIGAE_PARENT_SCENE_WAIT_PHASE;
      return;
    }
    case KIGAE_PARENT_SCENE_RELOAD_WAIT_PHASE:
      if (IsNetIdle()) m_phase = KIGAE_PARENT_SCENE_WAIT_PHASE;
      return;
    case KIGAE_PARENT_SCENE_LOGOUT_WAIT_PHASE: {
      int answer = GetWindowSelectButton();
      if (answer == 0) {
        // The data is reset before the save is requested, so that the emptied state is what gets
        // written. The exit phase then waits for that write.
        GlobalData::ResetKigaeSaveData();
        StartKigaeSave();
        m_phase = KIGAE_PARENT_SCENE_END_BO_PHASE;
      } else if (answer == 1) {
        m_phase = KIGAE_PARENT_SCENE_WAIT_PHASE;
      }
      return;
    }
    case KIGAE_PARENT_SCENE_ACCOUNT_MAIL_SEND_WAIT_PHASE:
      if (!IsNetIdle()) return;
      // The confirmation is shown only when the request ended in the normal waiting phase; after
      // HttpError the phase differs and its own message has been given. Either way the player
      // returns to the account page.
      if (m_netPhase == KIGAE_NET_WAIT_PHASE) StartWindow(GlobalData::GetStringData("ST_ACOUNT017"), 0);
      m_phase = KIGAE_PARENT_SCENE_ACCOUNT_WAIT_PHASE;
      return;
    default:
      UpdateCoinShop();
      return;
  }
}

// Adds the player's pass to the form of a request. Without an m_http component nothing is sent and
// m_netPhase is left as it was.
void KigaeScene::StartHttpId(std::string_view url, TevForm form) {
  if (!m_http) return;
  form.AddField("IdPass", m_onePass);
  StartHttp(*m_http.get(), url, std::move(form));
}

void KigaeScene::HttpError(int n) {
  if (m_http) HttpErrorMessage(*m_http.get(), n);
  // Set even when there is no component to show the message, so the network step does not stay in
  // its request.
  m_netPhase = KIGAE_NET_ERROR_PHASE;
}

std::string KigaeScene::GetNowCode() { return GlobalData::GetNowCode(); }

void KigaeScene::SetCoin(int64_t coin) {
  m_coin = static_cast<int>(coin);
  if (engine::Label* text = m_coinText.get()) text->SetText(std::to_string(m_coin));
}

std::vector<int> KigaeScene::OwnedIds() const {
  std::vector<int> owned;
  auto add = [&](int id) {
    // The search for a duplicate is needed because a priced built-in piece is in the outfit table
    // and also merged into the picker's shop list; its id must appear once.
    if (id >= 0 && GlobalData::IsKigaeFlag(id) && std::find(owned.begin(), owned.end(), id) == owned.end())
      owned.push_back(id);
  };
  for (int kind = 0; kind < KIGAE_KIND_MAX; ++kind) {
    for (const KigaeData& row : GlobalData::GetKigaeData(kind)) add(row.id);
    if (const KigaeList* list = m_kigae.get())
      for (const ServerKigaeData& row : list->GetServerKigaeData(kind)) add(row.id);
  }
  std::sort(owned.begin(), owned.end());
  return owned;
}

void KigaeScene::AddStateJson(nlohmann::json& out) const {
  out["coin"] = m_coin;
  out["owned"] = OwnedIds();
}

// ---------------------------------------------------------------------------------------------
// Handlers

void KigaeScene::OnBackBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_WAIT_PHASE) return;
  CancelSePlay();
  StartYNWindow(GlobalData::GetStringData("ST_KIGAE001"));
  m_phase = KIGAE_PARENT_SCENE_END_ANSWER_WAIT_PHASE;
}

void KigaeScene::OnReloadBtn() {
  // The network has to be idle because m_netPhase is overwritten below, which would cut off a
  // running request.
  if (m_phase != KIGAE_PARENT_SCENE_WAIT_PHASE || !IsNetIdle()) return;
  KetteiSePlay();
  m_phase = KIGAE_PARENT_SCENE_RELOAD_WAIT_PHASE;
  m_netPhase = KIGAE_NET_GET_DATA_PHASE;
}

void KigaeScene::OnLogOut() {
  if (m_phase != KIGAE_PARENT_SCENE_WAIT_PHASE) return;
  KetteiSePlay();
  StartYNWindow(GlobalData::GetStringData("ST_ACOUNT018"));
  m_phase = KIGAE_PARENT_SCENE_LOGOUT_WAIT_PHASE;
}

void KigaeScene::OnAccountBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_WAIT_PHASE) return;
  KetteiSePlay();
  if (engine::Label* text = m_mailErrorText.get()) text->SetText("");
  if (engine::TextInput* field = m_mailField.get()) field->SetText("");
  // The field was just emptied, so sending stays disabled until OnChangeMailAddressInputText sees
  // a valid address.
  if (engine::Button* btn = m_mailBtn.get()) btn->SetInteractable(false);
  Show(m_accountBG, true);
  m_phase = KIGAE_PARENT_SCENE_ACCOUNT_WAIT_PHASE;
}

void KigaeScene::OnAccountBackBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_ACCOUNT_WAIT_PHASE) return;
  CancelSePlay();
  Show(m_accountBG, false);
  m_phase = KIGAE_PARENT_SCENE_WAIT_PHASE;
}

void KigaeScene::OnClipBoardCopy() {
  KetteiSePlay();
  engine::platform::setClipboardText(GlobalData::GetKigaePassID());
}

bool KigaeScene::IsMailAddress(const std::string& text) {
  static const std::regex kMail(R"(^[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,4}$)", std::regex::icase);
  return text.find('\n') == std::string::npos && std::regex_match(text, kMail);
}

void KigaeScene::OnChangeMailAddressInputText() {
  const engine::TextInput* field = m_mailField.get();
  if (engine::Button* btn = m_mailBtn.get()) btn->SetInteractable(field && IsMailAddress(field->text));
}

void KigaeScene::OnMailAddressBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_ACCOUNT_WAIT_PHASE || !IsNetIdle()) return;
  const engine::TextInput* field = m_mailField.get();
  // The address is checked again here, so the request does not depend on the button having been
  // disabled in time.
  if (!field || !IsMailAddress(field->text)) return;
  KetteiSePlay();
  m_phase = KIGAE_PARENT_SCENE_ACCOUNT_MAIL_SEND_WAIT_PHASE;
  m_netPhase = KIGAE_NET_SET_MAIL_PHASE;
}

void KigaeScene::OnGetCoinBack() {
  KetteiSePlay();
  Show(m_coinGetBG, false);
}

// These strings are the names by which fields and button handlers are bound, so renaming one also
// means changing whatever refers to it by that name.
WARDROBE_COMPONENT(KigaeScene, "KigaeScene") {
  t.base("ParentScene");
  t.field("m_kigae", &KigaeScene::m_kigae);
  t.field("m_http", &KigaeScene::m_http);
  t.field("m_changeText", &KigaeScene::m_changeText);
  t.field("m_fixedText", &KigaeScene::m_fixedText);
  t.field("m_idPassText", &KigaeScene::m_idPassText);
  t.field("m_mailErrorText", &KigaeScene::m_mailErrorText);
  t.field("m_coinText", &KigaeScene::m_coinText);
  t.field("m_coinGetText", &KigaeScene::m_coinGetText);
  t.field("m_mailField", &KigaeScene::m_mailField);
  t.field("m_accountBG", &KigaeScene::m_accountBG);
  t.field("m_coinGetBG", &KigaeScene::m_coinGetBG);
  t.field("m_mailBtn", &KigaeScene::m_mailBtn);
  t.field("m_iOSBG", &KigaeScene::m_iOSBG);
  t.field("m_AndroidBG", &KigaeScene::m_AndroidBG);
  t.field("m_buyBG", &KigaeScene::m_buyBG);
  t.field("m_coinUseKindBG", &KigaeScene::m_coinUseKindBG);
  t.field("m_coinSaveBG", &KigaeScene::m_coinSaveBG);
  t.field("m_coinUseSelectBG", &KigaeScene::m_coinUseSelectBG);
  t.field("m_coinUseSceleListParent", &KigaeScene::m_coinUseSceleListParent);
  t.field("m_buyScroll", &KigaeScene::m_buyScroll);
  t.field("m_sityakuBG", &KigaeScene::m_sityakuBG);
  t.field("m_sityakuChara", &KigaeScene::m_sityakuChara);
  t.field("m_sityakuCoinText", &KigaeScene::m_sityakuCoinText);
  t.field("m_buyButton", &KigaeScene::m_buyButton);
  t.field("m_okiniiriStar", &KigaeScene::m_okiniiriStar);
  t.field("m_notOkiniiriStar", &KigaeScene::m_notOkiniiriStar);
  t.field("m_getCoinField", &KigaeScene::m_getCoinField);
  t.field("m_getCoinBtn", &KigaeScene::m_getCoinBtn);
  t.field("m_coinUseInfoBG", &KigaeScene::m_coinUseInfoBG);
  t.field("m_getCoinParent", &KigaeScene::m_getCoinParent);
  t.method("OnBackBtn", &KigaeScene::OnBackBtn);
  t.method("OnReloadBtn", &KigaeScene::OnReloadBtn);
  t.method("OnLogOut", &KigaeScene::OnLogOut);
  t.method("OnAccountBtn", &KigaeScene::OnAccountBtn);
  t.method("OnAccountBackBtn", &KigaeScene::OnAccountBackBtn);
  t.method("OnClipBoardCopy", &KigaeScene::OnClipBoardCopy);
  t.method("OnMailAddressBtn", &KigaeScene::OnMailAddressBtn);
  t.method("OnChangeMailAddressInputText", &KigaeScene::OnChangeMailAddressInputText);
  t.method("OnGetCoinBack", &KigaeScene::OnGetCoinBack);
  t.method("OnBuyBtn", &KigaeScene::OnBuyBtn);
  t.method("OnBuyBackBtn", &KigaeScene::OnBuyBackBtn);
  t.method("OnBuyTag", &KigaeScene::OnBuyTag);
  t.method("OnCoinUseKindBtn", &KigaeScene::OnCoinUseKindBtn);
  t.method("OnCoinUseListBackBtn", &KigaeScene::OnCoinUseListBackBtn);
  t.method("OnSityakuBackBtn", &KigaeScene::OnSityakuBackBtn);
  t.method("OnOkigaeBuyBtn", &KigaeScene::OnOkigaeBuyBtn);
  t.method("OnOkiniiriBtn", &KigaeScene::OnOkiniiriBtn);
  t.method("OnGetCoinBtn", &KigaeScene::OnGetCoinBtn);
  t.method("OnChangeGetCoinText", &KigaeScene::OnChangeGetCoinText);
  t.method("OnCoinUseInfo", &KigaeScene::OnCoinUseInfo);
  t.method("OnCoinUseInfoBack", &KigaeScene::OnCoinUseInfoBack);
}
