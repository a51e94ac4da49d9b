/*
 * Provides what rooms have in common: collecting their item objects, handing them the scene, and
 * helpers for animations, marks, sounds and room changes. It also runs the use of an item as a
 * small sequence in UpdateUseItem, which removes the item, plays an animation, waits and then
 * applies the results. StartAnimTrigger and IsAnim work as a pair through m_animTime. Item
 * collection happens on whichever of start, SetScene or StartDraw comes first.
 */
#include "src/game/quiz_bg.h"

#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/render/image_component.h"
#include "src/game/game_main_scene.h"
#include "src/game/item_objects.h"
#include "src/state/global_data.h"

QuizBG::UseItem::UseItem(std::string animName, int itemId, FLAG_ID flag, int bg, QuizBG* numberReset,
                         float endTime, bool endClickNgFalse)
    : m_animName(std::move(animName)),
      m_itemId(itemId),
      m_flag(flag),
      m_bg(bg),
      m_endTime(endTime),
      m_endClickNgFalse(endClickNgFalse),
      m_numberReset(numberReset ? numberReset->ref<QuizBG>() : engine::Ref<QuizBG>()) {}

void QuizBG::start() { SetItemData(); }

engine::Animator* QuizBG::Anim() const { return node().getComponent<engine::Animator>(); }

void QuizBG::SetItemData() {
  if (itemDataBuilt_) return;
  // Set before the search, so a room without an "Item" node is not searched again. Only direct
  // children of that node are collected.
  itemDataBuilt_ = true;
  engine::Node* items = node().findChild("Item");
  if (!items) return;
  for (const auto& child : items->children())
    if (auto* item = child->getComponent<ItemMainObject>()) m_itemData.push_back(item->ref<ItemMainObject>());
}

void QuizBG::SetScene(GameMainScene& scene) {
  m_scene = scene.ref<GameMainScene>();
  // The list has to exist before the loop, as the scene may be handed over before start has run.
  SetItemData();
  for (const auto& item : m_itemData)
    if (ItemMainObject* i = item.get()) i->SetScene(scene);
}

void QuizBG::StartDraw() {
  SetItemData();
  for (const auto& item : m_itemData)
    if (ItemMainObject* i = item.get()) i->StartDraw();
}

void QuizBG::StartAnimTrigger(const std::string& trig) {
  if (engine::Animator* anim = Anim()) anim->SetTrigger(trig);
  // Arms IsAnim, whose next call then reports a running animation without looking at the animator.
  m_animTime = 0;
}

bool QuizBG::IsAnim(int layer) {
  if (m_animTime == 0) {
    m_animTime = 1;  // the controller takes the trigger in this frame's animation step
    return true;
  }
  engine::Animator* anim = Anim();
  // A room without an animator reports the animation as over, so an item use goes on to its wait.
  if (!anim) return false;
  return anim->GetCurrentState(layer).normalizedTime < 1;
}

void QuizBG::SetDrawObject(engine::Node* obj) {
  if (!obj) return;
  obj->setActive(true);
  // Restores full opacity, in case the image was faded out before.
  if (auto* image = obj->getComponent<engine::Image>()) image->color.a = 1;
}

// Marks and flags are matched by index, and surplus entries on either side are left alone. A mark
// is visible until its flag is set.
void QuizBG::SetQuizMarks(const std::vector<engine::Ref<engine::Node>>& q, const std::vector<FLAG_ID>& flag) {
  for (size_t i = 0; i < q.size() && i < flag.size(); ++i)
    if (engine::Node* mark = q[i].get()) mark->setActive(!GlobalData::IsFlag(flag[i]));
}

void QuizBG::SetInfoText(int no) {
  if (GameMainScene* scene = Scene()) scene->SetInfoText(no, GameMainScene::kRemarkTime);
}

void QuizBG::StartSaveData() {
  if (GameMainScene* scene = Scene()) scene->StartGameSave();
}

void QuizBG::ChangeBG(int no) {
  GameMainScene* scene = Scene();
  if (!scene) return;
  scene->ChangeBG(no);
  scene->KetteiSePlay();
}

void QuizBG::Kettei() const {
  if (GameMainScene* scene = Scene()) scene->KetteiSePlay();
}

// Phase 0 removes the item and starts the animation, phase 1 waits for it to end, and phase 2
// counts the closing delay and finishes. Without an animation name phase 1 is skipped.
void QuizBG::UpdateUseItem(float dt) {
  UseItem* use = m_useItem.get();
  GameMainScene* scene = Scene();
  if (!use || !scene) return;
  switch (use->m_phase) {
    case 0:
      // Item id 0 stands for a use that consumes nothing from the list.
      if (use->m_itemId != 0) scene->UnsetItemList(use->m_itemId);
      if (use->m_animName.empty()) {
        use->m_phase = 2;
        return;  // the wait counts from the next frame
      }
      StartAnimTrigger(use->m_animName);
      use->m_phase = 1;
      return;
    case 1:
      if (!IsAnim(0)) use->m_phase = 2;
      return;
    default: {
      use->m_timer += dt;
      // The time must be exceeded, not just reached, so an end time of 0 finishes on the first
      // counted frame with a positive dt.
      if (use->m_timer <= use->m_endTime) return;
      std::unique_ptr<UseItem> done = std::move(m_useItem);  // ChangeBG below may start another
      GlobalData::SetFlag(done->m_flag);
      if (done->m_bg != 0) scene->ChangeBG(done->m_bg);
      if (QuizBG* reset = done->m_numberReset.get()) reset->NumberReset();
      // Called whether or not the block is lifted, but its result only matters when it is.
      // Otherwise input stays blocked, and both lifting it and saving are left to what follows.
      bool save = UseItemEndFunc();
      if (done->m_endClickNgFalse) {
        scene->ClickNG(false);
        if (save) scene->StartGameSave();
      }
      return;
    }
  }
}

WARDROBE_COMPONENT(QuizBG, "QuizBG") {
  t.field("m_leftBg", &QuizBG::m_leftBg);
  t.field("m_rightBg", &QuizBG::m_rightBg);
  t.field("m_backBg", &QuizBG::m_backBg);
  t.field("m_bgmNo", &QuizBG::m_bgmNo);
  t.method("SetInfoText", &QuizBG::SetInfoText);
  t.method("StartSaveData", &QuizBG::StartSaveData);
  t.method("ChangeBG", &QuizBG::ChangeBG);
}
