// The hint button of the game scene: shown in the rooms of the scene's m_hintBGNo, it opens the
// message window with the room's hint, "ST_HINT_" + its position in the list (from 1, three
// digits). The scene keeps the button and the list; these do the rest.
#pragma once

#include <span>
#include <string>

class ParentScene;

// The rooms with a hint, as the game scene lists them.
inline constexpr int kHintBGNo[] = {70};

// Whether room `no` shows the hint button.
bool IsHintRoom(std::span<const int> hintBGNo, int no);
// The id of room `no`'s hint; "" for a room without one.
std::string HintTextId(std::span<const int> hintBGNo, int no);
// The button's tap in room `no`: the decide sound and the hint in a window closed by a tap.
// A room without a hint only plays the sound.
void ShowHint(ParentScene& scene, std::span<const int> hintBGNo, int no);
