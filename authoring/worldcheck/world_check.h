// Checks the room table against the game's fixed tables and plays both plays through on paper:
// every room reachable, every target present, every lock's clue seen before the lock is needed,
// every answer inside its device, and both plays completable.
#pragma once

#include <string>
#include <vector>

#include "authoring/worldcheck/world_model.h"

namespace worldcheck {

// Returns one line per problem, each naming the room ("room 52: ..."); empty when all is well.
std::vector<std::string> CheckWorld(const World& world, const std::vector<OutfitRow>& outfits);

}  // namespace worldcheck
