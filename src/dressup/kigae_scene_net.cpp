// KigaeScene's network machine: one request at a time on m_http, each phase sending and its
// next phase waiting for the reply. A refused one-time pass (400) on any call after the login
// logs in again and repeats the call kept in m_oldPhase.
#include "engine/core/log.h"
#include "src/dressup/kigae_scene.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"

namespace {

// A reply count: absent or negative counts as 0.
int64_t Count(const nlohmann::json& data, const std::string& key) {
  return std::max<int64_t>(0, TevMain::GetJsonDataNum(&data, key));
}

const nlohmann::json* Entry(const nlohmann::json& data, const std::string& key, int64_t n) {
  return TevMain::GetJsonData(&data, key + std::to_string(n));
}

// Coins change only on a reply that states them.
void TakeCoinInto(const nlohmann::json& data, int& coin, bool& changed) {
  const nlohmann::json* value = TevMain::GetJsonData(&data, "coin");
  changed = value && value->is_number_integer();
  if (changed) coin = static_cast<int>(value->get<int64_t>());
}

int Num(const nlohmann::json* map, std::string_view key) {
  return static_cast<int>(TevMain::GetJsonDataNum(map, key));
}

// This game's own campaign title and its goals as this device reaches them.
constexpr int kThisGameTitle = 1;
constexpr int kFlagGoal = 1;  // the first ending
constexpr int kCardGoal = 2;  // the true ending

bool LocalGoalHolds(int kind) {
  switch (kind) {
    case 0:
    case 3:  // the answer unlock, always available
    case 4:  // memo saving, always available
      return true;
    case kFlagGoal: return GlobalData::IsFlag(FLAG_ID_CLEAR);
    case kCardGoal: return GlobalData::IsFlag(FLAG_ID_SCRIPT_SP_003);
    default: return false;
  }
}

}  // namespace

void KigaeScene::TakeCoin(const nlohmann::json& data) {
  int coin = m_coin;
  bool changed = false;
  TakeCoinInto(data, coin, changed);
  if (changed) SetCoin(coin);
}

void KigaeScene::UpdateNet() {
  if (!m_http) return;
  switch (m_netPhase) {
    case KIGAE_NET_LOGIN_PHASE: {
      SetNetAnim(true);
      TevForm form;
      form.AddField("IdPass", GlobalData::GetKigaePassID());
      StartHttp(*m_http.get(), "Login", std::move(form));
      m_netPhase = KIGAE_NET_LOGIN_PHASE + 1;
      return;
    }
    case KIGAE_NET_GET_DATA_PHASE:
      m_oldPhase = m_netPhase;
      SetNetAnim(true);
      StartHttpId("GetData", {});
      m_netPhase = KIGAE_NET_GET_DATA_PHASE + 1;
      return;
    case KIGAE_NET_SET_CODE_PHASE: {
      m_oldPhase = m_netPhase;
      SetNetAnim(true);
      TevForm form;
      form.AddField("Code", m_setCode);
      StartHttpId("Code", std::move(form));
      m_netPhase = KIGAE_NET_SET_CODE_PHASE + 1;
      return;
    }
    case KIGAE_NET_SET_MAIL_PHASE: {
      m_oldPhase = m_netPhase;
      SetNetAnim(true);
      TevForm form;
      form.AddField("Mail", m_mailField ? m_mailField.get()->text : std::string());
      StartHttpId("SetMail", std::move(form));
      m_netPhase = KIGAE_NET_SET_MAIL_PHASE + 1;
      return;
    }
    case KIGAE_NET_SET_BUY_PHASE: {
      m_oldPhase = m_netPhase;
      SetNetAnim(true);
      TevForm form;
      form.AddField("Id", m_sityakuId);
      StartHttpId("BuyOkigae", std::move(form));
      m_netPhase = KIGAE_NET_SET_BUY_PHASE + 1;
      return;
    }
    case KIGAE_NET_SET_OKINIIRI_PHASE: {
      m_oldPhase = m_netPhase;
      SetNetAnim(true);
      TevForm form;
      form.AddField("ID", m_sityakuId);
      form.AddField("Flag", GlobalData::IsOkiniiriFlag(m_sityakuId) ? 0 : 1);
      StartHttpId("SetOkiniiri", std::move(form));
      m_netPhase = KIGAE_NET_SET_OKINIIRI_PHASE + 1;
      return;
    }
    case KIGAE_NET_LOGIN_PHASE + 1:
    case KIGAE_NET_GET_DATA_PHASE + 1:
    case KIGAE_NET_SET_CODE_PHASE + 1:
    case KIGAE_NET_SET_MAIL_PHASE + 1:
    case KIGAE_NET_SET_BUY_PHASE + 1:
    case KIGAE_NET_SET_OKINIIRI_PHASE + 1:
      if (!m_http->IsEnd()) return;
      if (m_netPhase == KIGAE_NET_GET_DATA_PHASE + 1 && m_serverStringFile && !m_serverStringFile->IsInit()) return;
      SetNetAnim(false);
      OnNetReply();
      return;
    default:
      return;
  }
}

