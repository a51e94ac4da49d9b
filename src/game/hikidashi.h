// Drawers and lids: the state machine of one drawer (HikidashiData), the single-lid variant
// (BoxData) and the pickup (GetItem). Nested in QuizBG as the rooms name them.
//
// A drawer opens by a tap once its lock is solved and its content is inside, or by itself
// 0.5 s after its room is shown when the lock has just been solved (it then sets its open flag
// and writes the progress at once). Taking the content sets its flag, counts a card in the
// second play, writes the progress at once and opens the detail window on it.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "src/frame/frame_defines.h"
#include "src/state/flag_id.h"

namespace engine {
class Node;
}
class GameMainScene;
class QuizBG;

class HikidashiData {
 public:
  int m_openFlag = 0;  // the drawer's number (index + 1) while it is open, else 0
  int m_phase = 0;     // the drawer number waiting to open by itself, else 0
  float m_timer = 0;

  bool IsOpen() const { return m_openFlag != 0; }
  void Reset() { m_openFlag = m_phase = 0; m_timer = 0; }
  void SetAutoOpen(int openNo) { m_phase = openNo; m_timer = 0; }
  // The tap on drawer openNo; true asks the room for the decide sound.
  bool Hikidashi(GameMainScene& scene, int openNo, FLAG_ID getFlagId, FLAG_ID clearFlagId, engine::Node* getItemObject,
                 engine::Node* openItemObject, int detailItemId, GLOBAL_SE_DEFINE openSe, GLOBAL_SE_DEFINE closeSe,
                 int getItemId, int notClearMoveBg, const std::vector<engine::Node*>& otherOpenItemObject,
                 QuizBG* resetBG, int clearMoveBg);
  // The automatic opening, every frame.
  void Update(GameMainScene& scene, engine::Node* openObject, FLAG_ID setFlag, GLOBAL_SE_DEFINE se, float dt);
  // The pickup.
  static void GetItem(GameMainScene& scene, FLAG_ID getFlagId, engine::Node* getItemObject, int detailItemId,
                      int getItemId);
};

class BoxData {
 public:
  int m_phase = 0;
  float m_timer = 0;

  void Reset() { m_phase = 0; m_timer = 0; }
  void SetAutoOpen() { m_phase = 1; m_timer = 0; }
  bool Hikidashi(GameMainScene& scene, FLAG_ID getFlagId, FLAG_ID clearFlagId, engine::Node* getItemObject,
                 engine::Node* openItemObject, int detailItemId, int getItemId, int notClearMoveBg, int clearMoveBg,
                 QuizBG* resetBG);
  void Update(GameMainScene& scene, engine::Node* openObject, FLAG_ID setFlag, bool objActive, float dt);
};
