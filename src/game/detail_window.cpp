/*
 * Shows one item's picture in a sliding panel. StartWindow activates the picture with the matching
 * id and starts the opening; update advances the status as the animation finishes, and EndWindow
 * starts the way back. Taps are handed to the scene when one is set, otherwise the panel closes
 * itself.
 */
#include "src/game/detail_window.h"

#include "engine/anim/anim.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/game/game_main_scene.h"
#include "src/game/item_objects.h"

namespace {

bool AnimDone(const engine::Node& node) {
  auto* anim = node.getComponent<engine::Animator>();
  // A panel without an animator counts as finished, so its status cannot get stuck in an animation
  // step.
  return !anim || anim->GetCurrentState(0).normalizedTime >= 1;
}

}  // namespace

void DetailWindow::CollectPictures() {
  // Called from start, SetScene and StartWindow, so whichever runs first fills the list. A list
  // that stayed empty is tried again on the next call.
  if (!m_itemObject.empty()) return;
  if (engine::Node* parent = m_itemParent.get())
    for (auto* picture : parent->getComponentsInChildren<ItemDetailObject>(true)) {
      picture->SetId();  // the pictures sit under a hidden panel: not yet awoken
      m_itemObject.push_back(picture->ref<ItemDetailObject>());
    }
}

void DetailWindow::start() {
  CollectPictures();
  for (const auto& p : m_itemObject)
    if (ItemDetailObject* picture = p.get()) picture->node().setActive(false);
}

void DetailWindow::SetScene(GameMainScene& scene) {
  m_scene = scene.ref<GameMainScene>();
  CollectPictures();
  for (const auto& p : m_itemObject)
    if (ItemDetailObject* picture = p.get()) picture->SetScene(scene);
}

void DetailWindow::StartWindow(int itemId) {
  CollectPictures();
  m_itemId = itemId;
  for (const auto& p : m_itemObject) {
    ItemDetailObject* picture = p.get();
    if (!picture) continue;
    bool shown = picture->GetId() == itemId;
    if (shown) picture->StartDraw();
    picture->node().setActive(shown);
  }
  if (m_status != DETAIL_STATUS_NON) return;  // opening or open: only the picture changes
  m_status = DETAIL_STATUS_START_ANIM;
  if (auto* anim = node().getComponent<engine::Animator>()) anim->SetBool("WindowIn", true);
}

void DetailWindow::EndWindow(bool se) {
  // Closing works only from the fully open state: a call during the opening or closing, Reset
  // included, has no effect.
  if (m_status != DETAIL_STATUS_WAIT) return;
  if (se && m_seFunc) m_seFunc();
  m_status = DETAIL_STATUS_END_ANIM;
  // GetItemId therefore answers -1 from here on, although IsOpen stays true until the closing
  // animation ends.
  m_itemId = -1;
  if (auto* anim = node().getComponent<engine::Animator>()) anim->SetBool("WindowIn", false);
}

void DetailWindow::OnClick() {
  if (m_status != DETAIL_STATUS_WAIT) return;
  if (GameMainScene* scene = m_scene.get()) scene->CloseDetailWindow(true);
  else EndWindow(true);
}

void DetailWindow::update(float) {
  switch (m_status) {
    case DETAIL_STATUS_START_ANIM:
      // One update is spent without looking at the animator, which may still report the previous
      // state as played through just after the bool changed. The status goes 1, 2, and the first
      // test for the end comes in the update after that; closing does the same with 10 and 11.
      m_status = DETAIL_STATUS_START_ANIM + 1;
      return;
    case DETAIL_STATUS_START_ANIM + 1:
      if (AnimDone(node())) m_status = DETAIL_STATUS_WAIT;
      return;
    case DETAIL_STATUS_END_ANIM:
      m_status = DETAIL_STATUS_END_ANIM + 1;
      return;
    case DETAIL_STATUS_END_ANIM + 1:
      if (AnimDone(node())) {
        m_status = DETAIL_STATUS_NON;
        m_itemId = -1;
      }
      return;
    default:
      return;
  }
}

WARDROBE_COMPONENT(DetailWindow, "DetailWindow") {
  t.field("m_itemParent", &DetailWindow::m_itemParent);
  t.method("OnClick", &DetailWindow::OnClick);
}
