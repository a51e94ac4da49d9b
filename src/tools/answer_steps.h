// The steps of the answer viewer: page i of a play is chosen while flag i of its list is the
// first one not set; with every flag set, the last page (one more than the flags). The content
// assets "Answer1" and "Answer2" are built from these lists and the world table, so a page and
// the step it explains always agree. Header only: the answer page builder includes it too.
#pragma once

#include <span>

#include "src/state/flag_id.h"

inline constexpr FLAG_ID kAnswerSteps1[] = {
    FLAG_ID_BG010_ITEM_UP,     FLAG_ID_BG010_ITEM_CENTER, FLAG_ID_BG010_ITEM_DOWN,
    FLAG_ID_SCRIPT_002,        FLAG_ID_BG012_ITEM_UP,     FLAG_ID_BG012_ITEM_CENTER,
    FLAG_ID_BG012_ITEM_DOWN,   FLAG_ID_SCRIPT_003,        FLAG_ID_BG035_ITEM_LEFT,
    FLAG_ID_BG035_ITEM_RIGHT,  FLAG_ID_BG041_ITEM,        FLAG_ID_SCRIPT_004,
    FLAG_ID_BG051_ITEM_UP,     FLAG_ID_BG051_ITEM_CENTER, FLAG_ID_BG051_ITEM_DOWN,
};

inline constexpr FLAG_ID kAnswerSteps2[] = {
    FLAG_ID_BG010_ITEM_UP2,     FLAG_ID_BG010_ITEM_DOWN2,  FLAG_ID_BG012_ITEM_UP2,
    FLAG_ID_BG012_ITEM_CENTER2, FLAG_ID_BG035_ITEM_LEFT2,  FLAG_ID_BG035_ITEM_RIGHT2,
    FLAG_ID_BG051_ITEM_UP2,     FLAG_ID_BG051_ITEM_DOWN2,  FLAG_ID_BG011_ITEM,
};

// The steps of play 1 or 2; its content has one page more.
inline std::span<const FLAG_ID> AnswerSteps(int play) {
  return play == 2 ? std::span<const FLAG_ID>(kAnswerSteps2) : std::span<const FLAG_ID>(kAnswerSteps1);
}

// The page for a player whose flags `isSet` answers.
template <class IsSet>
int AnswerPageFor(int play, IsSet isSet) {
  std::span<const FLAG_ID> steps = AnswerSteps(play);
  for (size_t i = 0; i < steps.size(); ++i)
    if (!isSet(steps[i])) return int(i);
  return int(steps.size());
}
