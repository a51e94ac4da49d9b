// Which rooms use the plain base, which hold cards outside drawers, which start a story, and the
// items and cards the two plays gather.
#include <cstdio>

#include "src/game/facts/facts.h"

namespace facts {
namespace {

// A room listed here gets the class "QuizBG" from ClassOf, and no number of its own can be read
// from that name.
constexpr int kPlainRooms[] = {3, 4, 5, 6, 7, 9, 15, 18, 23, 25, 29, 37, 38, 40, 45, 48, 49, 50};

constexpr int kSingleTapRooms[] = {14, 47};

constexpr CardRoom kCardRooms[] = {
    {11, FLAG_ID_BG011_ITEM}, {21, FLAG_ID_BG021_ITEM}, {30, FLAG_ID_BG030_ITEM}};

// The scene's own trigger table holds the same three room, script and flag sets; change them
// together.
constexpr StoryRoom kStoryRooms[] = {
    {27, 2, FLAG_ID_SCRIPT_002}, {34, 3, FLAG_ID_SCRIPT_003}, {43, 4, FLAG_ID_SCRIPT_004}};

// The flags are the first-play item flags of the drawer table, matched by item name.
constexpr Item kItems[] = {
    {"ITEM_ID_HUKU1", 2, FLAG_ID_BG010_ITEM_CENTER},
    {"ITEM_ID_HUKU2", 2, FLAG_ID_BG035_ITEM_LEFT},
    {"ITEM_ID_HUKU3", 2, FLAG_ID_BG051_ITEM_CENTER},
    {"ITEM_ID_ZUBON1", 3, FLAG_ID_BG010_ITEM_UP},
    {"ITEM_ID_ZUBON2", 3, FLAG_ID_BG035_ITEM_RIGHT},
    {"ITEM_ID_ZUBON3", 3, FLAG_ID_BG051_ITEM_UP},
    {"ITEM_ID_HAT", 0, FLAG_ID_BG010_ITEM_DOWN},
    {"ITEM_ID_MAFURA", 1, FLAG_ID_BG012_ITEM_DOWN},
    {"ITEM_ID_FISH", 4, FLAG_ID_BG012_ITEM_UP},
    {"ITEM_ID_OUKAN", 0, FLAG_ID_BG041_ITEM},
    {"ITEM_ID_KUBIWA", 1, FLAG_ID_BG051_ITEM_DOWN},
    {"ITEM_ID_SWORD", 4, FLAG_ID_BG012_ITEM_CENTER},
};

// Eight cards lie in second-play drawers and three outside, eleven in all. The main scene starts
// script 7 once its card count passes 10, so another card would shift that point.
constexpr FLAG_ID kCards[] = {
    FLAG_ID_BG010_ITEM_UP2, FLAG_ID_BG010_ITEM_DOWN2,   FLAG_ID_BG011_ITEM,
    FLAG_ID_BG012_ITEM_UP2, FLAG_ID_BG012_ITEM_CENTER2, FLAG_ID_BG021_ITEM,
    FLAG_ID_BG030_ITEM,     FLAG_ID_BG035_ITEM_LEFT2,   FLAG_ID_BG035_ITEM_RIGHT2,
    FLAG_ID_BG051_ITEM_UP2, FLAG_ID_BG051_ITEM_DOWN2,
};

}  // namespace

std::span<const int> PlainRooms() { return kPlainRooms; }
std::span<const int> SingleTapRooms() { return kSingleTapRooms; }
std::span<const CardRoom> CardRooms() { return kCardRooms; }
std::span<const StoryRoom> StoryRooms() { return kStoryRooms; }
std::span<const Item> Items() { return kItems; }
std::span<const FLAG_ID> CardFlags() { return kCards; }

std::string ClassOf(int room) {
  for (int plain : kPlainRooms) {
    if (plain == room) return "QuizBG";
  }
  char name[16];
  // The four outfit checks share one class: room 73 gives "BG071", while room 8 gives "BG008".
  std::snprintf(name, sizeof name, "BG%03d", room > 71 ? 71 : room);
  return name;
}

}  // namespace facts
