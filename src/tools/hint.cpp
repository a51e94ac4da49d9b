/*
 * Turns a room's place in the hint list into a text id and opens that text in the scene's message
 * window.
 */
#include "src/tools/hint.h"

#include <algorithm>

#include "src/frame/parent_scene.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"

bool IsHintRoom(std::span<const int> hintBGNo, int no) {
  return std::find(hintBGNo.begin(), hintBGNo.end(), no) != hintBGNo.end();
}

std::string HintTextId(std::span<const int> hintBGNo, int no) {
  auto it = std::find(hintBGNo.begin(), hintBGNo.end(), no);
  if (it == hintBGNo.end()) return "";
  // With the list {70}, room 70 gives "ST_HINT_001". Reordering the list changes which text each
  // room gets.
  return "ST_HINT_" + TevMain::TevNumberString(int(it - hintBGNo.begin()) + 1, 3, 10);
}

void ShowHint(ParentScene& scene, std::span<const int> hintBGNo, int no) {
  scene.KetteiSePlay();
  const std::string id = HintTextId(hintBGNo, no);
  if (!id.empty()) scene.StartWindow(GlobalData::GetStringData(id), 0);
}
