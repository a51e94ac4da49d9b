// KigaeScene's coin shop window: the outfits of the shop table with a price that the account
// does not own yet, by kind or among the favourites; a try-on figure; buying after a question;
// favourites; coin codes; the campaign tab.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/platform/services.h"
#include "src/dressup/kigae_list_btn.h"
#include "src/dressup/kigae_scene.h"
#include "src/dressup/show_node.h"
#include "src/state/global_data.h"

using dressup::Show;

namespace {

// List numbers below this are kind indexes; this number and above mean the favourites, drawn from
// every kind.
constexpr int kFavourites = 5;
constexpr float kItemStep = 130;
constexpr int kItemsPerRow = 4;

// The coin shop's piece groups by kind index; the neck has none.
struct CoinShopGroup {
  // Ties the asset key of a group of piece buttons to its index in m_btnGroup.
  const char* key;
  int kind;
};
constexpr CoinShopGroup kCoinShopGroups[] = {
    {"HeadBtnServerGroup", KIGAE_KIND_HEAD},
    {"TopBtnServerGroup", KIGAE_KIND_TOPS},
    {"BottomBtnServerGroup", KIGAE_KIND_BOTTOMS},
    {"HandBtnServerGroup", KIGAE_KIND_HAND},
};

// A button carries this name, made from the item id, only while it is in the shop list; in its
// group it is named by ButtonNameFor.
std::string ShopItemName(int id) { return "ShopItem" + std::to_string(id); }

}  // namespace

void KigaeScene::LoadCoinShopGroups() {
  engine::Assets* assets = engine().service<engine::Assets>();
  for (const CoinShopGroup& group : kCoinShopGroups) {
    // Without the downloaded "okigae" group the coin shop's lists stay empty.
    if (!assets || !assets->find(group.key, engine::AssetKind::Prefab)) {
      engine::log::warnOnce(std::string("coin shop: the piece group ") + group.key + " is not on this device");
      // Missing, failed and loaded groups all count as arrived, so the total is reached even when
      // some lists stay empty.
      ++m_groupsArrived;
      continue;
    }
    engine::AssetHandle load = assets->instantiate(group.key, &node());
    engine::Ref<KigaeScene> self = ref<KigaeScene>();
    int kind = group.kind;
    load->onDone = [self, kind](engine::AssetLoad& done) {
      KigaeScene* scene = self.get();
      if (!scene) return;
      ++scene->m_groupsArrived;
      engine::Node* n = done.instance.get();
      if (done.failed || !n) {
        engine::log::warn("coin shop: piece group ", done.key, " did not load: ", done.error);
        return;
      }
      // The group is only a store: buttons are moved out of it to be shown and moved back
      // afterwards.
      n->setActive(false);
      scene->m_btnGroup[kind] = n->ref();
    };
  }
}

// ---------------------------------------------------------------------------------------------
// The list

std::string KigaeScene::ButtonNameFor(const ServerKigaeData& data) const {
  return std::string(KigaeList::kPieceButtonPrefix) + std::to_string(data.no);
}

// Undoes SetCoinUseList by giving each listed button its piece name and its group again. Without
// this the next findChild in the group would miss it.
void KigaeScene::ReturnListButtons() {
  engine::Node* container = m_coinUseSceleListParent.get();
  if (!container || m_setBtnGroup < 0) return;
  const KigaeList* list = m_kigae.get();
  // A copy is needed because setParent and destroy change the container's children during the
  // loop.
  std::vector<std::shared_ptr<engine::Node>> placed = container->children();
  for (const auto& button : placed) {
    auto* btn = button->getComponent<KigaeListBtn>();
    const ServerKigaeData* data = list && btn ? list->GetSereverKigaeDataId(btn->m_no) : nullptr;
    // The table counts kinds from 1 and m_btnGroup from 0. The fallback 0 only keeps the index
    // valid; a button without data is destroyed below.
    int kind = data ? data->kind - 1 : 0;
    engine::Node* group = m_btnGroup[kind].get();
    if (!group || !data) {
      button->destroy();
      continue;
    }
    button->name = ButtonNameFor(*data);
    button->setParent(group);
  }
}

