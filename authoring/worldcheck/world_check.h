// Checks the room table against the game's fixed tables (src/game/facts), every target present
// and every answer inside its device; then plays both plays through in every order
// (world_play.h).
#pragma once

#include <string>
#include <vector>

#include "authoring/worldcheck/world_model.h"
#include "authoring/worldcheck/world_play.h"

namespace worldcheck {

// Returns one line per problem, each naming the room ("room 52: ..."); empty when all is well.
// Counts of the play-through go to `stats`.
std::vector<std::string> CheckWorld(const World& world, const std::vector<OutfitRow>& outfits,
                                    PlayStats& stats);

}  // namespace worldcheck
