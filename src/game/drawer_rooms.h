// The drawer rooms (BG010, BG012, BG035, BG041 with its shelf, BG051) and the rooms whose card
// lies outside a drawer (BG011, BG021, BG030). A drawer room reads its drawers' flags, locks
// and items from the world's drawer table by its room number; the scene sets its objects:
// per drawer the open drawer, the first-play item inside and the second-play card inside,
// and the lock marks. Drawer buttons bind OnClick with the drawer's index.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "src/game/hikidashi.h"
#include "src/game/quiz_bg.h"

class DrawerRoom : public QuizBG {
 public:
  std::vector<engine::Ref<engine::Node>> m_hikidashi;
  std::vector<engine::Ref<engine::Node>> m_hikidashiItem;
  std::vector<engine::Ref<engine::Node>> m_hikidashiCard;
  std::vector<engine::Ref<engine::Node>> m_q;
  std::vector<HikidashiData> m_hikidashiData;

  void StartDraw() override;
  void OnClick(int no);

 protected:
  void update(float dt) override;

 private:
  int Room() const;
  bool Shelf() const { return Room() == 41; }
};

// BG011: the card offered by a yes/no window in the second play; the tie shows once taken.
class CardAskRoom : public QuizBG {
 public:
  engine::Ref<engine::Node> m_nekutai;
  int m_step = 0;

  void StartDraw() override;
  void OnClick();

 protected:
  void update(float dt) override;
};

// BG021 (a lid over the card: the first tap lifts it) and BG030 (the card in the open).
class CardRoom : public QuizBG {
 public:
  engine::Ref<engine::Node> m_hako;  // the lid, BG021 only
  engine::Ref<engine::Node> m_card;
  engine::Ref<engine::Node> m_endItem;  // the second play's note on the lid, BG021 only

  void StartDraw() override;
  void OnClick();

 private:
  FLAG_ID Flag() const;
};