void KigaeScene::SetCoinUseList(int no) {
  // Must run before any lookup, since buttons still in the list are no longer in their groups.
  ReturnListButtons();
  m_setBtnGroup = no;
  const KigaeList* list = m_kigae.get();
  engine::Node* container = m_coinUseSceleListParent.get();
  int count = 0;
  auto place = [&](const ServerKigaeData& data, int kind) {
    engine::Node* group = m_btnGroup[kind].get();
    engine::Node* button = group ? group->findChild(ButtonNameFor(data)) : nullptr;
    auto* btn = button ? button->getComponent<KigaeListBtn>() : nullptr;
    // A piece without a button is skipped before count goes up, so it leaves no gap in the grid.
    if (!btn || !container) return;
    button->setParent(container);
    button->name = ShopItemName(data.id);
    button->setActive(true);
    // The sixth button has count = 5, so column 1 and row 1: x = 130 - 200 = -70, y = -130 - 60 =
    // -190.
    button->position = {static_cast<float>(count % kItemsPerRow) * kItemStep - 200,
                        static_cast<float>(count / kItemsPerRow) * -kItemStep - 60};
    btn->Init(*this, data.id, data.coin);
    ++count;
  };
  if (list) {
    for (int kind = 0; kind < KIGAE_KIND_MAX; ++kind) {
      if (no < kFavourites && kind != no) continue;
      for (const ServerKigaeData& data : list->GetServerKigaeData(kind)) {
        // Pieces without a price and pieces already owned are not for sale, also among the
        // favourites.
        if (data.coin <= 0 || GlobalData::IsKigaeFlag(data.id)) continue;
        if (no >= kFavourites && !GlobalData::IsOkiniiriFlag(data.id)) continue;
        place(data, kind);
      }
    }
  }
  if (container)
    if (engine::Node* parent = container->parent())
      parent->size.y = static_cast<float>((count + kItemsPerRow - 1) / kItemsPerRow) * kItemStep + 10;
  if (engine::ScrollView* scroll = m_buyScroll.get()) scroll->SetVerticalNormalizedPosition(1);
}

void KigaeScene::RefreshPickerAfterBuy() {
  KigaeList* list = m_kigae.get();
  if (!list || list->GetSelectKind() < 0) return;
  // A purchase from the favourites may be of any kind, so the picker is rebuilt then; otherwise
  // only when it shows the kind that was listed.
  if (m_setBtnGroup >= kFavourites || m_setBtnGroup == list->GetSelectKind()) list->SetListKind(list->GetSelectKind());
}

// ---------------------------------------------------------------------------------------------
// Handlers

void KigaeScene::OnBuyBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_WAIT_PHASE) return;
  KetteiSePlay();
  m_phase = KIGAE_PARENT_SCENE_BUY_WAIT_PHASE;
  Show(m_buyBG, true);
  Show(m_coinUseKindBG, true);
  Show(m_coinSaveBG, false);
  Show(m_sityakuBG, false);
  Show(m_coinUseSelectBG, false);
  if (engine::TextInput* field = m_getCoinField.get()) field->SetText("");
  // The field has just been emptied, and the button is usable only with text in it.
  if (engine::Button* btn = m_getCoinBtn.get()) btn->SetInteractable(false);
}

void KigaeScene::OnBuyBackBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE) return;
  CancelSePlay();
  Show(m_buyBG, false);
  m_phase = KIGAE_PARENT_SCENE_WAIT_PHASE;
}

void KigaeScene::OnBuyTag(int no) {
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE) return;
  CursorSePlay();
  // Tab 0 shows the outfit kinds and tab 1 the coin page; both close the list and the try-on
  // panel.
  Show(m_coinUseKindBG, no == 0);
  Show(m_coinSaveBG, no == 1);
  Show(m_coinUseSelectBG, false);
  Show(m_sityakuBG, false);
}

void KigaeScene::OnCoinUseKindBtn(int no) {
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE || no < 0) return;
  // A kind whose group is missing cannot be opened. The range test comes first because the
  // favourites have no entry in m_btnGroup.
  if (no < kFavourites && !m_btnGroup[no]) return;
  KetteiSePlay();
  Show(m_coinUseKindBG, false);
  Show(m_coinUseSelectBG, true);
  SetCoinUseList(no);
}

void KigaeScene::OnCoinUseListBackBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE) return;
  CancelSePlay();
  Show(m_sityakuBG, false);
  Show(m_coinUseSelectBG, false);
  Show(m_coinUseKindBG, true);
}

void KigaeScene::OnCoinUseListBtn(int id) {
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE) return;
  OshareChara* figure = m_sityakuChara.get();
  if (figure) figure->SetOshareSityaku();
  const KigaeList* list = m_kigae.get();
  const ServerKigaeData* data = list ? list->GetSereverKigaeDataId(id) : nullptr;
  if (!data) return;
  KetteiSePlay();
  if (figure) figure->SetOshare(data->kind - 1, data->no);
  if (engine::Label* price = m_sityakuCoinText.get())
    price->SetText(std::to_string(data->coin) + GlobalData::GetStringData("ST_KIGAE013"));
  // Remembered for the buy and favourite buttons, which carry no id of their own.
  m_sityakuId = id;
  // An exact amount is enough: 100 coins enable the button for a price of 100.
  if (engine::Button* buy = m_buyButton.get()) buy->SetInteractable(m_coin >= data->coin);
  bool favourite = GlobalData::IsOkiniiriFlag(id);
  Show(m_okiniiriStar, favourite);
  Show(m_notOkiniiriStar, !favourite);
  Show(m_sityakuBG, true);
}

void KigaeScene::OnSityakuBackBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE) return;
  CancelSePlay();
  Show(m_sityakuBG, false);
}

