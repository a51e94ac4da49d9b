// DetailWindow: the panel that slides in with a picked or listed item's picture. Opens on
// "WindowIn" true of its animation controller and closes on false; its status runs
// 0 -> 1 -> 2 -> 5 -> 10 -> 11 -> 0. A tap on the open window closes it (bound to OnClick):
// nothing else on the game screen can, and the tutorial and story 7 wait for it to close.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class GameMainScene;
class ItemDetailObject;

enum DETAIL_STATUS : int {
  DETAIL_STATUS_NON = 0,
  DETAIL_STATUS_START_ANIM = 1,
  DETAIL_STATUS_WAIT = 5,
  DETAIL_STATUS_END_ANIM = 10,
};

class DetailWindow : public engine::Component {
 public:
  static constexpr float WINDOW_WIDTH = 496;
  using DetailWindowCloseSePlay = std::function<void()>;

  engine::Ref<engine::Node> m_itemParent;
  std::vector<engine::Ref<ItemDetailObject>> m_itemObject;
  int m_status = DETAIL_STATUS_NON;
  DetailWindowCloseSePlay m_seFunc;
  int m_itemId = -1;
  engine::Ref<GameMainScene> m_scene;

  void SetScene(GameMainScene& scene);
  void SetCloseSePlayFunc(DetailWindowCloseSePlay func) { m_seFunc = std::move(func); }
  void StartWindow(int itemId);
  void EndWindow(bool se);
  void Reset() { EndWindow(false); }
  bool IsOpen() const { return m_status != DETAIL_STATUS_NON; }
  bool IsDraw() const { return m_status == DETAIL_STATUS_WAIT; }
  bool IsCloseAnim() const { return m_status > 9; }
  int GetItemId() const { return m_status != DETAIL_STATUS_NON ? m_itemId : -1; }
  // The tap on the open window: closes it through the scene (the line clears, cancel sound).
  void OnClick();

 protected:
  void start() override;
  void update(float dt) override;

 private:
  void CollectPictures();
};
