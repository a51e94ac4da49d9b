// KigaeScene's network machine: one request at a time on m_http, each phase sending and its
// next phase waiting for the reply. A refused one-time pass (400) on any call after the login
// logs in again and repeats the call kept in m_oldPhase.
#include "engine/core/log.h"
#include "src/dressup/kigae_scene.h"
#include "src/dressup/shop_reply.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"


// A reply without a whole-number "coin" entry leaves the balance as it is, so a missing value is
// never taken for zero.
void KigaeScene::TakeCoin(const nlohmann::json& data) {
  if (std::optional<int> coin = ReplyCoin(data)) SetCoin(*coin);
}

// Each request uses two numbers: the phase itself sends and moves to phase + 1, which polls m_http
// until the reply is in. Every sending phase except the login stores itself in m_oldPhase first,
// which is what lets a login resume it. For example, a refused purchase runs 400, 401, 0, 1 and
// then 400 again, and the form is built anew from the members as they are at that moment.
void KigaeScene::UpdateNet() {
  if (!m_http) return;
  switch (m_netPhase) {
    // The login leaves m_oldPhase alone. If it stored itself there, a successful login would lead
    // straight back to another login instead of to the interrupted call.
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
      // Sends the state wanted, the opposite of the local flag: 0 for a current favourite, 1
      // otherwise. The local flag flips only in OnOkiniiriReply, so a repeat after a new login
      // still asks for the same change.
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
      // Parsing the shop state looks up goal names in the server string file, so a finished reply
      // is held back until that file is ready. With no file object at all the reply is taken and
      // the names stay empty.
      if (m_netPhase == KIGAE_NET_GET_DATA_PHASE + 1 && m_serverStringFile && !m_serverStringFile->IsInit()) return;
      SetNetAnim(false);
      OnNetReply();
      return;
    default:
      return;
  }
}

// The login and code replies are passed on without the common error check because their handlers
// treat certain error numbers specially. A mail reply carries nothing to store, so success only
// returns the machine to idle.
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

// A user error here means the one-time pass was refused. Only m_netPhase changes, so m_oldPhase
// still names the call to repeat once OnLoginReply succeeds.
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
    // The same error number on the login itself concerns the saved id, not the pass, so the id is
    // cleared and the save queued rather than logging in again. Other errors keep the id.
    if (err == RESULT_ERROR_NO_USER_ERROR) {
      GlobalData::SetKigaePassID("");
      StartKigaeSave();
    }
    return HttpError(0);
  }
  const std::string& id = GlobalData::GetKigaePassID();
  // The pass for later calls joins the first 16 characters of the saved id with the "pass" text of
  // this reply, so it has to be rebuilt after every login.
  m_onePass = id.substr(0, 16) + m_http->GetResultDataText("pass").value_or("");
  if (engine::Label* text = m_idPassText.get()) text->SetText(id);
  // On the first login m_oldPhase still has its initial value, the GetData phase, so the shop
  // state is fetched next.
  m_netPhase = m_oldPhase;
}

void KigaeScene::OnGetDataReply() {
  TakeGetData(m_http->GetResultData());
}

void KigaeScene::TakeGetData(const nlohmann::json& data) {
  ShopData shop = ParseGetData(data, [&](int titleId) {
    std::string id = "ST_SERVER" + TevMain::TevNumberString(titleId, 3, 10);
    return m_serverStringFile ? m_serverStringFile->GetStringData(id) : std::string();
  });
  if (shop.coin) SetCoin(*shop.coin);
  m_getCoinData = std::move(shop.titles);
  // Goals this game has already met are marked before the panels are updated. The result is kept
  // because the report itself can only start at the end, when m_netPhase is set.
  bool report = ReachLocalGoals(m_getCoinData);
  UpdateCampaignPanels();

  // Both flag sets are replaced, not merged: an outfit missing from the reply loses its flag here
  // and gets it back only if the loop below finds it earned.
  GlobalData::ResetKigaeFlag();
  for (int id : shop.owned) GlobalData::SetKigaeFlag(id);
  GlobalData::ResetOkiniiriFlag();
  for (int id : shop.favourites) GlobalData::SetOkiniiriFlag(id);
  // Outfits earned in this game are owned whatever the server says.
  int cards = GlobalData::GetCardNum();
  for (int kind = 0; kind < KIGAE_KIND_MAX; ++kind) {
    for (const KigaeData& row : GlobalData::GetKigaeData(kind)) {
      // A negative flag marks a row earned by card count: with cardNum 30, 30 cards unlock it and
      // 29 do not, and a cardNum below 1 is never earned here. Other rows depend on their game
      // flag. A goal the server already lists as cleared stands in for either test, so this save
      // need not hold the progress itself.
      bool earned = row.flag < 0 ? row.cardNum >= 1 && (shop.cardGoal || cards >= row.cardNum)
                                 : shop.flagGoal || GlobalData::IsFlag(static_cast<FLAG_ID>(row.flag));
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
  // While the scene is still in its login phase the reply is applied without the result windows or
  // the coin popup.
  bool starting = m_phase == KIGAE_PARENT_SCENE_LOGIN_PHASE;
  // This has to be tested before the general error branch, which would pass it to
  // NetErrorOrRelogin. After the start it opens its own message.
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
  for (auto [id, kind] : ParseCodeGoals(data)) {
    if (GetCoinKind* goal = FindGoal(m_getCoinData, id, kind)) goal->clear = true;
    SetGoinGetKindOneClear(id, kind);
  }
  if (!starting) {
    // The outcome is graded in two steps: okNum below 1 gives the first message, okNum 1 with
    // getCoin 0 the second, and okNum 1 with getCoin 50 opens the popup showing 50. The popup
    // amount is display only, as the balance was already taken from "coin".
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
  // The "useCoin" entry is the proof of purchase. Without it the balance is still refreshed above,
  // but no outfit is granted and the buy button is switched off.
  if (!TevMain::GetJsonData(&data, "useCoin")) {
    if (engine::Button* buy = m_buyButton.get()) buy->SetInteractable(false);
    HttpError(11);
    return;
  }
  // The id is read again here rather than kept from the request, so m_sityakuId must not change
  // while the purchase is pending. The flag is set before the shop list and the picker are
  // refreshed, so that both can see the new outfit.
  GlobalData::SetKigaeFlag(m_sityakuId);
  StartKigaeSave();
  SetCoinUseList(m_setBtnGroup);
  RefreshPickerAfterBuy();
  StartWindow(GlobalData::GetStringData("ST_KIGAE053"), 0);
  m_netPhase = KIGAE_NET_WAIT_PHASE;
}

// Flips the local flag only now that the server has accepted the change, then shows exactly one of
// the two stars to match. As with a purchase, m_sityakuId must still be the outfit that was sent.
void KigaeScene::OnOkiniiriReply() {
  if (GlobalData::IsOkiniiriFlag(m_sityakuId)) GlobalData::UnsetOkiniiriFlag(m_sityakuId);
  else GlobalData::SetOkiniiriFlag(m_sityakuId);
  bool favourite = GlobalData::IsOkiniiriFlag(m_sityakuId);
  if (engine::Node* star = m_okiniiriStar.get()) star->setActive(favourite);
  if (engine::Node* star = m_notOkiniiriStar.get()) star->setActive(!favourite);
  m_netPhase = KIGAE_NET_WAIT_PHASE;
}
