/*
 * Holds facts about the rooms as constant tables and gives them out through read-only spans, with
 * small lookups for flag bits, device names and room classes. The tables refer to one another by
 * room number and by flag name. A drawer names the lock room that opens it, that lock names the
 * drawer room to return to, and the drawer's item flag turns up again among the items or the
 * cards. A change to one row therefore often needs a matching change in other tables. Nothing is
 * built or altered at run time, so the functions can be called in any order.
 */
#include "authoring/worldcheck/world_facts.h"

#include <cstdio>

namespace worldcheck {
namespace {

// Bit numbers of the save record; their order is part of the save format.
constexpr std::string_view kFlagNames[] = {
    "BG052_CLEAR", "BG010_OPEN_UP", "BG010_ITEM_UP", "BG053_CLEAR", "BG010_OPEN_CENTER",
    "BG010_ITEM_CENTER", "BG054_CLEAR", "BG010_OPEN_DOWN", "BG010_ITEM_DOWN", "BG071_CLEAR",
    "BG026_CLEAR", "BG055_CLEAR", "BG012_OPEN_UP", "BG012_ITEM_UP", "BG056_CLEAR",
    "BG012_OPEN_CENTER", "BG012_ITEM_CENTER", "BG057_CLEAR", "BG012_OPEN_DOWN", "BG012_ITEM_DOWN",
    "BG072_CLEAR", "BG022_CLEAR", "BG058_CLEAR", "BG035_OPEN_LEFT", "BG035_ITEM_LEFT",
    "BG059_CLEAR", "BG035_OPEN_RIGHT", "BG035_ITEM_RIGHT", "BG042_CLEAR", "BG041_OPEN",
    "BG041_ITEM", "BG073_CLEAR", "BG027_CLEAR", "BG060_CLEAR", "BG051_OPEN_UP",
    "BG051_ITEM_UP", "BG061_CLEAR", "BG051_OPEN_CENTER", "BG051_ITEM_CENTER", "BG062_CLEAR",
    "BG051_OPEN_DOWN", "BG051_ITEM_DOWN", "BG074_CLEAR", "BG016_CLEAR", "CLEAR",
    "BG063_CLEAR", "BG010_OPEN_UP2", "BG010_ITEM_UP2", "BG064_CLEAR", "BG010_OPEN_DOWN2",
    "BG010_ITEM_DOWN2", "BG065_CLEAR", "BG012_OPEN_UP2", "BG012_ITEM_UP2", "BG066_CLEAR",
    "BG012_OPEN_CENTER2", "BG012_ITEM_CENTER2", "BG067_CLEAR", "BG035_OPEN_LEFT2",
    "BG035_ITEM_LEFT2", "BG068_CLEAR", "BG035_OPEN_RIGHT2", "BG035_ITEM_RIGHT2", "BG069_CLEAR",
    "BG051_OPEN_UP2", "BG051_ITEM_UP2", "BG070_CLEAR", "BG051_OPEN_DOWN2", "BG051_ITEM_DOWN2",
    "BG011_ITEM", "BG021_ITEM", "BG030_ITEM", "SCRIPT_001", "SCRIPT_002", "SCRIPT_003",
    "SCRIPT_004", "SCRIPT_005", "SCRIPT_SP_001", "SCRIPT_SP_002", "SCRIPT_SP_003", "TUTORIAL",
};

// Shorthands for the condition tables below.
constexpr FactCondition Never() { return {true, {}, {}}; }
// For hotspots that close on the same flags in both plays; the one list fills both places.
constexpr FactCondition Both(FlagList f) { return {false, f, f}; }
// The first list is for the first play, the second for the second play. The leading false marks a
// hotspot that can close, the opposite of Never().
constexpr FactCondition Plays(FlagList f, FlagList s) { return {false, f, s}; }

// Each row gives room, hotspot index, target, alternative flag and target, and the closing
// condition. Hotspot 1 of room 17 leads to room 22, and to room 34 once BG022_CLEAR is set. The
// three rows with an alternative repeat the flag and target of a row in kDoors, so both must
// change together. Index -1, in rooms 36 and 44, is a single hotspot without a number. Target 0,
// in room 28, leads to no room. Only rows of rooms 28 and 31 give a last value after the
// condition; the others take the default of that field.
constexpr FactHotspot kNavigation[] = {
    {1, 0, 5, "", 0, Plays({"BG054_CLEAR"}, {"BG064_CLEAR"})},
    {1, 1, 8, "", 0,
     Plays({"BG012_ITEM_UP", "BG012_ITEM_CENTER", "BG012_ITEM_DOWN", "BG042_CLEAR"},
           {"BG010_ITEM_UP2", "BG010_ITEM_DOWN2", "BG012_ITEM_UP2", "BG012_ITEM_CENTER2",
            "BG011_ITEM"})},
    {1, 2, 2, "", 0, Plays({"BG054_CLEAR"}, {"BG064_CLEAR"})},
    {8, 0, 9, "", 0, Plays({"BG056_CLEAR"}, {"BG066_CLEAR"})},
    {8, 1, 10, "", 0,
     Plays({"BG010_ITEM_UP", "BG010_ITEM_CENTER", "BG010_ITEM_DOWN"},
           {"BG010_ITEM_UP2", "BG010_ITEM_DOWN2"})},
    {8, 2, 11, "", 0, Plays({"BG042_CLEAR"}, {"BG011_ITEM"})},
    {8, 3, 12, "", 0,
     Plays({"BG012_ITEM_UP", "BG012_ITEM_CENTER", "BG012_ITEM_DOWN"},
           {"BG012_ITEM_UP2", "BG012_ITEM_CENTER2"})},
    {13, 0, 14, "", 0, Both({"BG053_CLEAR"})},
    {13, 1, 15, "", 0, Plays({"BG056_CLEAR"}, {"BG066_CLEAR"})},
    {13, 2, 16, "", 0, Never()},
    {17, 0, 23, "", 0, Plays({"BG055_CLEAR", "BG059_CLEAR"}, {"BG066_CLEAR"})},
    {17, 1, 22, "BG022_CLEAR", 34,
     Plays({"BG035_ITEM_LEFT", "BG035_ITEM_RIGHT", "BG041_ITEM", "BG060_CLEAR", "BG062_CLEAR"},
           {"BG035_ITEM_LEFT2", "BG035_ITEM_RIGHT2", "BG069_CLEAR", "BG070_CLEAR"})},
    {17, 2, 21, "", 0, Plays({"BG056_CLEAR"}, {"BG021_ITEM", "BG066_CLEAR"})},
    {17, 3, 18, "", 0, Plays({"BG054_CLEAR"}, {"BG064_CLEAR"})},
    {24, 0, 25, "", 0, Plays({"BG052_CLEAR"}, {"BG063_CLEAR"})},
    {24, 1, 26, "BG026_CLEAR", 27,
     Plays({"BG051_ITEM_UP", "BG051_ITEM_CENTER", "BG051_ITEM_DOWN", "BG056_CLEAR"},
           {"BG065_CLEAR", "BG030_ITEM", "BG051_ITEM_UP2", "BG051_ITEM_DOWN2"})},
    {27, 0, 28, "", 0, Plays({"BG055_CLEAR", "BG057_CLEAR"}, {"BG030_ITEM"})},
    {27, 1, 73, "BG027_CLEAR", 43, Never()},
    {27, 2, 31, "", 0, Plays({"BG056_CLEAR", "BG055_CLEAR"}, {"BG065_CLEAR"})},
    {28, 0, 0, "", 0, Plays({"BG055_CLEAR", "BG057_CLEAR"}, {"BG030_ITEM"}), 0},
    {28, 1, 0, "", 0, Both({"BG055_CLEAR"}), 1},
    {28, 2, 29, "", 0, Both({"BG057_CLEAR"})},
    {28, 3, 30, "", 0, Plays({"BG055_CLEAR"}, {"BG030_ITEM"})},
    {31, 0, 32, "", 0, Both({"BG056_CLEAR", "BG055_CLEAR"}), 0},
    {31, 1, 33, "", 0, Plays({"BG056_CLEAR", "BG055_CLEAR"}, {"BG065_CLEAR"}), 1},
    {34, 0, 41, "", 0, Both({"BG041_ITEM"})},
    {34, 1, 38, "", 0, Plays({"BG058_CLEAR"}, {"BG068_CLEAR"})},
    {34, 2, 36, "", 0, Plays({"BG059_CLEAR", "BG062_CLEAR"}, {"BG070_CLEAR"})},
    {34, 3, 37, "", 0, Plays({"BG059_CLEAR", "BG062_CLEAR"}, {"BG070_CLEAR"})},
    {34, 4, 39, "", 0, Plays({"BG060_CLEAR"}, {"BG069_CLEAR"})},
    {34, 5, 35, "", 0,
     Plays({"BG035_ITEM_LEFT", "BG035_ITEM_RIGHT"}, {"BG035_ITEM_LEFT2", "BG035_ITEM_RIGHT2"})},
    {35, 2, 36, "", 0, Plays({"BG059_CLEAR", "BG062_CLEAR"}, {"BG070_CLEAR"})},
    {35, 3, 37, "", 0, Plays({"BG059_CLEAR", "BG062_CLEAR"}, {"BG070_CLEAR"})},
    {35, 4, 39, "", 0, Plays({"BG060_CLEAR"}, {"BG069_CLEAR"})},
    {35, 5, 38, "", 0, Plays({"BG058_CLEAR"}, {"BG068_CLEAR"})},
    {36, -1, 40, "", 0, Plays({"BG062_CLEAR"}, {"BG070_CLEAR"})},
    {43, 0, 51, "", 0,
     Plays({"BG051_ITEM_UP", "BG051_ITEM_CENTER", "BG051_ITEM_DOWN"},
           {"BG051_ITEM_UP2", "BG051_ITEM_DOWN2"})},
    {43, 1, 46, "", 0, Plays({"BG061_CLEAR", "BG062_CLEAR"}, {"BG070_CLEAR"})},
    {43, 2, 44, "", 0, Plays({"BG060_CLEAR", "BG062_CLEAR"}, {"BG070_CLEAR"})},
    {44, -1, 45, "", 0, Plays({"BG062_CLEAR"}, {"BG070_CLEAR"})},
    {46, 0, 47, "", 0, Both({"BG061_CLEAR"})},
    {46, 1, 48, "", 0, Both({"BG061_CLEAR"})},
    {46, 2, 49, "", 0, Both({"BG061_CLEAR"})},
    {46, 3, 50, "", 0, Plays({"BG062_CLEAR"}, {"BG070_CLEAR"})},
};

// Each row gives room, drawer, play, item flag, open flag, lock room and item. The same 12 drawers
// are listed once for each play. The first row says that drawer 0 of room 10 depends on lock room
// 52 in the first play. A lock room must have a row in kLocks that leads back here: lock 52 has
// the target 10. In the second play three drawers, 1 in room 10, 2 in room 12 and 1 in room 51,
// have lock room 0 and so no lock.
constexpr FactDrawer kDrawers[] = {
    {10, 0, Play::First, "BG010_ITEM_UP", "BG010_OPEN_UP", 52, "ITEM_ID_ZUBON1"},
    {10, 1, Play::First, "BG010_ITEM_CENTER", "BG010_OPEN_CENTER", 53, "ITEM_ID_HUKU1"},
    {10, 2, Play::First, "BG010_ITEM_DOWN", "BG010_OPEN_DOWN", 54, "ITEM_ID_HAT"},
    {12, 0, Play::First, "BG012_ITEM_UP", "BG012_OPEN_UP", 55, "ITEM_ID_FISH"},
    {12, 1, Play::First, "BG012_ITEM_CENTER", "BG012_OPEN_CENTER", 56, "ITEM_ID_SWORD"},
    {12, 2, Play::First, "BG012_ITEM_DOWN", "BG012_OPEN_DOWN", 57, "ITEM_ID_MAFURA"},
    {35, 0, Play::First, "BG035_ITEM_LEFT", "BG035_OPEN_LEFT", 58, "ITEM_ID_HUKU2"},
    {35, 1, Play::First, "BG035_ITEM_RIGHT", "BG035_OPEN_RIGHT", 59, "ITEM_ID_ZUBON2"},
    {41, 0, Play::First, "BG041_ITEM", "BG041_OPEN", 42, "ITEM_ID_OUKAN"},
    {51, 0, Play::First, "BG051_ITEM_UP", "BG051_OPEN_UP", 60, "ITEM_ID_ZUBON3"},
    {51, 1, Play::First, "BG051_ITEM_CENTER", "BG051_OPEN_CENTER", 61, "ITEM_ID_HUKU3"},
    {51, 2, Play::First, "BG051_ITEM_DOWN", "BG051_OPEN_DOWN", 62, "ITEM_ID_KUBIWA"},
    {10, 0, Play::Second, "BG010_ITEM_UP2", "BG010_OPEN_UP2", 63, "ITEM_ID_CARD"},
    {10, 1, Play::Second, "", "", 0, ""},
    {10, 2, Play::Second, "BG010_ITEM_DOWN2", "BG010_OPEN_DOWN2", 64, "ITEM_ID_CARD"},
    {12, 0, Play::Second, "BG012_ITEM_UP2", "BG012_OPEN_UP2", 65, "ITEM_ID_CARD"},
    {12, 1, Play::Second, "BG012_ITEM_CENTER2", "BG012_OPEN_CENTER2", 66, "ITEM_ID_CARD"},
    {12, 2, Play::Second, "", "", 0, ""},
    {35, 0, Play::Second, "BG035_ITEM_LEFT2", "BG035_OPEN_LEFT2", 67, "ITEM_ID_CARD"},
    {35, 1, Play::Second, "BG035_ITEM_RIGHT2", "BG035_OPEN_RIGHT2", 68, "ITEM_ID_CARD"},
    // The shelf keeps its first-play constants; its item is taken by then, so it stays shut.
    {41, 0, Play::Second, "BG041_ITEM", "BG041_OPEN", 42, "ITEM_ID_OUKAN"},
    {51, 0, Play::Second, "BG051_ITEM_UP2", "BG051_OPEN_UP2", 69, "ITEM_ID_CARD"},
    {51, 1, Play::Second, "", "", 0, ""},
    {51, 2, Play::Second, "BG051_ITEM_DOWN2", "BG051_OPEN_DOWN2", 70, "ITEM_ID_CARD"},
};

// Each row gives room, device, compared count, required flag, flag set, target room and play. Room
// 55 compares 4 picture dials, needs SCRIPT_002, sets BG055_CLEAR and leads to room 12. Only rooms
// 55 to 57 require a flag. The target is the room of the drawer that names this lock or, for the
// outfit locks, the room of the door that does. For taps the count is the number of taps and for
// cards the number of cards; outfit locks have 0 because they compare no dials.
constexpr FactLock kLocks[] = {
    {42, Device::Picture, 2, "", "BG042_CLEAR", 41, Play::First},
    {52, Device::Picture, 4, "", "BG052_CLEAR", 10, Play::First},
    {53, Device::Taps, 4, "", "BG053_CLEAR", 10, Play::First},
    {54, Device::Picture, 6, "", "BG054_CLEAR", 10, Play::First},
    {55, Device::Picture, 4, "SCRIPT_002", "BG055_CLEAR", 12, Play::First},
    {56, Device::Digits, 3, "SCRIPT_002", "BG056_CLEAR", 12, Play::First},
    {57, Device::Picture, 3, "SCRIPT_002", "BG057_CLEAR", 12, Play::First},
    {58, Device::Picture, 4, "", "BG058_CLEAR", 35, Play::First},
    {59, Device::Taps, 7, "", "BG059_CLEAR", 35, Play::First},
    {60, Device::Picture, 4, "", "BG060_CLEAR", 51, Play::First},
    {61, Device::Digits, 3, "", "BG061_CLEAR", 51, Play::First},
    {62, Device::Letters, 3, "", "BG062_CLEAR", 51, Play::First},
    {63, Device::Picture, 8, "", "BG063_CLEAR", 10, Play::Second},
    {64, Device::Picture, 3, "", "BG064_CLEAR", 10, Play::Second},
    {65, Device::Taps, 4, "", "BG065_CLEAR", 12, Play::Second},
    {66, Device::Taps, 5, "", "BG066_CLEAR", 12, Play::Second},
    {67, Device::Taps, 6, "", "BG067_CLEAR", 35, Play::Second},
    {68, Device::Cards, 8, "", "BG068_CLEAR", 35, Play::Second},
    {69, Device::Picture, 4, "", "BG069_CLEAR", 51, Play::Second},
    {70, Device::Picture, 3, "", "BG070_CLEAR", 51, Play::Second},
    {71, Device::Outfit, 0, "", "BG071_CLEAR", 26, Play::First},
    {72, Device::Outfit, 0, "", "BG072_CLEAR", 22, Play::First},
    {73, Device::Outfit, 0, "", "BG073_CLEAR", 27, Play::First},
    {74, Device::Outfit, 0, "", "BG074_CLEAR", 16, Play::First},
};

// Each row gives room, lock room, flag of the lock, flag of the door, trigger and target. The two
// flags are separate steps: solving lock 71 sets BG071_CLEAR, while the door in room 26 has
// BG026_CLEAR for itself. Room 16 differs from the others in its trigger and in its target 0,
// which is no room.
constexpr FactDoor kDoors[] = {
    {26, 71, "BG071_CLEAR", "BG026_CLEAR", "Start", 27},
    {22, 72, "BG072_CLEAR", "BG022_CLEAR", "Start", 34},
    {27, 73, "BG073_CLEAR", "BG027_CLEAR", "Start", 43},
    {16, 74, "BG074_CLEAR", "BG016_CLEAR", "Start1", 0},
};

// Rooms that share the class QuizBG. None of them has a row in the other tables here, so a room
// that gains a drawer, lock or fixed hotspot must leave this list.
constexpr int kPlainRooms[] = {3, 4, 5, 6, 7, 9, 15, 18, 23, 25, 29, 37, 38, 40, 45, 48, 49, 50};

// Rooms where a card lies in the open and not in a drawer. Their flags must also stand in kCards,
// which joins them with the drawer cards.
constexpr FactCardRoom kCardRooms[] = {{11, "BG011_ITEM"}, {21, "BG021_ITEM"}, {30, "BG030_ITEM"}};

// The rooms that three of the doors lead to, each with its story flag. SCRIPT_002 of room 27 is
// also the flag that locks 55 to 57 require.
constexpr FactScript kScripts[] = {{27, "SCRIPT_002"}, {34, "SCRIPT_003"}, {43, "SCRIPT_004"}};

// Each row gives item, kind and flag. Kinds count from 0 to 4 here, one less than the kinds 1 to 5
// of the outfit table. The flag is the item flag of the first-play drawer that holds the item:
// ITEM_ID_HAT has BG010_ITEM_DOWN, as in drawer 2 of room 10.
constexpr FactItem kItems[] = {
    {"ITEM_ID_HUKU1", 2, "BG010_ITEM_CENTER"}, {"ITEM_ID_HUKU2", 2, "BG035_ITEM_LEFT"},
    {"ITEM_ID_HUKU3", 2, "BG051_ITEM_CENTER"}, {"ITEM_ID_ZUBON1", 3, "BG010_ITEM_UP"},
    {"ITEM_ID_ZUBON2", 3, "BG035_ITEM_RIGHT"}, {"ITEM_ID_ZUBON3", 3, "BG051_ITEM_UP"},
    {"ITEM_ID_HAT", 0, "BG010_ITEM_DOWN"},     {"ITEM_ID_MAFURA", 1, "BG012_ITEM_DOWN"},
    {"ITEM_ID_FISH", 4, "BG012_ITEM_UP"},      {"ITEM_ID_OUKAN", 0, "BG041_ITEM"},
    {"ITEM_ID_KUBIWA", 1, "BG051_ITEM_DOWN"},  {"ITEM_ID_SWORD", 4, "BG012_ITEM_CENTER"},
};

// Each row gives room, field name and the flags for the first and second play. The order matters,
// because each position belongs to one lock. In room 10 the second play has BG063_CLEAR, CLEAR,
// BG064_CLEAR: CLEAR holds the place of the middle drawer, which has no lock in that play, and
// keeps BG064_CLEAR in third place. Room 8 joins the lists of rooms 10 and 12. Room 19 has a field
// for each play, so each of its rows leaves the list of the other play empty.
constexpr FactMarks kMarks[] = {
    {1, "m_q", {"BG052_CLEAR", "BG053_CLEAR", "BG054_CLEAR"}, {"BG063_CLEAR", "CLEAR", "BG064_CLEAR"}},
    {8, "m_q", {"BG052_CLEAR", "BG053_CLEAR", "BG054_CLEAR", "BG055_CLEAR", "BG056_CLEAR", "BG057_CLEAR"},
     {"BG063_CLEAR", "CLEAR", "BG064_CLEAR", "BG065_CLEAR", "BG066_CLEAR", "CLEAR"}},
    {10, "m_q", {"BG052_CLEAR", "BG053_CLEAR", "BG054_CLEAR"}, {"BG063_CLEAR", "CLEAR", "BG064_CLEAR"}},
    {11, "m_q", {}, {"BG063_CLEAR", "CLEAR", "BG064_CLEAR"}},
    {12, "m_q", {"BG055_CLEAR", "BG056_CLEAR", "BG057_CLEAR"}, {"BG065_CLEAR", "BG066_CLEAR", "CLEAR"}},
    {13, "m_q", {"BG074_CLEAR"}, {"BG074_CLEAR"}},
    {16, "m_q", {"BG074_CLEAR"}, {"BG074_CLEAR"}},
    {17, "m_q", {"BG072_CLEAR"}, {"BG072_CLEAR"}},
    {19, "m_q1", {"BG055_CLEAR", "BG056_CLEAR", "BG057_CLEAR"}, {}},
    {19, "m_q2", {}, {"BG065_CLEAR", "BG066_CLEAR", "CLEAR"}},
    {22, "m_q", {"BG072_CLEAR"}, {"BG072_CLEAR"}},
    {24, "m_q", {"BG071_CLEAR"}, {"BG071_CLEAR"}},
    {26, "m_q", {"BG071_CLEAR"}, {"BG071_CLEAR"}},
    {27, "m_q", {"BG073_CLEAR"}, {"BG073_CLEAR"}},
    {34, "m_q", {"BG058_CLEAR", "BG059_CLEAR", "BG042_CLEAR"}, {"BG067_CLEAR", "BG068_CLEAR", "CLEAR"}},
    {35, "m_q", {"BG058_CLEAR", "BG059_CLEAR"}, {"BG067_CLEAR", "BG068_CLEAR"}},
    {36, "m_q", {"BG058_CLEAR"}, {"BG067_CLEAR"}},
    {39, "m_q", {"BG059_CLEAR"}, {"BG068_CLEAR"}},
    {41, "m_q", {"BG042_CLEAR"}, {"BG042_CLEAR"}},
    {43, "m_q", {"BG060_CLEAR", "BG061_CLEAR", "BG062_CLEAR"}, {"BG069_CLEAR", "CLEAR", "BG070_CLEAR"}},
    {51, "m_q", {"BG060_CLEAR", "BG061_CLEAR", "BG062_CLEAR"}, {"BG069_CLEAR", "CLEAR", "BG070_CLEAR"}},
};

// The order is part of the data, since a letter is known by its position: A is 0, G is 4 and S is
// 7.
constexpr std::string_view kLetters[] = {"A", "B", "C", "E", "G", "L", "P", "S"};

// The item flags of the 12 first-play rows in kDrawers, in the same order.
constexpr std::string_view kFirstPlayItems[] = {
    "BG010_ITEM_UP", "BG010_ITEM_CENTER", "BG010_ITEM_DOWN", "BG012_ITEM_UP",
    "BG012_ITEM_CENTER", "BG012_ITEM_DOWN", "BG035_ITEM_LEFT", "BG035_ITEM_RIGHT",
    "BG041_ITEM", "BG051_ITEM_UP", "BG051_ITEM_CENTER", "BG051_ITEM_DOWN",
};

// The 11 cards of the second play: 8 from drawers and 3 from the rooms in kCardRooms.
constexpr std::string_view kCards[] = {
    "BG010_ITEM_UP2", "BG010_ITEM_DOWN2", "BG011_ITEM", "BG012_ITEM_UP2",
    "BG012_ITEM_CENTER2", "BG021_ITEM", "BG030_ITEM", "BG035_ITEM_LEFT2",
    "BG035_ITEM_RIGHT2", "BG051_ITEM_UP2", "BG051_ITEM_DOWN2",
};

}  // namespace

// The position in kFlagNames is the bit number, so BG052_CLEAR gives 0, BG053_CLEAR gives 3 and
// TUTORIAL gives 80. Only an exact match counts, and an unknown name gives -1, which callers must
// test before using it as a bit.
int FlagBit(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kFlagNames)); ++i) {
    if (kFlagNames[i] == name) return i;
  }
  return -1;
}

