// QuizBG: the base of every room. Holds the room's neighbours for the arrows, the item objects
// placed in it, the per-frame use sequence (a timed animation that ends by setting a flag, and
// may change room and save), and small helpers that room classes use to show objects by
// progress flags. A room's per-frame work runs only while it is shown.
//
// Room prefabs bind their buttons to the room's own component (references in a prefab resolve
// inside it), so a plain room's hotspot binds "ChangeBG" and a remark "SetInfoText" here; both
// forward to the game scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "src/state/flag_id.h"

class GameMainScene;
class ItemMainObject;

class QuizBG : public engine::Component {
 public:
  // A use sequence: fire an animation, wait for it, wait m_endTime more, then set a flag, maybe
  // change room, reset a room's input, and lift the input block with a save.
  struct UseItem {
    UseItem(std::string animName, int itemId, FLAG_ID flag, int bg, QuizBG* numberReset, float endTime,
            bool endClickNgFalse);
    int m_phase = 0;
    float m_timer = 0;
    std::string m_animName;
    int m_itemId = 0;
    FLAG_ID m_flag = FLAG_ID_NON;
    int m_bg = 0;
    float m_endTime = 0.5f;
    bool m_endClickNgFalse = false;
    engine::Ref<QuizBG> m_numberReset;
  };

  // Set in the scene.
  int m_leftBg = 0, m_rightBg = 0, m_backBg = 0;
  int m_bgmNo = -1;  // the music of the room's area, played while it is shown; -1 keeps what plays
  // Built on first need from the children of the room's child "Item".
  std::vector<engine::Ref<ItemMainObject>> m_itemData;
  engine::Ref<GameMainScene> m_scene;
  int m_animTime = 0;
  std::unique_ptr<UseItem> m_useItem;

  // Called just before the room becomes visible; the base draws its item objects.
  virtual void StartDraw();
  // Called just after it has become visible (animation triggers only take on visible nodes).
  virtual void ActiveAfterDraw() {}
  // Called when a use sequence ends; true asks for a progress save.
  virtual bool UseItemEndFunc() { return true; }
  // Back to the room's puzzle start values.
  virtual void NumberReset() {}

  void SetScene(GameMainScene& scene);
  void SetItemData();
  void StartAnimTrigger(const std::string& trig);
  bool IsAnim(int layer);
  void StartUseItem(std::unique_ptr<UseItem> useItem) { m_useItem = std::move(useItem); }
  int GetLeftBgNo() const { return m_leftBg; }
  int GetRightBgNo() const { return m_rightBg; }
  int GetBackBgNo() const { return m_backBg; }
  static void SetDrawObject(engine::Node* obj);
  static void SetQuizMarks(const std::vector<engine::Ref<engine::Node>>& q, const std::vector<FLAG_ID>& flag);

  // Bound in room prefabs.
  void SetInfoText(int no);
  void StartSaveData();
  void ChangeBG(int no);

 protected:
  void start() override;
  void update(float dt) override { UpdateUseItem(dt); }
  // The use sequence's step; rooms with their own per-frame work call it first.
  void UpdateUseItem(float dt);
  GameMainScene* Scene() const { return m_scene.get(); }
  engine::Animator* Anim() const;
  void Kettei() const;

 private:
  bool itemDataBuilt_ = false;
};
