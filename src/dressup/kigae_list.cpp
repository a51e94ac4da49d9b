/*
 * Runs the outfit picker from two pieces of state: m_phase says who is being dressed and
 * m_selectKind which row is open. OnStart resets both and, in shop mode, also starts loading the
 * piece groups and the outfit table, which update() polls until it arrives. Player input then runs
 * from OnNekoKuma through OnListKind, which fills a row of KigaeListBtn buttons, to OnListBtn,
 * which dresses the character and stores the choice. OnBackBtn undoes one level at a time. Sharing
 * a picture is a separate sequence in m_sharePhase, advanced by update().
 */
#include "src/dressup/kigae_list.h"

#include <cctype>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/platform/paths.h"
#include "engine/platform/services.h"
#include "engine/render/render.h"
#include "src/dressup/kigae_list_btn.h"
#include "src/dressup/kigae_scene.h"
#include "src/dressup/show_node.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"

using dressup::Show;

namespace {

void SetLabel(const engine::Ref<engine::Label>& label, const std::string& text) {
  if (engine::Label* l = label.get()) l->SetText(text);
}

// The shop's piece groups: asset key, kind index and bit in m_loadFlag.
struct ShopGroup {
  const char* key;
  int kind;
  int bit;
};
// The four bits add up to 15, the value IsLoadEnd compares m_loadFlag with, so a group added here
// needs a new bit and a change there. A kind not listed has only its built-in buttons.
constexpr ShopGroup kShopGroups[] = {
    {"TopBtnServerGroup", KIGAE_KIND_TOPS, 1},
    {"BottomBtnServerGroup", KIGAE_KIND_BOTTOMS, 2},
    {"HeadBtnServerGroup", KIGAE_KIND_HEAD, 4},
    {"HandBtnServerGroup", KIGAE_KIND_HAND, 8},
};

// The tutorial's arrows at the kind tabs: the flag of the piece that the player has found and
// the kind it is worn as.
struct TutoArrow {
  FLAG_ID flag;
  int kind;
};
// Entry i drives arrow i of m_tutoYajirushi, so this order must stay head, tops, bottoms.
constexpr TutoArrow kTutoArrows[] = {
    {FLAG_ID_BG010_ITEM_DOWN, KIGAE_KIND_HEAD},
    {FLAG_ID_BG010_ITEM_CENTER, KIGAE_KIND_TOPS},
    {FLAG_ID_BG010_ITEM_UP, KIGAE_KIND_BOTTOMS},
};
// The fourth arrow follows the three tab arrows and points into the open list.
constexpr size_t kTutoListArrow = 3;

// The captions by m_btnText index.
constexpr const char* kCaptionIds[] = {
    "ST_KIGAE009", "ST_KIGAE014", "ST_KIGAE015", "ST_KIGAE016", "ST_KIGAE017", "ST_KIGAE018", "ST_KIGAE019",
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables

std::array<std::vector<ServerKigaeData>, KIGAE_KIND_MAX> KigaeList::ParseServerKigae(const TevJsonTable& table) {
  std::array<std::vector<ServerKigaeData>, KIGAE_KIND_MAX> lists;
  // Row 0 holds no piece and is passed over; an empty table simply gives empty lists.
  for (size_t r = 1; r < table.size(); ++r) {
    const std::vector<std::string>& row = table[r];
    // A cell that the row is too short for reads as 0. A row without its kind column therefore
    // gets kind 0 and is dropped by the check below.
    auto cell = [&](size_t c) { return c < row.size() ? TevMain::TevStringInt(row[c]) : 0; };
    ServerKigaeData data{cell(0), cell(1), cell(2), cell(3)};
    if (data.kind < 1 || data.kind > KIGAE_KIND_MAX) {
      engine::log::warn("kigaeData Kind NG:", data.kind);
      continue;
    }
    // Table kinds count from 1 and list indices from 0, so kind 1 goes to lists[0] and kind 5 to
    // lists[4].
    lists[data.kind - 1].push_back(data);
  }
  return lists;
}

// Returns a shared empty list for a bad kind or while the table is still loading, so callers can
// loop without a check. Otherwise the reference points into m_serverKigaeData and goes stale when
// OnStart(false) resets it.
const std::vector<ServerKigaeData>& KigaeList::GetServerKigaeData(int kind) const {
  static const std::vector<ServerKigaeData> none;
  if (!m_serverKigaeData || kind < 0 || kind >= KIGAE_KIND_MAX) return none;
  return (*m_serverKigaeData)[kind];
}

// Gives the first entry with this id, or nullptr when there is none or the table has not arrived.
// The pointer must not be kept across OnStart(false), which drops the table.
const ServerKigaeData* KigaeList::GetSereverKigaeDataId(int id) const {
  if (!m_serverKigaeData) return nullptr;
  for (const auto& list : *m_serverKigaeData)
    for (const ServerKigaeData& data : list)
      if (data.id == id) return &data;
  return nullptr;
}

// Built-in pieces are searched before the shop table, so a number found in both gives the built-in
// id. Without the shop table the second loop is empty and only built-in pieces are found.
int KigaeList::GetKigaeId(int kind, int number) const {
  if (kind < 0 || kind >= KIGAE_KIND_MAX) return -1;
  for (const KigaeData& row : GlobalData::GetKigaeData(kind))
    if (row.no == number) return row.id;
  for (const ServerKigaeData& row : GetServerKigaeData(kind))
    if (row.no == number) return row.id;
  return -1;
}

// A negative flag in the outfit table marks a piece that appears once FLAG_ID_CLEAR is set; other
// values are used as the flag itself.
bool KigaeList::IsDrawFlag(int flag) {
  return GlobalData::IsFlag(flag < 0 ? FLAG_ID_CLEAR : static_cast<FLAG_ID>(flag));
}

int KigaeList::ButtonNumber(const std::string& name) {
  // Walks back from the end over the digits. For "Piece12" it goes from 7 to 5, and the text from
  // there, "12", is the number.
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  // Refuses a name without trailing digits and one with more than six, which keeps std::stoi
  // within the range of an int.
  if (digits == name.size() || name.size() - digits > 6) return -1;
  return std::stoi(name.substr(digits));
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void KigaeList::start() {
  // An owner that was already set is kept. Otherwise the search starts at the parent node and
  // takes the nearest ParentScene above the picker.
  if (!m_scene)
    if (engine::Node* parent = node().parent())
      if (auto* scene = parent->getComponentInParent<ParentScene>()) m_scene = scene->ref<ParentScene>();
  Show(m_tutoBG, false);
  Show(m_renderCamera, false);
}

void KigaeList::ChangeSetLang() {
  for (size_t i = 0; i < m_btnText.size() && i < std::size(kCaptionIds); ++i)
    if (engine::Label* label = m_btnText[i].get()) label->SetText(GlobalData::GetStringData(kCaptionIds[i]));
}

// Puts the picker back to its opening state for either mode and can be called again for each
// opening. It clears m_end, which otherwise makes the character, kind, piece and back handlers
// ignore input.
void KigaeList::OnStart(bool inGame) {
  m_inGame = inGame;
  ChangeSetLang();
  if (!inGame) {
    // Must be cleared before LoadShopGroups, which sets a bit at once for a group that is not on
    // the device. Dropping the old table as well keeps IsLoadEnd false until the new one has been
    // read.
    m_loadFlag = 0;
    LoadShopGroups();
    m_serverKigaeData.reset();
    m_serverKigaeFile = std::make_unique<TevJsonFile>("ServerKigae");
  }
  m_end = false;
  m_selectKind = -1;
  if (OshareChara* neko = m_neko.get()) neko->SetOshare(inGame);
  if (OshareChara* kuma = m_kuma.get()) kuma->SetOshare(inGame);
  Show(m_list, false);
  for (const auto& marker : m_yajirushi) Show(marker, false);
  engine::Animator* anim = m_anim.get();
  if (anim) {
    anim->SetBool("Select1", false);
    anim->SetBool("Select2", false);
  }
  // Before FLAG_ID_CLEAR the game offers no choice of character: it goes straight to phase 1, so
  // only m_neko can be dressed. After it, and in the shop, the picker opens in phase 0 with the
  // mask up.
  if (GlobalData::IsFlag(FLAG_ID_CLEAR) || !inGame) {
    Show(m_btnMask, true);
    if (anim) anim->SetTrigger(inGame ? "Start2" : "StartOkigae");
    m_phase = 0;
    SetLabel(m_infoText, GlobalData::GetStringData("ST_MAIN012"));
    ShowTutorial(false);
  } else {
    Show(m_btnMask, false);
    if (anim) anim->SetTrigger("Start1");
    m_phase = 1;
    SetLabel(m_infoText, "");
    bool tutorial = !GlobalData::IsFlag(FLAG_ID_TUTORIAL);
    ShowTutorial(tutorial);
    if (tutorial) {
      // No kind equals -1, so only the arrows at the tabs can show while no row is open.
      SetTutoArrows(-1);
      SetLabel(m_tutoText, GlobalData::GetStringData("ST_TUTO002"));
    }
  }
  if (inGame)
    if (ParentScene* scene = m_scene.get()) scene->KetteiSePlay();
}

// Has three outcomes: back to the choice of character, on to the shop's leave question, or closing
// the in-game picker. The open row is hidden in each of them.
void KigaeList::OnBackBtn() {
  if (m_end) return;
  ParentScene* scene = m_scene.get();
  Show(m_list, false);
  for (const auto& marker : m_yajirushi) Show(marker, false);
  m_selectKind = -1;
  bool chosen = m_phase != 0;
  if ((GlobalData::IsFlag(FLAG_ID_CLEAR) || !m_inGame) && chosen) {
    Show(m_btnMask, true);
    SetLabel(m_infoText, GlobalData::GetStringData("ST_MAIN012"));
    // The parameter to clear depends on m_phase, so this has to come before m_phase is set to 0.
    if (engine::Animator* anim = m_anim.get()) anim->SetBool(m_phase == 1 ? "Select1" : "Select2", false);
    m_phase = 0;
    if (scene) scene->CancelSePlay();
    return;
  }
  if (!m_inGame) {
    // KigaeScene::OnBackBtn plays the cancel sound itself, so none is played here.
    if (auto* shop = dynamic_cast<KigaeScene*>(scene)) shop->OnBackBtn();
    return;
  }
  m_end = true;
  m_phase = 0;
  // In the game OnListBtn only stores the choices in GlobalData; they are sent to be saved here,
  // once, on closing.
  AskSave();
  if (engine::Animator* anim = m_anim.get()) anim->SetTrigger("End");
  ShowTutorial(false);
  if (scene) scene->CancelSePlay();
}

void KigaeList::AskSave() {
  ParentScene* scene = m_scene.get();
  if (!scene) return;
  // The game scene keeps its own save service (it never overlaps two writes of the progress
  // file); a screen without one writes through the scene base.
  if (const engine::ComponentType* type = scene->type())
    if (const engine::MethodInfo* m = type->findMethod("StartGameSave"); m && m->arg == engine::ArgKind::None) {
      m->invoke(*scene, {});
      return;
    }
  scene->StartSaveData();
}

// The state counts as running until its normalized time reaches 1. A missing animator or layer
// counts as finished, so KigaeScene, which waits for this before fading in, is not held up.
bool KigaeList::IsAnim() const {
  const engine::Animator* anim = m_anim.get();
  if (!anim || !anim->hasLayer(0)) return false;
  return anim->GetCurrentState(0).normalizedTime < 1;
}

// ---------------------------------------------------------------------------------------------
// Character, kind and piece

OshareChara* KigaeList::Chosen() const {
  if (m_phase == 1) return m_neko.get();
  if (m_phase == 2) return m_kuma.get();
  return nullptr;
}

void KigaeList::OnNekoKuma(bool neko) {
  // A character can be picked only from phase 0, so changing to the other one means going back
  // first.
  if (m_end || m_phase != 0) return;
  Show(m_btnMask, false);
  SetLabel(m_infoText, "");
  m_phase = neko ? 1 : 2;
  if (engine::Animator* anim = m_anim.get()) anim->SetBool(neko ? "Select1" : "Select2", true);
  if (ParentScene* scene = m_scene.get()) scene->KetteiSePlay();
}

// The entry point for the tab buttons: it adds the phase check and the sound, which SetListKind
// leaves out.
void KigaeList::OnListKind(int no) {
  if (m_end || m_phase == 0 || no < 0 || no >= KIGAE_KIND_MAX) return;
  SetListKind(no);
  if (ParentScene* scene = m_scene.get()) scene->KetteiSePlay();
}

// Opens one kind's row: hides the others, sets up each button, packs the visible ones from the
// left and sizes the scroll content to fit. A kind without a row node still opens, as an empty
// list.
void KigaeList::SetListKind(int no) {
  if (no < 0 || no >= KIGAE_KIND_MAX) return;
  m_selectKind = no;
  for (const auto& row : m_listTop) Show(row, false);
  for (const auto& marker : m_yajirushi) Show(marker, false);
  if (static_cast<size_t>(no) < m_yajirushi.size()) Show(m_yajirushi[no], true);
  engine::Node* row = static_cast<size_t>(no) < m_listTop.size() ? m_listTop[no].get() : nullptr;
  int count = 0;
  if (row) {
    row->setActive(true);
    const std::vector<KigaeData>& rows = GlobalData::GetKigaeData(no);
    int cards = GlobalData::GetCardNum();
    const auto& children = row->children();
    for (size_t j = 0; j < children.size(); ++j) {
      engine::Node& child = *children[j];
      auto* button = child.getComponent<KigaeListBtn>();
      bool shown;
      int number = 0, needCards = 0, coins = 0;
      if (m_inGame) {
        // In the game the j-th button stands for the j-th row of the outfit table, so the buttons
        // must stay in table order. Buttons beyond the end of the table are hidden.
        shown = j < rows.size() && IsDrawFlag(rows[j].flag);
        if (shown) {
          number = static_cast<int>(j);
          // Set only while the player has too few cards: with 3 cards, a piece needing 5 gives 5
          // and is locked, while with 5 cards it gives 0. A piece with a coin price is locked in
          // the game whatever the cards.
          needCards = cards < rows[j].cardNum ? rows[j].cardNum : 0;
          coins = rows[j].coinNum;
        }
      } else {
        // Buttons from downloaded groups are appended as their groups arrive, so position says
        // nothing here. The number in the node's name finds the id, and only owned pieces are
        // shown.
        number = ButtonNumber(child.name);
        int id = GetKigaeId(no, number);
        shown = id >= 0 && GlobalData::IsKigaeFlag(id);
      }
      child.setActive(shown && button);
      if (!shown || !button) continue;
      // count moves on only for visible buttons, so hidden ones leave no gap: with a step of 110
      // the centres lie at 55, 165, 275 and so on.
      child.position.x = count * kButtonStep + kButtonStep / 2;
      if (!m_inGame) child.position.y = 0;
      button->Init(*this, number, needCards, coins);
      ++count;
    }
  }
  // One step wider than the buttons need: three visible buttons give 440, and an empty row still
  // gives 110.
  if (engine::Node* content = m_listContent.get()) content->size.x = count * kButtonStep + kButtonStep;
  if (engine::ScrollView* scroll = m_mainScroll.get()) scroll->SetHorizontalNormalizedPosition(0);
  Show(m_list, true);
  if (m_inGame && !GlobalData::IsFlag(FLAG_ID_TUTORIAL)) {
    SetTutoArrows(no);
    // SetTutoArrows has just decided whether the list arrow shows, so its state picks the text:
    // ST_TUTO003 when the open kind holds a found piece, ST_TUTO002 otherwise.
    bool intoList = kTutoListArrow < m_tutoYajirushi.size() && m_tutoYajirushi[kTutoListArrow] &&
                    m_tutoYajirushi[kTutoListArrow]->activeSelf();
    SetLabel(m_tutoText, GlobalData::GetStringData(intoList ? "ST_TUTO003" : "ST_TUTO002"));
  }
}

void KigaeList::OnListBtn(int no) {
  OshareChara* chara = Chosen();
  if (m_end || !chara || m_selectKind < 0) return;
  ParentScene* scene = m_scene.get();
  if (scene) scene->KetteiSePlay();
  // In the game the button carries its row index, so index 4 is stored as number 5; in the shop it
  // already carries the piece number.
  int number = m_inGame ? no + 1 : no;
  // Chosen() gave a character, so m_phase is 1 or 2 and m_phase - 1 is the character index 0 or 1.
  // The last argument selects the game's or the shop's grid.
  GlobalData::SetKigaeNo(m_phase - 1, m_selectKind, number, m_inGame);
  chara->SetOshare(m_selectKind, number);
  if (!m_inGame) {
    if (auto* shop = dynamic_cast<KigaeScene*>(scene)) shop->StartKigaeSave();
  } else if (number > 0 && !GlobalData::IsFlag(FLAG_ID_TUTORIAL)) {
    GlobalData::SetFlag(FLAG_ID_TUTORIAL);
    ShowTutorial(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Tutorial

void KigaeList::ShowTutorial(bool show) { Show(m_tutoBG, show); }

// The list arrow starts hidden and returns only if the open kind belongs to a found piece, whose
// own tab arrow then goes away. With the centre item found and tops open, the tops arrow hides and
// the list arrow shows, while arrows for other found pieces stay at their tabs.
void KigaeList::SetTutoArrows(int kind) {
  if (kTutoListArrow < m_tutoYajirushi.size()) Show(m_tutoYajirushi[kTutoListArrow], false);
  for (size_t i = 0; i < std::size(kTutoArrows) && i < m_tutoYajirushi.size(); ++i) {
    const TutoArrow& arrow = kTutoArrows[i];
    if (!GlobalData::IsFlag(arrow.flag)) {
      Show(m_tutoYajirushi[i], false);
    } else if (kind == arrow.kind) {
      Show(m_tutoYajirushi[i], false);
      if (kTutoListArrow < m_tutoYajirushi.size()) Show(m_tutoYajirushi[kTutoListArrow], true);
    } else {
      Show(m_tutoYajirushi[i], true);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Shop groups and table

void KigaeList::LoadShopGroups() {
  engine::Assets* assets = engine().service<engine::Assets>();
  for (const ShopGroup& group : kShopGroups) {
    // A group kept from an earlier opening is released before it is loaded again; one the asset
    // service does not take back is destroyed directly.
    if (engine::Node* old = m_loadAddressableData[group.kind].get()) {
      if (!assets || !assets->releaseInstance(old)) old->destroy();
      m_loadAddressableData[group.kind].reset();
    }
    // Without the downloaded "okigae" group the shop opens with the built-in pieces only.
    if (!assets || !assets->find(group.key, engine::AssetKind::Prefab)) {
      engine::log::warnOnce(std::string("outfit list: the shop's piece group ") + group.key + " is not on this device");
      // The bit is set for an absent group too, because IsLoadEnd waits for all four.
      m_loadFlag |= group.bit;
      continue;
    }
    engine::AssetHandle load = assets->instantiate(group.key, &node());
    // The load can finish after the picker is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<KigaeList> self = ref<KigaeList>();
    int kind = group.kind, bit = group.bit;
    load->onDone = [self, kind, bit](engine::AssetLoad& done) {
      KigaeList* list = self.get();
      if (!list) return;
      list->OnGroupArrived(kind, done);
      // Set after the buttons have been moved, and after a failed load as well, so that IsLoadEnd
      // never reports a group still being sorted and a failure does not block the shop.
      list->m_loadFlag |= bit;
    };
  }
}

void KigaeList::OnGroupArrived(int kind, engine::AssetLoad& load) {
  engine::Node* group = load.instance.get();
  if (load.failed || !group) {
    // The shop still opens, with the built-in pieces only.
    engine::log::warn("outfit list: piece group ", load.key, " did not load: ", load.error);
    return;
  }
  group->setActive(false);
  m_loadAddressableData[kind] = group->ref();
  engine::Node* row = static_cast<size_t>(kind) < m_listTop.size() ? m_listTop[kind].get() : nullptr;
  if (!row) return;
  // A copy of the list, because setParent takes children out of the group while the loop runs.
  std::vector<std::shared_ptr<engine::Node>> children = group->children();
  for (const auto& child : children) {
    // A piece the row already has built in keeps its built-in button.
    if (row->findChild(child->name)) continue;
    child->setParent(row);
    // Stays hidden until SetListKind finds that the piece is owned.
    child->setActive(false);
  }
}

// Called every frame but does its work once, when the file has been read. The table is then filled
// on both paths, which the merge below relies on.
void KigaeList::UpdateServerTable() {
  if (!m_serverKigaeFile || !m_serverKigaeFile->IsReadEnd()) return;
  if (const auto& data = m_serverKigaeFile->GetData()) {
    m_serverKigaeData = ParseServerKigae(*data);
  } else {
    engine::log::error("outfit list: the shop outfit table \"ServerKigae\" did not load");
    // An empty table still counts as loaded, so IsLoadEnd can become true and the priced built-in
    // pieces are still offered.
    m_serverKigaeData.emplace();
  }
  // The shop also sells the built-in pieces that carry a price; they come first in their kind.
  for (int kind = 0; kind < KIGAE_KIND_MAX; ++kind) {
    std::vector<ServerKigaeData> offers;
    for (const KigaeData& row : GlobalData::GetKigaeData(kind))
      if (row.coinNum > 0) offers.push_back({row.id, kind + 1, row.no, row.coinNum});
    auto& list = (*m_serverKigaeData)[kind];
    list.insert(list.begin(), offers.begin(), offers.end());
  }
  // Dropping the file ends the polling; otherwise the next frame would insert the built-in offers
  // a second time.
  m_serverKigaeFile.reset();
}

// ---------------------------------------------------------------------------------------------
// Sharing

void KigaeList::OnShareBtn() {
  // One share at a time: a press during a running one is ignored.
  if (m_sharePhase != 0) return;
  if (ParentScene* scene = m_scene.get()) scene->KetteiSePlay();
  std::filesystem::path path = engine::platform::dataDir() / kShareFileName;
  m_renderFilePath = path.string();
  std::error_code ec;
  // The old picture has to go, since the last phase takes the file's existence as the sign that
  // the new one is written. With the error code, a file that is not there raises no exception.
  std::filesystem::remove(path, ec);
  engine::RenderTexture* target = m_renderTexture.get();
  if (!target) return ShareFailed("no render texture");
  Show(m_renderCamera, true);
  m_drawTexture = engine::Texture::create(target->width, target->height);
  m_drawTexture->filter = engine::FilterMode::Nearest;
  m_sharePhase = 1;
}

void KigaeList::UpdateShare() {
  switch (m_sharePhase) {
    case 1:
      // The camera was only just switched on, so one update passes before the pixels are read,
      // leaving it a frame to draw into the render texture.
      m_sharePhase = 2;
      return;
    case 2: {
      engine::RenderTexture* target = m_renderTexture.get();
      Show(m_renderCamera, false);
      if (!target || !target->texture()) return ShareFailed("the render texture is gone");
      const engine::TexturePtr& source = target->texture();
      m_drawTexture->readPixels(*source, {0, 0, source->width(), source->height()}, 0, 0);
      m_drawTexture->apply();
      auto png = engine::encodePng(m_drawTexture->bitmap());
      if (!png) return ShareFailed(png.error().message);
      if (engine::Status s = engine::replaceFile(m_renderFilePath, *png); !s) return ShareFailed(s.error().message);
      m_sharePhase = 3;
      return;
    }
    case 3: {
      std::error_code ec;
      // Stays in this phase and looks again on the next update until the file can be seen.
      if (!std::filesystem::exists(m_renderFilePath, ec)) return;
      m_drawTexture.reset();
      // The share is closed before the platform call, so the button works again whatever the call
      // returns; ShareFailed can repeat this reset without harm.
      m_sharePhase = 0;
      if (auto shared = engine::platform::share(kShareText, "", m_renderFilePath); !shared)
        ShareFailed(shared.error().message);
      return;
    }
    default:
      return;
  }
}

// The common way out for each failing step: it turns the camera off, drops the texture and returns
// to phase 0 so that the player can try again, then opens a message window.
void KigaeList::ShareFailed(const std::string& why) {
  engine::log::warn("outfit list: the picture could not be shared: ", why);
  Show(m_renderCamera, false);
  m_drawTexture.reset();
  m_sharePhase = 0;
  if (ParentScene* scene = m_scene.get()) scene->StartWindow(GlobalData::GetStringData("ST_KIGAE060"), 0);
}

void KigaeList::update(float) {
  UpdateServerTable();
  UpdateShare();
}

// m_scene is not among the bound fields: KigaeScene sets it before OnStart, or start() finds it
// among the ancestors.
WARDROBE_COMPONENT(KigaeList, "KigaeList") {
  t.field("m_neko", &KigaeList::m_neko);
  t.field("m_kuma", &KigaeList::m_kuma);
  t.field("m_list", &KigaeList::m_list);
  t.field("m_listTop", &KigaeList::m_listTop);
  t.field("m_yajirushi", &KigaeList::m_yajirushi);
  t.field("m_listContent", &KigaeList::m_listContent);
  t.field("m_anim", &KigaeList::m_anim);
  t.field("m_mainScroll", &KigaeList::m_mainScroll);
  t.field("m_infoText", &KigaeList::m_infoText);
  t.field("m_renderTexture", &KigaeList::m_renderTexture);
  t.field("m_renderCamera", &KigaeList::m_renderCamera);
  t.field("m_btnMask", &KigaeList::m_btnMask);
  t.field("m_tutoBG", &KigaeList::m_tutoBG);
  t.field("m_tutoYajirushi", &KigaeList::m_tutoYajirushi);
  t.field("m_tutoText", &KigaeList::m_tutoText);
  t.field("m_btnText", &KigaeList::m_btnText);
  t.method("OnStart", &KigaeList::OnStart);
  t.method("OnChara", &KigaeList::OnChara);
  t.method("OnListKind", &KigaeList::OnListKind);
  t.method("OnBackBtn", &KigaeList::OnBackBtn);
  t.method("OnShareBtn", &KigaeList::OnShareBtn);
}
