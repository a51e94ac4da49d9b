/*
 * Builds the campaign tab from m_getCoinData: the scene instantiates one panel per title, and each
 * panel instantiates one cell per goal and downloads its own banner. Both kinds of asset arrive
 * through callbacks, so numbers still loading are kept in m_panelsRequested and m_pendingNo to
 * stop a repeated update from asking twice. Panels are stacked by SetCoinGetPos, which needs the
 * goals set first because the height depends on their count.
 */
#include "src/dressup/coin_campaign.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/dressup/kigae_scene.h"
#include "src/dressup/show_node.h"
#include "src/net/tev_http.h"
#include "src/state/global_data.h"

using dressup::Show;

// ---------------------------------------------------------------------------------------------
// One goal cell

void CoinGetKindOne::Init(int no, const std::string& title, int coin, bool clear) {
  m_kindNo = no;
  if (engine::Label* t = m_titleText.get()) t->SetText(title);
  if (engine::Label* c = m_coinText.get()) c->SetText(std::to_string(coin));
  SetClearImg(clear);
}

void CoinGetKindOne::SetClearImg(bool clear) {
  // The two marks get opposite values, so setting one state also clears the other.
  Show(m_getImg, clear);
  Show(m_noGetImg, !clear);
}

WARDROBE_COMPONENT(CoinGetKindOne, "CoinGetKindOne") {
  t.field("m_getImg", &CoinGetKindOne::m_getImg);
  t.field("m_noGetImg", &CoinGetKindOne::m_noGetImg);
  t.field("m_titleText", &CoinGetKindOne::m_titleText);
  t.field("m_coinText", &CoinGetKindOne::m_coinText);
}

// ---------------------------------------------------------------------------------------------
// One title panel

void CoinGetOne::Init(KigaeScene& scene, int no, const std::string& titleText) {
  m_getNo = no;
  m_scene = scene.ref<KigaeScene>();
  // Title 3 asks for "banner3.jpg" in the server's banner folder.
  m_imgUrl = TevHttp::HTTP_SERVER_URL() + "Marble00/Shop/Banner/banner" + std::to_string(no) + ".jpg";
  // The name stands in for the banner until update has a decoded picture, and the two are swapped
  // only then.
  if (engine::Label* t = m_titleText.get()) {
    t->SetText(titleText);
    t->node().setActive(true);
  }
  if (engine::Image* img = m_bannerImg.get()) img->node().setActive(false);
  m_request = std::make_unique<PictureDownload>();
  m_request->Start(engine().service<engine::HttpClient>(), m_imgUrl);
}

void CoinGetOne::update(float) {
  if (!m_request || !m_request->IsEnd()) return;
  // Moving the request out leaves m_request empty, so later updates return at once.
  std::unique_ptr<PictureDownload> done = std::move(m_request);
  if (done->IsFailed()) {
    // The title's name stays in place of its banner.
    engine::log::info("campaign: no banner for title ", m_getNo, ": ", done->Error());
    return;
  }
  if (engine::Image* img = m_bannerImg.get()) {
    img->setTexture(done->Texture());
    img->node().setActive(true);
    if (engine::Label* t = m_titleText.get()) t->node().setActive(false);
  }
}

bool CoinGetOne::IsBannerShown() const {
  // This reads the image node's own active flag, which says nothing about whether its parents are
  // active.
  const engine::Image* img = m_bannerImg.get();
  return img && img->node().activeSelf();
}

// A goal that already has a cell gets only its mark updated; its name and coins stay as first set.
// A goal still loading is left to its callback, and any other number starts a new cell.
void CoinGetOne::SetKindOne(int no, const std::string& title, int coin, bool clear) {
  for (const auto& cell : m_kindOne)
    if (CoinGetKindOne* c = cell.get(); c && c->IsNo(no)) {
      c->SetClearImg(clear);
      return;
    }
  if (std::find(m_pendingNo.begin(), m_pendingNo.end(), no) != m_pendingNo.end()) return;
  engine::Assets* assets = engine().service<engine::Assets>();
  engine::Node* parent = m_oneParent.get();
  if (!assets || !parent) return;
  // Counted at the request, not on arrival, so GetHeight already leaves room for cells still
  // loading. Four goals make (4 + 2) / 3 = 2 rows, and a height of 2 * 200 + 170 = 570.
  ++m_allCount;
  m_pendingNo.push_back(no);
  engine::AssetHandle load = assets->instantiate("CoinGetKindOne", parent);
  // The panel may be destroyed before the load ends, so the callback holds a Ref and checks it
  // instead of capturing this.
  engine::Ref<CoinGetOne> self = ref<CoinGetOne>();
  PendingCell cell{no, title, coin, clear};
  load->onDone = [self, cell](engine::AssetLoad& done) {
    if (CoinGetOne* panel = self.get()) panel->OnCellArrived(cell, done);
  };
}

void CoinGetOne::OnCellArrived(const PendingCell& cell, engine::AssetLoad& load) {
  // Removed before the failure check, so that a cell that did not load can be requested again.
  std::erase(m_pendingNo, cell.no);
  engine::Node* n = load.instance.get();
  auto* one = n ? n->getComponent<CoinGetKindOne>() : nullptr;
  if (load.failed || !one) {
    engine::log::warn("campaign: goal cell did not load: ", load.error);
    return;
  }
  // The place in the grid follows the order of arrival, not the goal number. The fifth cell has
  // arrived = 4, which gives column 1 and row 1: x = 173 - 173 = 0, y = -200.
  int arrived = static_cast<int>(m_kindOne.size());
  n->position = {static_cast<float>(arrived % 3) * kCellWidth - kCellWidth,
                 static_cast<float>(arrived / 3) * -kCellHeight};
  one->Init(cell.no, cell.title, cell.coin, cell.clear);
  m_kindOne.push_back(one->ref<CoinGetKindOne>());
}