void KigaeScene::OnNetReply() {
  bool ok = m_http->GetErrorNo() == RESULT_ERROR_NO_NON;
  switch (m_netPhase) {
    case KIGAE_NET_LOGIN_PHASE + 1: return OnLoginReply();
    case KIGAE_NET_GET_DATA_PHASE + 1:
      if (!ok) return NetErrorOrRelogin();
      return OnGetDataReply();
    case KIGAE_NET_SET_CODE_PHASE + 1: return OnCodeReply();
    case KIGAE_NET_SET_MAIL_PHASE + 1:
      if (!ok) return NetErrorOrRelogin();
      m_netPhase = KIGAE_NET_WAIT_PHASE;
      return;
    case KIGAE_NET_SET_BUY_PHASE + 1:
      if (!ok) return NetErrorOrRelogin();
      return OnBuyReply();
    case KIGAE_NET_SET_OKINIIRI_PHASE + 1:
      if (!ok) return NetErrorOrRelogin();
      return OnOkiniiriReply();
    default:
      return;
  }
}

void KigaeScene::NetErrorOrRelogin() {
  if (m_http->GetErrorNo() == RESULT_ERROR_NO_USER_ERROR) {
    m_netPhase = KIGAE_NET_LOGIN_PHASE;
    return;
  }
  HttpError(0);
}

void KigaeScene::OnLoginReply() {
  TEV_RESULT_ERROR_NO err = m_http->GetErrorNo();
  if (err != RESULT_ERROR_NO_NON) {
    if (err == RESULT_ERROR_NO_USER_ERROR) {
      GlobalData::SetKigaePassID("");
      StartKigaeSave();
    }
    return HttpError(0);
  }
  const std::string& id = GlobalData::GetKigaePassID();
  m_onePass = id.substr(0, 16) + m_http->GetResultDataText("pass").value_or("");
  if (engine::Label* text = m_idPassText.get()) text->SetText(id);
  m_netPhase = m_oldPhase;
}

void KigaeScene::OnGetDataReply() {
  TakeGetData(m_http->GetResultData());
}

void KigaeScene::TakeGetData(const nlohmann::json& data) {
  TakeCoin(data);

  m_getCoinData.clear();
  for (int64_t n = 0, count = Count(data, "getCoinTitleNum"); n < count; ++n) {
    const nlohmann::json* map = Entry(data, "getCoinTitle", n);
    GetCoinTitle title;
    title.id = Num(map, "id");
    title.title = TevMain::GetJsonDataText(map, "title").value_or("");
    title.Android = TevMain::GetJsonDataText(map, "Android").value_or("");
    title.iOS = TevMain::GetJsonDataNum(map, "iOS");
    m_getCoinData.push_back(std::move(title));
  }
  auto findTitle = [&](int id) -> GetCoinTitle* {
    for (GetCoinTitle& t : m_getCoinData)
      if (t.id == id) return &t;
    return nullptr;
  };
  auto findGoal = [](GetCoinTitle* title, int kind) -> GetCoinKind* {
    if (!title) return nullptr;
    for (GetCoinKind& goal : title->kind)
      if (goal.kind == kind) return &goal;
    return nullptr;
  };
  for (int64_t n = 0, count = Count(data, "getCoinKindNum"); n < count; ++n) {
    const nlohmann::json* map = Entry(data, "getCoinKind", n);
    GetCoinTitle* title = findTitle(Num(map, "id"));
    if (!title) continue;
    GetCoinKind goal;
    goal.kind = Num(map, "kind");
    std::string stringId = "ST_SERVER" + TevMain::TevNumberString(Num(map, "titleID"), 3, 10);
    goal.title = m_serverStringFile ? m_serverStringFile->GetStringData(stringId) : "";
    goal.coin = Num(map, "coin");
    title->kind.push_back(std::move(goal));
  }
  bool flagGoal = false, cardGoal = false;
  for (int64_t n = 0, count = Count(data, "getCoinNum"); n < count; ++n) {
    const nlohmann::json* map = Entry(data, "getCoin", n);
    int id = Num(map, "id"), kind = Num(map, "kind");
    if (GetCoinKind* goal = findGoal(findTitle(id), kind)) {
      goal->clear = true;
      if (id == kThisGameTitle && kind == kFlagGoal) flagGoal = true;
      if (id == kThisGameTitle && kind == kCardGoal) cardGoal = true;
    }
  }
  bool report = false;
  if (GetCoinTitle* own = findTitle(kThisGameTitle)) {
    for (GetCoinKind& goal : own->kind) {
      if (goal.clear || !LocalGoalHolds(goal.kind)) continue;
      goal.clear = true;
      report = true;
    }
  }
  UpdateCampaignPanels();

  GlobalData::ResetKigaeFlag();
  for (int64_t n = 0, count = Count(data, "KigaeNum"); n < count; ++n) {
    int64_t id = TevMain::GetJsonDataNum(&data, "kigae" + std::to_string(n));
    if (id >= 0 && id < GLOBAL_DATA_CONST::KIGAE_FLAG_MAX) GlobalData::SetKigaeFlag(static_cast<int>(id));
  }
  GlobalData::ResetOkiniiriFlag();
  for (int64_t n = 0, count = Count(data, "OkiniiriNum"); n < count; ++n) {
    int64_t id = TevMain::GetJsonDataNum(&data, "Okiniiri" + std::to_string(n));
    if (id >= 0 && id < GLOBAL_DATA_CONST::KIGAE_FLAG_MAX) GlobalData::SetOkiniiriFlag(static_cast<int>(id));
  }

  int cards = GlobalData::GetCardNum();
  for (int kind = 0; kind < KIGAE_KIND_MAX; ++kind) {
    for (const KigaeData& row : GlobalData::GetKigaeData(kind)) {
      bool earned = row.flag < 0 ? row.cardNum >= 1 && (cardGoal || cards >= row.cardNum)
                                 : flagGoal || GlobalData::IsFlag(static_cast<FLAG_ID>(row.flag));
      if (earned) GlobalData::SetKigaeFlag(row.id);
    }
  }
  StartKigaeSave();
  // The picker's open row follows what is owned now.
  if (KigaeList* list = m_kigae.get(); list && list->GetSelectKind() >= 0) list->SetListKind(list->GetSelectKind());

  if (report) {
    m_setCode = GetNowCode();
    m_netPhase = KIGAE_NET_SET_CODE_PHASE;
  } else {
    m_netPhase = KIGAE_NET_WAIT_PHASE;
  }
}

