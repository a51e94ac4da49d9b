// The game's view of the world's fixed facts (the drawer, lock and mark tables that the world
// checker holds): flags as FLAG_ID, one room's rows at a time.
#pragma once

#include <string_view>
#include <vector>

#include "authoring/worldcheck/world_facts.h"
#include "src/state/flag_id.h"

namespace game_facts {

// The flag of a name written without its prefix ("BG054_CLEAR"); FLAG_ID_NON for "" or none.
FLAG_ID Flag(std::string_view name);
std::vector<FLAG_ID> Flags(const worldcheck::FlagList& names);
bool SecondPlay();

const worldcheck::FactLock* Lock(int room);
const worldcheck::FactDoor* Door(int room);
// The drawers of a room in one play, by drawer index (a drawer the play does not list is
// absent: lock 0).
std::vector<const worldcheck::FactDrawer*> Drawers(int room, worldcheck::Play play);
int DrawerCount(int room);
// The lock marks of a room's field ("m_q") in the current play.
std::vector<FLAG_ID> Marks(int room, std::string_view field);
// The ITEM_ID value of an item name ("ITEM_ID_HAT" is 7); 0 for none.
int ItemId(std::string_view name);
// The room number a room class is registered under ("BG052" is 52), 0 for another name.
int RoomOfClass(std::string_view typeName);

}  // namespace game_facts
