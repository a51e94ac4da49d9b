// Plays the room table through in every order: every lock solved, drawer emptied, card taken,
// room entered, curtain opened and game restarted in any order the rooms allow, first play and
// second play. A restart (back to the title and on) shuts the curtains and resumes where the
// warp list and the saved room lead. Three faults are reported, each with the shortest way of
// playing into it:
// - a dead end: a state of a play from which its ending can no longer be reached;
// - a lost clue: a lock of the play still unsolved while one of its clues can never be seen
//   again (a closed hotspot, a curtain that no longer opens, a lid that no longer lifts);
// - a first play that ends in a state from which the second play cannot reach the true ending.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "authoring/worldcheck/world_model.h"

namespace worldcheck {

struct PlayStats {
  size_t firstStates = 0;   // distinct states of the first play
  size_t firstEnds = 0;     // distinct flag sets in which the first play can end
  size_t secondStates = 0;  // distinct states of the second play, from all those ends
};

// The table must already agree with the game's fixed tables (CheckWorld's structure checks).
std::vector<std::string> ExplorePlays(const World& world, const std::vector<OutfitRow>& outfits,
                                      PlayStats& stats);

}  // namespace worldcheck
