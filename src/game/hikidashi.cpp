/*
 * Handles taps on drawers and lidded boxes in a room, and their delayed opening after a lock is
 * solved. A tap runs through Hikidashi, which decides between closing, opening, showing a picture,
 * changing the background and taking the content through the shared GetItem. Update runs each
 * frame and acts only while m_phase is set, so SetAutoOpen has to arm it first. Progress lives in
 * GlobalData flags, while the objects here hold just the open drawer and the pending opening.
 */
#include "src/game/hikidashi.h"

#include "engine/core/node.h"
#include "src/game/game_main_scene.h"
#include "src/game/quiz_bg.h"
#include "src/state/global_data.h"

namespace {

// Null nodes are accepted, so callers can pass drawers that have no open picture or content
// object.
void Show(engine::Node* n, bool visible) {
  if (n) n->setActive(visible);
}

void Play(GameMainScene& scene, GLOBAL_SE_DEFINE se) {
  if (se != GLOBAL_SE_NON_NO) scene.SEPlay(se);
}

}  // namespace

// An item id of 0 means the content is a card, which raises the card count instead of joining the
// item list. The flag and the count or list change come before the save request so that the saved
// progress includes them.
void HikidashiData::GetItem(GameMainScene& scene, FLAG_ID getFlagId, engine::Node* getItemObject, int detailItemId,
                            int getItemId) {
  GlobalData::SetFlag(getFlagId);
  Show(getItemObject, false);
  if (getItemId != 0) scene.SetItemList(getItemId);
  else scene.AddCardNum();
  scene.RequestImmediateSave();
  scene.StartDetailWindow(detailItemId);
}

bool HikidashiData::Hikidashi(GameMainScene& scene, int openNo, FLAG_ID getFlagId, FLAG_ID clearFlagId,
                              engine::Node* getItemObject, engine::Node* openItemObject, int detailItemId,
                              GLOBAL_SE_DEFINE openSe, GLOBAL_SE_DEFINE closeSe, int getItemId, int notClearMoveBg,
                              const std::vector<engine::Node*>& otherOpenItemObject, QuizBG* resetBG,
                              int clearMoveBg) {
  // A tap on the open drawer tries its content first and closes it only when nothing is left to
  // take. With no pickup flag, a detail item or target background is used on every tap, so such a
  // drawer does not close here.
  if (m_openFlag == openNo) {
    if (getFlagId == FLAG_ID_NON) {
      if (detailItemId != 0) {
        scene.StartDetailWindow(detailItemId);
        return true;
      }
      if (clearMoveBg != 0) {
        scene.ChangeBG(clearMoveBg);
        return true;
      }
    } else if (!GlobalData::IsFlag(getFlagId)) {
      if (resetBG) resetBG->NumberReset();
      GetItem(scene, getFlagId, getItemObject, detailItemId, getItemId);
      return true;
    }
    // Closing returns false because closeSe has already been played and the room should not add
    // its decide sound.
    Play(scene, closeSe);
    m_openFlag = 0;
    Show(openItemObject, false);
    return false;
  }
  // The lock is tested only for a drawer that is not open. While it is unsolved, the tap leads to
  // the lock's background, or does nothing when that is 0.
  if (clearFlagId != FLAG_ID_NON && !GlobalData::IsFlag(clearFlagId)) {
    if (notClearMoveBg == 0) return false;
    scene.ChangeBG(notClearMoveBg);
    return true;
  }
  // Once its content has been taken, a closed drawer no longer opens.
  if (getFlagId == FLAG_ID_NON || !GlobalData::IsFlag(getFlagId)) {
    Play(scene, openSe);
    m_openFlag = openNo;
    Show(openItemObject, true);
    // m_openFlag holds a single number, so opening drawer 2 while 1 is open replaces 1, and the
    // other open pictures must be hidden to match.
    for (engine::Node* other : otherOpenItemObject) Show(other, false);
  }
  return false;
}

void HikidashiData::Update(GameMainScene& scene, engine::Node* openObject, FLAG_ID setFlag, GLOBAL_SE_DEFINE se,
                           float dt) {
  if (m_phase == 0) return;
  m_timer += dt;
  // With frames of 0.2 s the timer reads 0.2, 0.4, 0.6, so the drawer opens on the third frame.
  if (m_timer < 0.5f) return;
  Play(scene, se);
  // Must run before m_phase is cleared below, as m_phase carries the drawer number.
  m_openFlag = m_phase;
  Show(openObject, true);
  GlobalData::SetFlag(setFlag);
  scene.RequestImmediateSave();
  // Lifts the input block that the lock room left on when it sent the player here.
  scene.ClickNG(false);
  m_phase = 0;
}

// Unlike a drawer, a box keeps no open state: the lock flag alone decides whether the content can
// be reached, and a box whose content is taken ignores the tap.
bool BoxData::Hikidashi(GameMainScene& scene, FLAG_ID getFlagId, FLAG_ID clearFlagId, engine::Node* getItemObject,
                        engine::Node* openItemObject, int detailItemId, int getItemId, int notClearMoveBg,
                        int clearMoveBg, QuizBG* resetBG) {
  if (clearFlagId != FLAG_ID_NON && !GlobalData::IsFlag(clearFlagId)) {
    if (notClearMoveBg == 0) return false;
    scene.ChangeBG(notClearMoveBg);
    return true;
  }
  if (getFlagId != FLAG_ID_NON) {
    if (GlobalData::IsFlag(getFlagId)) return false;
    if (resetBG) resetBG->NumberReset();
    HikidashiData::GetItem(scene, getFlagId, getItemObject, detailItemId, getItemId);
    return true;
  }
  if (detailItemId != 0) scene.StartDetailWindow(detailItemId);
  else if (clearMoveBg != 0) scene.ChangeBG(clearMoveBg);
  return true;
}

// objActive lets the caller hide a lid as well as show an open picture. No open number is stored,
// so setFlag is the lasting record of the opening.
void BoxData::Update(GameMainScene& scene, engine::Node* openObject, FLAG_ID setFlag, bool objActive, float dt) {
  if (m_phase == 0) return;
  m_timer += dt;
  if (m_timer < 0.5f) return;
  scene.KetteiSePlay();
  Show(openObject, objActive);
  GlobalData::SetFlag(setFlag);
  scene.RequestImmediateSave();
  scene.ClickNG(false);
  m_phase = 0;
}
