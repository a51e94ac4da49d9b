/*
 * Dresses a mascot by passing every outfit change to Wear, which either shows a built-in node or
 * brings up a piece instantiated by key. SlotOf maps a kind to its built-in list, anchor and
 * loaded piece, so the remaining steps are shared by the kinds. A new piece arrives later through
 * the callback set in StartLoad, and Install then swaps it in and updates the piece reference and
 * m_loadedKey together. m_inGame must be set before Wear runs, because it decides whether loading
 * is allowed.
 */
#include "src/dressup/oshare_chara.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/dressup/show_node.h"
#include "src/state/global_data.h"

using dressup::Show;

std::string_view KigaeKindWord(int kind) {
  switch (kind) {
    case KIGAE_KIND_HEAD: return "head";
    case KIGAE_KIND_TOPS: return "tops";
    case KIGAE_KIND_BOTTOMS: return "bottoms";
    case KIGAE_KIND_HAND: return "hand";
    default: return "";
  }
}

OshareChara::Slot OshareChara::SlotOf(int kind) {
  switch (kind) {
    case KIGAE_KIND_HEAD: return {&m_Head, &m_headTop, &m_headLoadObject};
    case KIGAE_KIND_NECK: return {&m_Neck, &m_neckTop, &m_neckLoadObject};
    case KIGAE_KIND_TOPS: return {&m_Top, &m_topsTop, &m_topsLoadObject};
    case KIGAE_KIND_BOTTOMS: return {&m_Bottom, &m_bottomTop, &m_bottomsLoadObject};
    default: return {&m_Hand, &m_handTop, &m_handLoadObject};
  }
}

void OshareChara::start() {
  TevScriptChara::start();
  // An outfit may be set before the character starts; undressing it here would throw that choice
  // away.
  if (m_oshareInit) return;
  for (int kind = 0; kind < KIGAE_KIND_MAX; ++kind) Wear(kind, -1);
}

void OshareChara::SetOshare(bool inGame) {
  m_inGame = inGame;
  m_oshareInit = true;
  int chara = m_neko ? 0 : 1;
  for (int kind = 0; kind < KIGAE_KIND_MAX; ++kind)
    SetOshare(kind, GlobalData::GetKigaeNo(chara, kind, inGame));
}

void OshareChara::SetOshare(int kind, int no) {
  if (kind < 0 || kind >= KIGAE_KIND_MAX) return;
  // Saved numbers count from 1 and indexes from 0: number 3 wears index 2, and number 0 becomes
  // -1, which matches no piece and so takes the kind off.
  Wear(kind, no - 1);
}

void OshareChara::SetOshareSityaku() {
  m_oshareInit = true;
  m_inGame = false;
  for (int kind = 0; kind < KIGAE_KIND_MAX; ++kind) Wear(kind, -1);
}

void OshareChara::SetHead(int index) { Wear(KIGAE_KIND_HEAD, index); }
void OshareChara::SetNeck(int index) { Wear(KIGAE_KIND_NECK, index); }
void OshareChara::SetTop(int index) { Wear(KIGAE_KIND_TOPS, index); }
void OshareChara::SetBottom(int index) { Wear(KIGAE_KIND_BOTTOMS, index); }
void OshareChara::SetHand(int index) { Wear(KIGAE_KIND_HAND, index); }

const std::string& OshareChara::LoadedKey(int kind) const {
  // The function returns a reference, so the empty result for a bad kind needs a string that
  // outlives the call.
  static const std::string none;
  return kind >= 0 && kind < KIGAE_KIND_MAX ? m_loadedKey[kind] : none;
}

bool OshareChara::IsLoading(int kind) const {
  return kind >= 0 && kind < KIGAE_KIND_MAX && m_pending[kind] > 0;
}

void OshareChara::ShowBuiltIn(int kind, int index) {
  std::vector<engine::Ref<engine::Node>>& pieces = *SlotOf(kind).builtIn;
  for (size_t i = 0; i < pieces.size(); ++i) Show(pieces[i], static_cast<int>(i) == index);
}

void OshareChara::Wear(int kind, int index) {
  Slot slot = SlotOf(kind);
  int builtIns = static_cast<int>(slot.builtIn->size());
  // Index -1 is also below builtIns, so taking a piece off ends here. With four hand pieces built
  // in, index 3 shows the last of them and index 4 goes on to load "hand5"; in the game that same
  // index simply shows nothing.
  if (kind == KIGAE_KIND_NECK || m_inGame || index < builtIns) {
    // The loaded piece is hidden, not released, and keeps its key, so choosing it again only has
    // to show it.
    Show(*slot.loaded, false);
    ShowBuiltIn(kind, index);
    return;
  }
  std::string key = std::string(KigaeKindWord(kind)) + std::to_string(index + 1);
  if (slot.loaded->get() && m_loadedKey[kind] == key) {
    ShowBuiltIn(kind, -1);
    Show(*slot.loaded, true);
    return;
  }
  // Whatever is worn now stays visible until the load completes, as the swap happens in Install.
  StartLoad(kind, key);
}

void OshareChara::StartLoad(int kind, const std::string& key) {
  engine::Assets* assets = engine().service<engine::Assets>();
  engine::Node* anchor = SlotOf(kind).anchor->get();
  if (!assets || !anchor) {
    engine::log::warnOnce("OshareChara on " + node().path() + ": no asset service or no anchor for " + key);
    return;
  }
  engine::AssetHandle handle = assets->instantiate(key, anchor);
  ++m_pending[kind];
  // The load can outlive the character, so the callback holds a Ref and checks it before touching
  // any member.
  engine::Ref<OshareChara> self = ref<OshareChara>();
  handle->onDone = [self, kind](engine::AssetLoad& done) {
    OshareChara* chara = self.get();
    if (!chara) return;
    --chara->m_pending[kind];
    chara->Install(kind, done);
  };
}

void OshareChara::Install(int kind, engine::AssetLoad& load) {
  Slot slot = SlotOf(kind);
  // The old piece goes before the result is checked, so a failed load leaves the kind with no
  // loaded piece and an empty key. If the asset service is absent or does not accept the instance,
  // the node is destroyed directly.
  if (engine::Node* previous = slot.loaded->get()) {
    engine::Assets* assets = engine().service<engine::Assets>();
    if (!assets || !assets->releaseInstance(previous)) previous->destroy();
  }
  slot.loaded->reset();
  m_loadedKey[kind].clear();
  engine::Node* piece = load.instance.get();
  if (load.failed || !piece) {
    engine::log::warn("OshareChara on ", node().path(), ": piece ", load.key, " did not load: ", load.error);
    return;
  }
  ShowBuiltIn(kind, -1);
  piece->setActive(true);
  *slot.loaded = piece->ref();
  m_loadedKey[kind] = load.key;
}

WARDROBE_COMPONENT(OshareChara, "OshareChara") {
  t.base("CeapChara");
  t.field("m_Hand", &OshareChara::m_Hand);
  t.field("m_Head", &OshareChara::m_Head);
  t.field("m_Top", &OshareChara::m_Top);
  t.field("m_Bottom", &OshareChara::m_Bottom);
  t.field("m_Neck", &OshareChara::m_Neck);
  t.field("m_handTop", &OshareChara::m_handTop);
  t.field("m_headTop", &OshareChara::m_headTop);
  t.field("m_topsTop", &OshareChara::m_topsTop);
  t.field("m_bottomTop", &OshareChara::m_bottomTop);
  t.field("m_neckTop", &OshareChara::m_neckTop);
  t.field("m_neko", &OshareChara::m_neko);
}
