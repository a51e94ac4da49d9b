// Holds the room layouts (content/art/rooms/layout.json: where each hotspot, remark, drawer,
// door, card and device part sits in a room's picture) to the room table: every tap target of
// the table has exactly one place, nothing has a place the table does not know, devices have as
// many parts as the table says, and every tap target is at least 44 design units each way inside
// the view.
#pragma once

#include <string>
#include <vector>

#include "authoring/worldcheck/world_model.h"

namespace worldcheck {

inline constexpr int kMinTap = 44;

// One line per disagreement, naming the room and the field; empty when table and layout agree.
std::vector<std::string> CheckLayout(const World& world, const std::string& layoutText);

}  // namespace worldcheck
