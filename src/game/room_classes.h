// The room classes whose behaviour is navigation, marks and doors: a navigation room follows
// the world's hotspot table (a hotspot leads to its room unless everything behind it is done,
// and a closed one is silent; curtains open on the first tap); a door room opens its door by
// itself once the outfit check guarding it is passed; the exit door (room 16) ends the game.
// Hotspot buttons bind OnClick with their index ("Hotspot" alone binds OnClick with none).
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "src/game/quiz_bg.h"

class GameMainScene;

// The hotspot rule for hotspot `index` of room `room` (curtains: the room's open-curtain
// pictures); false when the world's table has no such hotspot.
bool NavigationHotspot(GameMainScene& scene, int room, int index,
                       const std::vector<engine::Ref<engine::Node>>& curtains);

class NavigationRoom : public QuizBG {
 public:
  engine::Ref<engine::Node> m_endItem;  // shown only in the second play
  engine::Ref<engine::Node> m_nekutai;  // shown once the card of room 11 is taken
  std::vector<engine::Ref<engine::Node>> m_q;
  std::vector<engine::Ref<engine::Node>> m_q1, m_q2;  // room 19: the marks of each play
  std::vector<engine::Ref<engine::Node>> m_carten;    // open-curtain pictures

  void StartDraw() override;
  void ActiveAfterDraw() override;
  void OnClick(int no);

 protected:
  int Room() const;
};

// BG014: the layered painting; each tap lifts the next sheet, the tap after the last puts them
// all back.
class LayerRoom : public QuizBG {
 public:
  std::vector<engine::Ref<engine::Node>> m_img;
  int m_count = 0;

  void StartDraw() override;
  void OnClick();
};

// BG047: the hat on the hook, shown and hidden by a tap.
class HatRoom : public QuizBG {
 public:
  engine::Ref<engine::Node> m_hat;

  void StartDraw() override;
  void OnClick();
};

class DoorRoom : public NavigationRoom {
 public:
  engine::Ref<engine::Node> m_door;  // the open door
  int m_clear = 0;                   // the exit door's state: 0 idle, 1 and 2 opening, 10 asking

  void StartDraw() override;
  void ActiveAfterDraw() override;
  bool UseItemEndFunc() override;
  void OnClick(int no);

 protected:
  void update(float dt) override;

 private:
  void ClearExit();
};