void KigaeScene::OnOkigaeBuyBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE || m_sityakuId < 0) return;
  KetteiSePlay();
  // Only the question is opened here; UpdateCoinShop starts the purchase after a yes.
  m_phase = KIGAE_PARENT_SCENE_SEND_BUY_WAIT_PHASE;
  StartYNWindow(GlobalData::GetStringData("ST_KIGAE052"));
}

void KigaeScene::OnOkiniiriBtn() {
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE || m_sityakuId < 0) return;
  KetteiSePlay();
  // Favourites need no question, so UpdateCoinShop sends the change as soon as the net is idle.
  m_phase = KIGAE_PARENT_SCENE_SEND_OKINIIRI_WAIT_PHASE;
}

void KigaeScene::OnGetCoinBtn() {
  // The net phase is set directly below, so a request still running would be overwritten without
  // the idle check.
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE || !IsNetIdle()) return;
  const engine::TextInput* field = m_getCoinField.get();
  if (!field || field->text.empty()) return;
  KetteiSePlay();
  m_phase = KIGAE_PARENT_SCENE_SEND_GET_COIN_WAIT_PHASE;
  m_setCode = field->text;
  m_netPhase = KIGAE_NET_SET_CODE_PHASE;
}

void KigaeScene::OnChangeGetCoinText() {
  const engine::TextInput* field = m_getCoinField.get();
  if (engine::Button* btn = m_getCoinBtn.get()) btn->SetInteractable(field && !field->text.empty());
}

void KigaeScene::OnCoinUseInfo() {
  // The info page has no phase check and leaves m_phase as it is, so it can open and close during
  // any phase.
  KetteiSePlay();
  Show(m_coinUseInfoBG, true);
}

void KigaeScene::OnCoinUseInfoBack() {
  CancelSePlay();
  Show(m_coinUseInfoBG, false);
}

// ---------------------------------------------------------------------------------------------
// Phases of the window

void KigaeScene::UpdateCoinShop() {
  // Finishes what the handlers began, and each path ends back in the buy wait phase, where the
  // window takes input again.
  switch (m_phase) {
    case KIGAE_PARENT_SCENE_GET_COIN_URL_WAIT_PHASE: {
      int answer = GetWindowSelectButton();
      // A negative answer means none has been given yet; 0 is yes.
      if (answer < 0) return;
      m_phase = KIGAE_PARENT_SCENE_BUY_WAIT_PHASE;
      if (answer != 0) return;
      // rfind with position 0 tests only the start of the text. A full address is used as it is,
      // and a bare package id is put behind the market page.
      std::string url = m_getCoinUrl.rfind("http", 0) == 0 ? m_getCoinUrl : kMarketPackagePage + m_getCoinUrl;
      if (engine::Status s = engine::platform::openUrl(url); !s)
        engine::log::warn("coin shop: could not open ", url, ": ", s.error().message);
      return;
    }
    case KIGAE_PARENT_SCENE_SEND_GET_COIN_WAIT_PHASE:
      if (!IsNetIdle()) return;
      // The code is cleared once the request is over, whatever its result was.
      if (engine::TextInput* field = m_getCoinField.get()) field->SetText("");
      if (engine::Button* btn = m_getCoinBtn.get()) btn->SetInteractable(false);
      m_phase = KIGAE_PARENT_SCENE_BUY_WAIT_PHASE;
      return;
    case KIGAE_PARENT_SCENE_SEND_BUY_WAIT_PHASE: {
      int answer = GetWindowSelectButton();
      if (answer == 0 && IsNetIdle()) {
        // The value after the named phase serves as its second step, so the enum must leave that
        // number free.
        m_phase = KIGAE_PARENT_SCENE_SEND_BUY_WAIT_PHASE + 1;
        m_netPhase = KIGAE_NET_SET_BUY_PHASE;
      } else if (answer >= 0) {
        // Reached by a no, and also by a yes while the net is busy; nothing is bought in either
        // case.
        m_phase = KIGAE_PARENT_SCENE_BUY_WAIT_PHASE;
      }
      return;
    }
    case KIGAE_PARENT_SCENE_SEND_BUY_WAIT_PHASE + 1:
      if (!IsNetIdle()) return;
      // The try-on panel closes only when the net phase is back at plain waiting; otherwise it
      // stays open on the same item.
      if (m_netPhase == KIGAE_NET_WAIT_PHASE) Show(m_sityakuBG, false);
      m_phase = KIGAE_PARENT_SCENE_BUY_WAIT_PHASE;
      return;
    case KIGAE_PARENT_SCENE_SEND_OKINIIRI_WAIT_PHASE:
      // The change waits here for an idle net, so that m_netPhase is not taken from another
      // request.
      if (!IsNetIdle()) return;
      m_phase = KIGAE_PARENT_SCENE_SEND_OKINIIRI_WAIT_PHASE + 1;
      m_netPhase = KIGAE_NET_SET_OKINIIRI_PHASE;
      return;
    case KIGAE_PARENT_SCENE_SEND_OKINIIRI_WAIT_PHASE + 1:
      if (IsNetIdle()) m_phase = KIGAE_PARENT_SCENE_BUY_WAIT_PHASE;
      return;
    default:
      return;
  }
}