void KigaeScene::OnCodeReply() {
  TEV_RESULT_ERROR_NO err = m_http->GetErrorNo();
  bool starting = m_phase == KIGAE_PARENT_SCENE_LOGIN_PHASE;
  if (err == RESULT_ERROR_NO_CODE_COUNT) {
    if (!starting) {
      StartWindow(GlobalData::GetStringData("ST_ERROR010"), 0);
      m_netPhase = KIGAE_NET_ERROR_PHASE;
    } else {
      HttpError(0);
    }
    return;
  }
  if (err != RESULT_ERROR_NO_NON) return NetErrorOrRelogin();
  const nlohmann::json& data = m_http->GetResultData();
  TakeCoin(data);
  for (int64_t n = 0, count = Count(data, "codeNum"); n < count; ++n) {
    const nlohmann::json* map = Entry(data, "code", n);
    int id = Num(map, "id"), kind = Num(map, "kind");
    for (GetCoinTitle& title : m_getCoinData) {
      if (title.id != id) continue;
      for (GetCoinKind& goal : title.kind)
        if (goal.kind == kind) {
          goal.clear = true;
          break;
        }
      break;
    }
    SetGoinGetKindOneClear(id, kind);
  }
  if (!starting) {
    if (TevMain::GetJsonDataNum(&data, "okNum") < 1) {
      StartWindow(GlobalData::GetStringData("ST_ERROR008"), 0);
    } else if (int64_t got = TevMain::GetJsonDataNum(&data, "getCoin"); got < 1) {
      StartWindow(GlobalData::GetStringData("ST_ERROR009"), 0);
    } else {
      if (engine::Label* text = m_coinGetText.get()) text->SetText(std::to_string(got));
      if (engine::Node* popup = m_coinGetBG.get()) popup->setActive(true);
    }
  }
  m_netPhase = KIGAE_NET_WAIT_PHASE;
}

void KigaeScene::OnBuyReply() {
  const nlohmann::json& data = m_http->GetResultData();
  TakeCoin(data);
  if (!TevMain::GetJsonData(&data, "useCoin")) {
    if (engine::Button* buy = m_buyButton.get()) buy->SetInteractable(false);
    HttpError(11);
    return;
  }
  GlobalData::SetKigaeFlag(m_sityakuId);
  StartKigaeSave();
  SetCoinUseList(m_setBtnGroup);
  RefreshPickerAfterBuy();
  StartWindow(GlobalData::GetStringData("ST_KIGAE053"), 0);
  m_netPhase = KIGAE_NET_WAIT_PHASE;
}

void KigaeScene::OnOkiniiriReply() {
  if (GlobalData::IsOkiniiriFlag(m_sityakuId)) GlobalData::UnsetOkiniiriFlag(m_sityakuId);
  else GlobalData::SetOkiniiriFlag(m_sityakuId);
  bool favourite = GlobalData::IsOkiniiriFlag(m_sityakuId);
  if (engine::Node* star = m_okiniiriStar.get()) star->setActive(favourite);
  if (engine::Node* star = m_notOkiniiriStar.get()) star->setActive(!favourite);
  m_netPhase = KIGAE_NET_WAIT_PHASE;
}
