/*
 * Narrows the world tables to one room and to the play that FLAG_ID_CLEAR selects, so that the
 * room classes need not search them. Lookups return pointers into the static tables or fresh
 * vectors, and an unknown room or name gives null, an empty list or 0.
 */
#include "src/game/game_facts.h"

#include <algorithm>
#include <iterator>

#include "src/state/global_data.h"

namespace game_facts {

bool SecondPlay() { return GlobalData::IsFlag(FLAG_ID_CLEAR); }

facts::Play CurrentPlay() { return SecondPlay() ? facts::Play::Second : facts::Play::First; }

std::vector<FLAG_ID> Flags(const facts::FlagSet& set) { return {set.begin(), set.end()}; }

const facts::Door* Door(int room) {
  for (const auto& d : facts::Doors())
    if (d.room == room) return &d;
  return nullptr;
}

int DrawerCount(int room) {
  int count = 0;
  // Takes the highest index plus 1 over both plays; a room without rows has 0 drawers.
  for (const auto& d : facts::Drawers())
    if (d.room == room) count = std::max(count, d.drawer + 1);
  return count;
}

std::vector<const facts::Drawer*> Drawers(int room, facts::Play play) {
  // Sized for both plays, so an index with no row in this play stays null and callers must test
  // for it.
  std::vector<const facts::Drawer*> out(size_t(DrawerCount(room)), nullptr);
  for (const auto& d : facts::Drawers())
    if (d.room == room && d.play == play) out[size_t(d.drawer)] = &d;
  return out;
}

std::vector<FLAG_ID> Marks(int room, std::string_view field) {
  for (const auto& m : facts::MarkLists())
    if (m.room == room && m.field == field) return Flags(SecondPlay() ? m.second : m.first);
  return {};
}

int ItemId(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "ITEM_ID_HUKU1",  "ITEM_ID_HUKU2", "ITEM_ID_HUKU3",  "ITEM_ID_ZUBON1", "ITEM_ID_ZUBON2",
      "ITEM_ID_ZUBON3", "ITEM_ID_HAT",   "ITEM_ID_MAFURA", "ITEM_ID_FISH",   "ITEM_ID_OUKAN",
      "ITEM_ID_KUBIWA", "ITEM_ID_SWORD", "ITEM_ID_CARD"};
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) return int(i) + 1;
  return 0;
}

int RoomOfClass(std::string_view typeName) {
  // Exactly five characters are accepted, so "QuizBG" gives 0. For "BG052" the digits build up 0,
  // 5, 52.
  if (typeName.size() != 5 || typeName.substr(0, 2) != "BG") return 0;
  int n = 0;
  for (char c : typeName.substr(2)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace game_facts