// The spans own nothing. They point into the constant arrays above, which last for the whole run,
// so callers may keep them; the sizes follow from the arrays when rows are added.
std::span<const FactHotspot> NavigationFacts() { return kNavigation; }
std::span<const FactDrawer> DrawerFacts() { return kDrawers; }
std::span<const FactLock> LockFacts() { return kLocks; }
std::span<const FactDoor> DoorFacts() { return kDoors; }
std::span<const int> PlainRooms() { return kPlainRooms; }
std::span<const FactCardRoom> CardRoomFacts() { return kCardRooms; }
std::span<const FactScript> ScriptFacts() { return kScripts; }
std::span<const FactItem> ItemFacts() { return kItems; }
std::span<const FactMarks> MarkFacts() { return kMarks; }
std::span<const std::string_view> LetterSymbols() { return kLetters; }
std::span<const std::string_view> FirstPlayItemFlags() { return kFirstPlayItems; }
std::span<const std::string_view> CardFlags() { return kCards; }

// The names are picked by the numeric value of the device, so they must stand in the order of the
// Device values, and a new device needs a name here. The returned view stays valid because it
// points to a string literal, not into the local array.
std::string_view DeviceName(Device d) {
  constexpr std::string_view kNames[] = {"picture", "digits", "letters", "taps", "cards", "outfit"};
  return kNames[static_cast<int>(d)];
}

// Plain rooms are looked up first, so the list decides before the number does: room 5 gives
// "QuizBG", while room 8 gives "BG008".
std::string ExpectedClass(int room) {
  for (int plain : kPlainRooms) {
    if (plain == room) return "QuizBG";
  }
  char name[16];
  // The four outfit lock rooms, 71 to 74, share one class, so higher numbers are brought down to
  // 71 and room 73 gives "BG071". The number is padded to three digits, and 16 characters are
  // enough for any int.
  std::snprintf(name, sizeof name, "BG%03d", room > 71 ? 71 : room);
  return name;
}

}  // namespace worldcheck
