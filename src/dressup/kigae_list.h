// KigaeList: the outfit picker. In the game (in-game mode) the player dresses the cat, and after
// the first ending the bear, with pieces earned by playing; in the dress-up shop (shop mode)
// with every piece the account owns. The player chooses a character, then a kind, then a piece
// from a horizontal row; the piece is worn at once and written into the matching selection grid
// of GlobalData, and the owner is asked to save. In the game it runs the first-use tutorial;
// in both places it shares a picture of the dressed characters. Main thread only.
//
// The owner is the screen controller among the picker's ancestors (or m_scene when set). In the
// game its bound no-argument method "StartGameSave" is called after a change (the scene base's
// StartSaveData when it has none); in the shop it is the KigaeScene.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/camera_component.h"
#include "engine/text/label.h"
#include "engine/ui/scroll_view.h"
#include "src/dressup/oshare_chara.h"
#include "src/frame/parent_scene.h"
#include "src/state/tev_json_file.h"

// One row of the shop outfit table ("ServerKigae").
struct ServerKigaeData {
  int id = 0;
  int kind = 0;  // table kind value 1..5
  int no = 0;
  int coin = 0;
};

class KigaeList : public engine::Component {
 public:
  static constexpr float kButtonStep = 110;
  static constexpr const char* kPieceButtonPrefix = "Piece";
  static constexpr const char* kShareFileName = "ShareImage.png";
  static constexpr const char* kShareText = "#TOFUMOCHI";

  engine::Ref<OshareChara> m_neko, m_kuma;
  engine::Ref<engine::Node> m_list;
  std::vector<engine::Ref<engine::Node>> m_listTop;    // row container per kind index
  std::vector<engine::Ref<engine::Node>> m_yajirushi;  // kind tab markers
  engine::Ref<engine::Node> m_listContent;
  engine::Ref<engine::Animator> m_anim;
  engine::Ref<ParentScene> m_scene;
  engine::Ref<engine::ScrollView> m_mainScroll;
  engine::Ref<engine::Label> m_infoText;
  engine::Ref<engine::RenderTexture> m_renderTexture;
  engine::Ref<engine::Node> m_renderCamera;
  engine::Ref<engine::Node> m_btnMask;
  engine::Ref<engine::Node> m_tutoBG;
  std::vector<engine::Ref<engine::Node>> m_tutoYajirushi;  // head, tops, bottoms tabs, the list
  engine::Ref<engine::Label> m_tutoText;
  // Fixed captions: share, close, then the five kind tabs.
  std::vector<engine::Ref<engine::Label>> m_btnText;
  int m_loadFlag = 0;  // shop groups arrived: 1 tops, 2 bottoms, 4 head, 8 hand
  bool m_inGame = true;
  bool m_end = true;
  std::string m_renderFilePath;
  engine::TexturePtr m_drawTexture;
  int m_phase = 0;  // 0 choosing a character, 1 the cat, 2 the bear
  int m_sharePhase = 0;
  int m_selectKind = -1;
  std::array<engine::Ref<engine::Node>, KIGAE_KIND_MAX> m_loadAddressableData;
  std::unique_ptr<TevJsonFile> m_serverKigaeFile;
  // What the shop sells, by kind index: the priced built-in pieces of the outfit table, then the
  // shop outfit table.
  std::optional<std::array<std::vector<ServerKigaeData>, KIGAE_KIND_MAX>> m_serverKigaeData;

  void OnStart(bool inGame);
  // Labels the fixed captions in the current language.
  void ChangeSetLang();
  void OnNekoKuma(bool neko);
  void OnListKind(int no);
  void SetListKind(int no);
  void OnListBtn(int no);
  void OnBackBtn();
  void OnShareBtn();
  // Handlers for the buttons that bind by number: 0 the cat, 1 the bear.
  void OnChara(int no) { OnNekoKuma(no == 0); }

  bool IsEnd() const { return m_end; }
  bool IsAnim() const;
  bool IsLoadEnd() const { return m_loadFlag == 15 && m_serverKigaeData.has_value(); }
  bool IsSelectKind(int no) const { return m_selectKind == no; }
  int GetSelectKind() const { return m_selectKind; }
  bool IsSharing() const { return m_sharePhase != 0; }

  const std::vector<ServerKigaeData>& GetServerKigaeData(int kind) const;
  const ServerKigaeData* GetSereverKigaeDataId(int id) const;
  int GetKigaeId(int kind, int number) const;
  static bool IsDrawFlag(int flag);
  // The piece number at the end of a button's name ("Piece12" is 12); -1 without one.
  static int ButtonNumber(const std::string& name);
  // Parses the shop table's rows into lists by kind index; rows of another kind are skipped
  // with a log line.
  static std::array<std::vector<ServerKigaeData>, KIGAE_KIND_MAX> ParseServerKigae(const TevJsonTable& table);

 protected:
  void start() override;
  void update(float dt) override;

 private:
  OshareChara* Chosen() const;
  void LoadShopGroups();
  void OnGroupArrived(int kind, engine::AssetLoad& load);
  void UpdateServerTable();
  void SetTutoArrows(int kind);
  void ShowTutorial(bool show);
  void AskSave();
  void UpdateShare();
  void ShareFailed(const std::string& why);

};
