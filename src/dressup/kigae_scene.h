// KigaeScene: the dress-up shop screen. On entry it logs in with the saved account id, fetches
// the account's shop state ("GetData": coins, owned outfits, favourites, the coin campaign),
// unlocks the outfits earned in this game and reports newly reached campaign goals with the
// progress code. The player dresses the cat and the bear with every owned outfit (the picker in
// shop mode), buys outfits with coins in the coin shop window, follows the campaign, registers
// a mail address, copies the id, reloads, logs out or leaves.
//
// Two phase numbers run side by side: the scene phase (windows and flow) and the network phase
// (one request at a time on m_http). Coins and ownership change only on a reply that confirms
// them. Main thread only. The coin shop window's handlers live in coin_shop.cpp, the network
// machine in kigae_scene_net.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_input.h"
#include "src/dressup/coin_campaign.h"
#include "src/dressup/kigae_list.h"
#include "src/dressup/oshare_chara.h"
#include "src/frame/parent_scene.h"
#include "src/net/tev_http.h"
#include "src/state/tev_json_file.h"

enum KIGAE_PARENT_SCENE_PHASE : int {
  KIGAE_PARENT_SCENE_LOGIN_PHASE = 0,
  KIGAE_PARENT_SCENE_END_BO_PHASE = 100,
  KIGAE_PARENT_SCENE_WAIT_PHASE = 200,
  KIGAE_PARENT_SCENE_END_ANSWER_WAIT_PHASE = 210,
  KIGAE_PARENT_SCENE_RELOAD_WAIT_PHASE = 220,
  KIGAE_PARENT_SCENE_LOGOUT_WAIT_PHASE = 230,
  KIGAE_PARENT_SCENE_ACCOUNT_WAIT_PHASE = 300,
  KIGAE_PARENT_SCENE_ACCOUNT_MAIL_SEND_WAIT_PHASE = 310,
  KIGAE_PARENT_SCENE_BUY_WAIT_PHASE = 400,
  KIGAE_PARENT_SCENE_GET_COIN_URL_WAIT_PHASE = 410,
  KIGAE_PARENT_SCENE_SEND_GET_COIN_WAIT_PHASE = 420,
  KIGAE_PARENT_SCENE_SEND_BUY_WAIT_PHASE = 430,
  KIGAE_PARENT_SCENE_SEND_OKINIIRI_WAIT_PHASE = 440,
};

enum KIGAE_NET_PHASE : int {
  KIGAE_NET_ERROR_PHASE = -2,
  KIGAE_NET_WAIT_PHASE = -1,
  KIGAE_NET_LOGIN_PHASE = 0,
  KIGAE_NET_GET_DATA_PHASE = 100,
  KIGAE_NET_SET_CODE_PHASE = 200,
  KIGAE_NET_SET_MAIL_PHASE = 300,
  KIGAE_NET_SET_BUY_PHASE = 400,
  KIGAE_NET_SET_OKINIIRI_PHASE = 500,
};

class KigaeScene : public ParentScene {
 public:
  static constexpr float kFadeTime = 0.5f;
  static constexpr float kSaveInterval = 30;
  // The app market's page for a package id (a campaign title's "Android" text).
  static constexpr const char* kMarketPackagePage = "https://play.google.com/store/apps/details?id=";

  // Set in the scene.
  engine::Ref<KigaeList> m_kigae;
  engine::Ref<TevHttp> m_http;
  std::vector<engine::Ref<engine::Label>> m_changeText;
  // The other fixed captions of the shop's windows, by the table in kigae_scene.cpp.
  std::vector<engine::Ref<engine::Label>> m_fixedText;
  engine::Ref<engine::Label> m_idPassText;
  engine::Ref<engine::Label> m_mailErrorText;
  engine::Ref<engine::Label> m_coinText;
  engine::Ref<engine::Label> m_coinGetText;
  engine::Ref<engine::TextInput> m_mailField;
  engine::Ref<engine::Node> m_accountBG;
  engine::Ref<engine::Node> m_coinGetBG;
  engine::Ref<engine::Button> m_mailBtn;
  std::vector<engine::Ref<engine::Node>> m_iOSBG, m_AndroidBG;
  // Coin shop window.
  engine::Ref<engine::Node> m_buyBG;
  engine::Ref<engine::Node> m_coinUseKindBG;
  engine::Ref<engine::Node> m_coinSaveBG;
  engine::Ref<engine::Node> m_coinUseSelectBG;
  engine::Ref<engine::Node> m_coinUseSceleListParent;
  engine::Ref<engine::ScrollView> m_buyScroll;
  engine::Ref<engine::Node> m_sityakuBG;
  engine::Ref<OshareChara> m_sityakuChara;
  engine::Ref<engine::Label> m_sityakuCoinText;
  engine::Ref<engine::Button> m_buyButton;
  engine::Ref<engine::Node> m_okiniiriStar, m_notOkiniiriStar;
  engine::Ref<engine::TextInput> m_getCoinField;
  engine::Ref<engine::Button> m_getCoinBtn;
  engine::Ref<engine::Node> m_coinUseInfoBG;
  engine::Ref<engine::Node> m_getCoinParent;  // its first child holds the campaign panels