void CoinGetOne::SetKindOneClear(int no) {
  for (const auto& cell : m_kindOne)
    if (CoinGetKindOne* c = cell.get(); c && c->IsNo(no)) {
      c->SetClearImg(true);
      return;
    }
}

void CoinGetOne::OnBanner() {
  if (KigaeScene* scene = m_scene.get()) scene->OnGetCoinBanner(m_getNo);
}

WARDROBE_COMPONENT(CoinGetOne, "CoinGetOne") {
  t.field("m_oneParent", &CoinGetOne::m_oneParent);
  t.field("m_titleText", &CoinGetOne::m_titleText);
  t.field("m_bannerImg", &CoinGetOne::m_bannerImg);
  t.method("OnBanner", &CoinGetOne::OnBanner);
}

// ---------------------------------------------------------------------------------------------
// The scene's side

void KigaeScene::UpdateCampaignPanels() {
  // May be called repeatedly: a title with a panel is refreshed, one being loaded is skipped, and
  // only the rest are instantiated.
  for (const GetCoinTitle& title : m_getCoinData) {
    CoinGetOne* existing = nullptr;
    for (const auto& panel : m_coinGetObject)
      if (CoinGetOne* p = panel.get(); p && p->IsNo(title.id)) existing = p;
    if (existing) {
      SetCoinGetKind(*existing, title);
      // Refreshing may have added goals and made this panel taller, which moves the panels below
      // it.
      SetCoinGetPos();
      continue;
    }
    if (std::find(m_panelsRequested.begin(), m_panelsRequested.end(), title.id) != m_panelsRequested.end())
      continue;
    // Panels go under the first child of m_getCoinParent, the same node whose height SetCoinGetPos
    // sets.
    engine::Node* holder = m_getCoinParent && !m_getCoinParent->children().empty()
                               ? m_getCoinParent->children().front().get()
                               : nullptr;
    engine::Assets* assets = engine().service<engine::Assets>();
    if (!holder || !assets) continue;
    m_panelsRequested.push_back(title.id);
    engine::AssetHandle load = assets->instantiate("CoinGetKind", holder);
    engine::Ref<KigaeScene> self = ref<KigaeScene>();
    // Only the id is captured, because a pointer into m_getCoinData could dangle if the list
    // changes during the load.
    int id = title.id;
    load->onDone = [self, id](engine::AssetLoad& done) {
      if (KigaeScene* scene = self.get()) scene->OnCampaignPanelArrived(id, done);
    };
  }
}

void KigaeScene::OnCampaignPanelArrived(int titleId, engine::AssetLoad& load) {
  std::erase(m_panelsRequested, titleId);
  engine::Node* n = load.instance.get();
  auto* panel = n ? n->getComponent<CoinGetOne>() : nullptr;
  if (load.failed || !panel) {
    engine::log::warn("campaign: panel did not load: ", load.error);
    return;
  }
  // The title is looked up afresh by id; if it has gone, the panel is kept with an empty name and
  // no goals.
  const GetCoinTitle* title = nullptr;
  for (const GetCoinTitle& t : m_getCoinData)
    if (t.id == titleId) title = &t;
  panel->Init(*this, titleId, title ? title->title : "");
  m_coinGetObject.push_back(panel->ref<CoinGetOne>());
  if (title) SetCoinGetKind(*panel, *title);
  SetCoinGetPos();
}

void KigaeScene::SetCoinGetKind(CoinGetOne& panel, const GetCoinTitle& title) {
  for (const GetCoinKind& goal : title.kind) panel.SetKindOne(goal.kind, goal.title, goal.coin, goal.clear);
}

void KigaeScene::SetCoinGetPos() {
  // y is the running total of heights. Panels with four and two goals are 570 and 370 high, so
  // they sit at 0 and -570 and the holder becomes 940 high. Panels that no longer exist take no
  // room.
  float y = 0;
  for (const auto& ref : m_coinGetObject) {
    CoinGetOne* panel = ref.get();
    if (!panel) continue;
    panel->node().position = {0, -y};
    y += panel->GetHeight();
  }
  if (engine::Node* holder = m_getCoinParent && !m_getCoinParent->children().empty()
                                 ? m_getCoinParent->children().front().get()
                                 : nullptr)
    holder->size.y = y;
}

void KigaeScene::SetGoinGetKindOneClear(int id, int kind) {
  for (const auto& ref : m_coinGetObject)
    if (CoinGetOne* panel = ref.get(); panel && panel->IsNo(id)) {
      panel->SetKindOneClear(kind);
      return;
    }
}

void KigaeScene::OnGetCoinBanner(int no) {
  // Ignored while a question or a request is open, which also protects m_getCoinUrl from being
  // replaced before the answer.
  if (m_phase != KIGAE_PARENT_SCENE_BUY_WAIT_PHASE) return;
  for (const GetCoinTitle& title : m_getCoinData) {
    if (title.id != no) continue;
    if (title.Android.empty()) return;
    m_getCoinUrl = title.Android;
    KetteiSePlay();
    StartYNWindow(GlobalData::GetStringData("ST_KIGAE051"));
    // UpdateCoinShop reads the answer in this phase and opens the link.
    m_phase = KIGAE_PARENT_SCENE_GET_COIN_URL_WAIT_PHASE;
    return;
  }
}
