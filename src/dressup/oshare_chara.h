// OshareChara: a dressed mascot, the cat or the bear. For each of the five outfit kinds it shows
// at most one piece: one of its built-in pieces (nodes placed under it in the prefab) or, in
// shop mode, a piece instantiated by key ("hand" + number) under the kind's anchor. The saved
// selections live in GlobalData; the character only wears them. Main thread only.
//
// Loads complete in later frames; when two loads of one kind overlap, each completion releases
// the piece current at that moment and installs its own, so the later completion wins.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/ref.h"
#include "src/script/tev_script_chara.h"

// Outfit kinds in the order of every list and grid; the table kind value is the index + 1.
enum KIGAE_KIND : int {
  KIGAE_KIND_HEAD = 0,
  KIGAE_KIND_NECK = 1,
  KIGAE_KIND_TOPS = 2,
  KIGAE_KIND_BOTTOMS = 3,
  KIGAE_KIND_HAND = 4,
  KIGAE_KIND_MAX = 5,
};

// The asset key word of a loadable kind ("head", "tops", "bottoms", "hand"); "" for the neck,
// which has built-in pieces only, and for values outside 0..4.
std::string_view KigaeKindWord(int kind);

class OshareChara : public CeapChara {
 public:
  // Built-in pieces by index; entries may be missing.
  std::vector<engine::Ref<engine::Node>> m_Hand, m_Head, m_Top, m_Bottom, m_Neck;
  // Anchors that receive loaded pieces (the neck's is never used).
  engine::Ref<engine::Node> m_handTop, m_headTop, m_topsTop, m_bottomTop, m_neckTop;
  // The loaded piece of each kind, or none (the neck's stays none).
  engine::Ref<engine::Node> m_handLoadObject, m_headLoadObject, m_topsLoadObject,
      m_bottomsLoadObject, m_neckLoadObject;
  bool m_neko = true;        // the cat; false for the bear
  bool m_oshareInit = false;  // an outfit was set before the character started
  bool m_inGame = true;       // built-in pieces only

  // Wears the saved selection of this character for the in-game or the shop grid.
  void SetOshare(bool inGame);
  // Wears piece number `no` (1-based, 0 none) of kind index `kind`.
  void SetOshare(int kind, int no);
  // The shop's try-on figure: shop mode, every piece off.
  void SetOshareSityaku();
  void SetHead(int index);
  void SetNeck(int index);
  void SetTop(int index);
  void SetBottom(int index);
  void SetHand(int index);

  // The key the kind's current loaded piece came from ("" without one), and whether a load of
  // the kind is still running.
  const std::string& LoadedKey(int kind) const;
  bool IsLoading(int kind) const;

 protected:
  void start() override;

 private:
  struct Slot {
    std::vector<engine::Ref<engine::Node>>* builtIn;
    engine::Ref<engine::Node>* anchor;
    engine::Ref<engine::Node>* loaded;
  };
  Slot SlotOf(int kind);
  void Wear(int kind, int index);
  void ShowBuiltIn(int kind, int index);
  void StartLoad(int kind, const std::string& key);
  void Install(int kind, engine::AssetLoad& load);

  std::array<std::string, KIGAE_KIND_MAX> m_loadedKey;
  std::array<int, KIGAE_KIND_MAX> m_pending{};
};