  int m_phase = KIGAE_PARENT_SCENE_LOGIN_PHASE;
  int m_netPhase = KIGAE_NET_LOGIN_PHASE;
  int m_oldPhase = KIGAE_NET_GET_DATA_PHASE;
  std::string m_onePass;
  std::string m_setCode;
  int m_coin = 0;
  std::vector<GetCoinTitle> m_getCoinData;
  std::string m_getCoinUrl;
  bool m_saveKigaeData = false;
  float m_saveKigaeCount = 0;
  int m_flushId = 0;  // WriteQueuedSave as the engine's flush step: quitting skips the 30 s
  std::vector<engine::Ref<CoinGetOne>> m_coinGetObject;
  std::array<engine::Ref<engine::Node>, KIGAE_KIND_MAX> m_btnGroup;
  int m_setBtnGroup = -1;
  int m_sityakuId = -1;
  std::unique_ptr<TevJsonString> m_serverStringFile;

  // A write of "kigaeSave.bin" (at most one every 30 s; the picker calls it after a change).
  void StartKigaeSave() { m_saveKigaeData = true; }
  void StartHttpId(std::string_view url, TevForm form);
  void HttpError(int n);
  static std::string GetNowCode();
  bool IsNetIdle() const { return m_netPhase < 0; }

  // Handlers bound in the scene.
  void OnBackBtn();
  void OnReloadBtn();
  void OnLogOut();
  void OnAccountBtn();
  void OnAccountBackBtn();
  void OnClipBoardCopy();
  void OnMailAddressBtn();
  void OnChangeMailAddressInputText();
  void OnGetCoinBack();
  // Coin shop (coin_shop.cpp).
  void OnBuyBtn();
  void OnBuyBackBtn();
  void OnBuyTag(int no);
  void OnCoinUseKindBtn(int no);
  void OnCoinUseListBackBtn();
  void OnCoinUseListBtn(int id);
  void OnSityakuBackBtn();
  void OnOkigaeBuyBtn();
  void OnOkiniiriBtn();
  void OnGetCoinBtn();
  void OnChangeGetCoinText();
  void OnCoinUseInfo();
  void OnCoinUseInfoBack();
  // Campaign (coin_campaign.cpp).
  void SetCoinGetKind(CoinGetOne& panel, const GetCoinTitle& title);
  void SetCoinGetPos();
  void SetGoinGetKindOneClear(int id, int kind);
  void OnGetCoinBanner(int no);

  // The coin shop list for kind `no` (5 or more: the favourites).
  void SetCoinUseList(int no);
  // The owned outfit ids, in id order (the harness dump's "owned").
  std::vector<int> OwnedIds() const;
  // "coin" (the balance the scene holds) and "owned" (the owned outfit ids).
  void AddStateJson(nlohmann::json& out) const override;
  // Whether the mail field's text is an address the send button accepts.
  static bool IsMailAddress(const std::string& text);

 protected:
  void start() override;
  void update(float dt) override;
  void onDestroy() override;

 private:
  void UpdateSave(float dt);
  // Starts the queued write unless one is running; true while a write is queued or running.
  bool WriteQueuedSave();
  void UpdateScene();
  void UpdateCoinShop();
  // kigae_scene_net.cpp
  void UpdateNet();
  void OnNetReply();
  void OnLoginReply();
  void OnGetDataReply();
  void OnCodeReply();
  void OnBuyReply();
  void OnOkiniiriReply();
  void TakeGetData(const nlohmann::json& data);
  void SetCoin(int64_t coin);
  void TakeCoin(const nlohmann::json& data);
  void NetErrorOrRelogin();
  // coin_campaign.cpp
  void UpdateCampaignPanels();
  void OnCampaignPanelArrived(int titleId, engine::AssetLoad& load);

  void LoadCoinShopGroups();
  void ReturnListButtons();
  void RefreshPickerAfterBuy();
  std::string ButtonNameFor(const ServerKigaeData& data) const;

  std::vector<int> m_panelsRequested;  // title ids whose panel is being instantiated
  int m_groupsArrived = 0;
};
