// The room classes' view of the world's fixed facts (src/game/facts): one room's rows at a time,
// in the play the progress is in.
#pragma once

#include <string_view>
#include <vector>

#include "src/game/facts/facts.h"
#include "src/state/flag_id.h"

namespace game_facts {

bool SecondPlay();
facts::Play CurrentPlay();
std::vector<FLAG_ID> Flags(const facts::FlagSet& set);

const facts::Door* Door(int room);
// The drawers of a room in one play, by drawer index (a drawer the play does not use has lock 0).
std::vector<const facts::Drawer*> Drawers(int room, facts::Play play);
int DrawerCount(int room);
// The lock marks of a room's field ("m_q") in the current play.
std::vector<FLAG_ID> Marks(int room, std::string_view field);
// The ITEM_ID value of an item name ("ITEM_ID_HAT" is 7); 0 for none.
int ItemId(std::string_view name);
// The room number a room class is registered under ("BG052" is 52), 0 for another name.
int RoomOfClass(std::string_view typeName);

}  // namespace game_facts
