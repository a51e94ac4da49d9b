/*
 * Switches the game between its rooms. The child nodes are turned once into a list where room n
 * sits at index n - 1, and each change of room goes through ChangeBG, which hides the others,
 * draws the new one and records its number. Arrow and back taps read their target from the room on
 * show and reach ChangeBG by way of Go. A short recency list decides which rooms keep their
 * pictures loaded.
 */
#include "src/game/quiz_data.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/render/image_component.h"
#include "src/game/game_main_scene.h"
#include "src/game/quiz_bg.h"
#include "src/state/global_data.h"

void QuizData::BuildList() {
  // A filled list is left alone, so awake, start, SetScene and ChangeBG can each call this without
  // caring which runs first.
  if (!m_bgList.empty()) return;
  for (const auto& child : node().children()) {
    QuizBG* room = child->getComponent<QuizBG>();
    if (!room) engine::log::warn("game: room ", m_bgList.size() + 1, " (", child->path(), ") has no QuizBG");
    // A child without a QuizBG still takes a slot, as an empty ref, so the rooms after it keep
    // their numbers.
    m_bgList.push_back(room ? room->ref<QuizBG>() : engine::Ref<QuizBG>());
  }
}

void QuizData::awake() {
  BuildList();
  for (const auto& room : m_bgList)
    if (QuizBG* bg = room.get()) bg->node().setActive(false);
}

void QuizData::onDestroy() {
  m_bgList.clear();
  m_scene.reset();
}

void QuizData::SetScene(GameMainScene& scene) {
  BuildList();
  m_scene = scene.ref<GameMainScene>();
  for (const auto& room : m_bgList)
    if (QuizBG* bg = room.get()) bg->SetScene(scene);
}

namespace {

void ReleasePictures(engine::Node& node) {
  if (auto* image = node.getComponent<engine::Image>()) image->releaseSprite();
  for (const auto& child : node.children()) ReleasePictures(*child);
}

}  // namespace

void QuizData::KeepRecent(int no) {
  // Erasing first keeps the list free of duplicates: showing room 3 when it holds 5, 3, 1 gives 3,
  // 5, 1.
  std::erase(m_recent, no);
  m_recent.insert(m_recent.begin(), no);
  while (m_recent.size() > kWarmRooms) {
    // ChangeBG has checked the range of each number that gets in here, so the index is valid. The
    // seventh different room pushes out the one shown longest ago.
    if (QuizBG* far = m_bgList[size_t(m_recent.back() - 1)].get()) ReleasePictures(far->node());
    m_recent.pop_back();
  }
}

QuizBG* QuizData::GetBG() const {
  if (m_bgNo < 1 || size_t(m_bgNo) > m_bgList.size()) return nullptr;
  return m_bgList[size_t(m_bgNo - 1)].get();
}

void QuizData::ChangeBG(int no) {
  BuildList();
  if (no < 1 || size_t(no) > m_bgList.size()) {
    engine::log::warn("game: there is no room ", no, " (rooms 1 to ", m_bgList.size(), ")");
    return;
  }
  GameMainScene* scene = m_scene.get();
  if (scene) {
    scene->SetHintBtn(no);
    scene->SeAllLoopStop();
    scene->SetInfoText(0, 0);
  }
  m_bgNo = no;
  KeepRecent(no);
  for (size_t i = 0; i < m_bgList.size(); ++i) {
    QuizBG* room = m_bgList[i].get();
    if (!room) continue;
    if (int(i) + 1 != no) {
      room->node().setActive(false);
      continue;
    }
    room->StartDraw();
    room->node().setActive(true);
    room->ActiveAfterDraw();
    if (scene) {
      scene->PlayRoomMusic();
      scene->SetLeftButtonActive(room->m_leftBg > 0);
      scene->SetRightButtonActive(room->m_rightBg > 0);
      scene->SetBackButtonActive(room->m_backBg > 0);
    }
  }
  GlobalData::SetBgNo(no);
}

void QuizData::Go(int no) {
  // 0 means no neighbour on that side, so the tap ends here without a sound or a log line.
  if (no <= 0) return;
  if (GameMainScene* scene = m_scene.get()) scene->CursorSePlay();
  ChangeBG(no);
}

void QuizData::OnLRButtonClick(bool left) {
  if (QuizBG* room = GetBG()) Go(left ? room->m_leftBg : room->m_rightBg);
}

void QuizData::OnBackButtonClick() {
  if (QuizBG* room = GetBG()) Go(room->m_backBg);
}

WARDROBE_COMPONENT(QuizData, "QuizData") {
  t.method("ChangeBG", &QuizData::ChangeBG);
  t.method("OnLRButtonClick", &QuizData::OnLRButtonClick);
  t.method("OnBackButtonClick", &QuizData::OnBackButtonClick);
}
