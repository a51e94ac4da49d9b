// The coin campaign: goals reached in the maker's games give coins for the shop. Its data come
// with "GetData"; CoinGetOne is one title's panel (asset "CoinGetKind") with the title's banner
// picture from the server and a grid of its goals, CoinGetKindOne one goal cell (asset
// "CoinGetKindOne") with its name, its coins and a reached or not-reached mark. Title 1 is
// this game. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/image_component.h"
#include "engine/text/label.h"
#include "src/net/picture_download.h"

// One goal of a campaign title.
struct GetCoinKind {
  int kind = 0;  // goal number within the title
  std::string title;
  int coin = 0;
  bool clear = false;
};

// One campaign title, in practice one of the maker's games.
struct GetCoinTitle {
  int id = 0;
  std::string title;
  std::string Android;  // the app market page: a package id or a full address
  int64_t iOS = 0;
  std::vector<GetCoinKind> kind;
};

class KigaeScene;

class CoinGetKindOne : public engine::Component {
 public:
  engine::Ref<engine::Node> m_getImg, m_noGetImg;
  engine::Ref<engine::Label> m_titleText, m_coinText;
  int m_kindNo = 0;

  void Init(int no, const std::string& title, int coin, bool clear);
  void SetClearImg(bool clear);
  bool IsNo(int no) const { return m_kindNo == no; }
};

class CoinGetOne : public engine::Component {
 public:
  static constexpr float kCellWidth = 173;
  static constexpr float kCellHeight = 200;
  static constexpr float kHeaderHeight = 170;  // the banner, 480 x 144, and its margin

  engine::Ref<engine::Node> m_oneParent;
  engine::Ref<engine::Label> m_titleText;
  engine::Ref<engine::Image> m_bannerImg;
  std::string m_imgUrl;
  int m_getNo = 0;
  std::vector<engine::Ref<CoinGetKindOne>> m_kindOne;
  int m_allCount = 0;
  engine::Ref<KigaeScene> m_scene;

  void Init(KigaeScene& scene, int no, const std::string& titleText);
  void SetKindOne(int no, const std::string& title, int coin, bool clear);
  void SetKindOneClear(int no);
  bool IsNo(int no) const { return m_getNo == no; }
  float GetHeight() const { return PanelHeight(m_allCount); }
  static float PanelHeight(int cells) { return static_cast<float>((cells + 2) / 3) * kCellHeight + kHeaderHeight; }
  // The banner's button handler.
  void OnBanner();
  bool IsBannerShown() const;

 protected:
  void update(float dt) override;

 private:
  struct PendingCell {
    int no;
    std::string title;
    int coin;
    bool clear;
  };
  void OnCellArrived(const PendingCell& cell, engine::AssetLoad& load);

  std::unique_ptr<PictureDownload> m_request;
  std::vector<int> m_pendingNo;  // goal numbers whose cell is being instantiated
};
