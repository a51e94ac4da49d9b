// The drawer constants of the five drawer rooms, per drawer and play.
#include "src/game/facts/facts.h"

namespace facts {
namespace {

// Drawer indices start at 0, and the highest one fixes the room's drawer count for both plays. A
// lock number must have a row in the lock table: drawer 0 of room 10 names lock 52, whose flag is
// FLAG_ID_BG052_CLEAR. Unused second-play drawers keep a row with lock 0 and FLAG_ID_NON, which
// the room code tests before using the drawer. First-play item names must be known to
// game_facts::ItemId, or the drawer hands over item 0. The item flags also appear in the item and
// card lists, so a change here has to be made there too.
constexpr Drawer kDrawers[] = {
    {10, 0, Play::First, FLAG_ID_BG010_ITEM_UP, FLAG_ID_BG010_OPEN_UP, 52, "ITEM_ID_ZUBON1"},
    {10, 1, Play::First, FLAG_ID_BG010_ITEM_CENTER, FLAG_ID_BG010_OPEN_CENTER, 53, "ITEM_ID_HUKU1"},
    {10, 2, Play::First, FLAG_ID_BG010_ITEM_DOWN, FLAG_ID_BG010_OPEN_DOWN, 54, "ITEM_ID_HAT"},
    {12, 0, Play::First, FLAG_ID_BG012_ITEM_UP, FLAG_ID_BG012_OPEN_UP, 55, "ITEM_ID_FISH"},
    {12, 1, Play::First, FLAG_ID_BG012_ITEM_CENTER, FLAG_ID_BG012_OPEN_CENTER, 56, "ITEM_ID_SWORD"},
    {12, 2, Play::First, FLAG_ID_BG012_ITEM_DOWN, FLAG_ID_BG012_OPEN_DOWN, 57, "ITEM_ID_MAFURA"},
    {35, 0, Play::First, FLAG_ID_BG035_ITEM_LEFT, FLAG_ID_BG035_OPEN_LEFT, 58, "ITEM_ID_HUKU2"},
    {35, 1, Play::First, FLAG_ID_BG035_ITEM_RIGHT, FLAG_ID_BG035_OPEN_RIGHT, 59, "ITEM_ID_ZUBON2"},
    {41, 0, Play::First, FLAG_ID_BG041_ITEM, FLAG_ID_BG041_OPEN, 42, "ITEM_ID_OUKAN"},
    {51, 0, Play::First, FLAG_ID_BG051_ITEM_UP, FLAG_ID_BG051_OPEN_UP, 60, "ITEM_ID_ZUBON3"},
    {51, 1, Play::First, FLAG_ID_BG051_ITEM_CENTER, FLAG_ID_BG051_OPEN_CENTER, 61, "ITEM_ID_HUKU3"},
    {51, 2, Play::First, FLAG_ID_BG051_ITEM_DOWN, FLAG_ID_BG051_OPEN_DOWN, 62, "ITEM_ID_KUBIWA"},
    {10, 0, Play::Second, FLAG_ID_BG010_ITEM_UP2, FLAG_ID_BG010_OPEN_UP2, 63, "ITEM_ID_CARD"},
    {10, 1, Play::Second, FLAG_ID_NON, FLAG_ID_NON, 0, ""},
    {10, 2, Play::Second, FLAG_ID_BG010_ITEM_DOWN2, FLAG_ID_BG010_OPEN_DOWN2, 64, "ITEM_ID_CARD"},
    {12, 0, Play::Second, FLAG_ID_BG012_ITEM_UP2, FLAG_ID_BG012_OPEN_UP2, 65, "ITEM_ID_CARD"},
    {12, 1, Play::Second, FLAG_ID_BG012_ITEM_CENTER2, FLAG_ID_BG012_OPEN_CENTER2, 66,
     "ITEM_ID_CARD"},
    {12, 2, Play::Second, FLAG_ID_NON, FLAG_ID_NON, 0, ""},
    {35, 0, Play::Second, FLAG_ID_BG035_ITEM_LEFT2, FLAG_ID_BG035_OPEN_LEFT2, 67, "ITEM_ID_CARD"},
    {35, 1, Play::Second, FLAG_ID_BG035_ITEM_RIGHT2, FLAG_ID_BG035_OPEN_RIGHT2, 68, "ITEM_ID_CARD"},
    // The shelf keeps its first-play constants; its item is taken by then, so it stays shut.
    {41, 0, Play::Second, FLAG_ID_BG041_ITEM, FLAG_ID_BG041_OPEN, 42, "ITEM_ID_OUKAN"},
    {51, 0, Play::Second, FLAG_ID_BG051_ITEM_UP2, FLAG_ID_BG051_OPEN_UP2, 69, "ITEM_ID_CARD"},
    {51, 1, Play::Second, FLAG_ID_NON, FLAG_ID_NON, 0, ""},
    {51, 2, Play::Second, FLAG_ID_BG051_ITEM_DOWN2, FLAG_ID_BG051_OPEN_DOWN2, 70, "ITEM_ID_CARD"},
};

}  // namespace

// The span views a static array, so pointers to its rows, as game_facts::Drawers returns them,
// stay valid for the whole run.
std::span<const Drawer> Drawers() { return kDrawers; }

}  // namespace facts
