// The lock rooms, the doors their outfit checks open, and the lock marks of the rooms.
#include "src/game/facts/facts.h"

namespace facts {
namespace {

// For the locks that drawers name, `to` is the room holding the drawer: lock 58 leads back to room
// 35, where drawer 0 names it. Locks 55 to 57 accept no answer before FLAG_ID_SCRIPT_002 is set.
// Lock 42 is listed under the first play, yet the shelf in room 41 names it in both. The outfit
// checks compare no dials, so their count is 0.
constexpr Lock kLocks[] = {
    {42, Device::Picture, 2, FLAG_ID_NON, FLAG_ID_BG042_CLEAR, 41, Play::First},
    {52, Device::Picture, 4, FLAG_ID_NON, FLAG_ID_BG052_CLEAR, 10, Play::First},
    {53, Device::Taps, 4, FLAG_ID_NON, FLAG_ID_BG053_CLEAR, 10, Play::First},
    {54, Device::Picture, 6, FLAG_ID_NON, FLAG_ID_BG054_CLEAR, 10, Play::First},
    {55, Device::Picture, 4, FLAG_ID_SCRIPT_002, FLAG_ID_BG055_CLEAR, 12, Play::First},
    {56, Device::Digits, 3, FLAG_ID_SCRIPT_002, FLAG_ID_BG056_CLEAR, 12, Play::First},
    {57, Device::Picture, 3, FLAG_ID_SCRIPT_002, FLAG_ID_BG057_CLEAR, 12, Play::First},
    {58, Device::Picture, 4, FLAG_ID_NON, FLAG_ID_BG058_CLEAR, 35, Play::First},
    {59, Device::Taps, 7, FLAG_ID_NON, FLAG_ID_BG059_CLEAR, 35, Play::First},
    {60, Device::Picture, 4, FLAG_ID_NON, FLAG_ID_BG060_CLEAR, 51, Play::First},
    {61, Device::Digits, 3, FLAG_ID_NON, FLAG_ID_BG061_CLEAR, 51, Play::First},
    {62, Device::Letters, 3, FLAG_ID_NON, FLAG_ID_BG062_CLEAR, 51, Play::First},
    {63, Device::Picture, 8, FLAG_ID_NON, FLAG_ID_BG063_CLEAR, 10, Play::Second},
    {64, Device::Picture, 3, FLAG_ID_NON, FLAG_ID_BG064_CLEAR, 10, Play::Second},
    {65, Device::Taps, 4, FLAG_ID_NON, FLAG_ID_BG065_CLEAR, 12, Play::Second},
    {66, Device::Taps, 5, FLAG_ID_NON, FLAG_ID_BG066_CLEAR, 12, Play::Second},
    {67, Device::Taps, 6, FLAG_ID_NON, FLAG_ID_BG067_CLEAR, 35, Play::Second},
    {68, Device::Cards, 8, FLAG_ID_NON, FLAG_ID_BG068_CLEAR, 35, Play::Second},
    {69, Device::Picture, 4, FLAG_ID_NON, FLAG_ID_BG069_CLEAR, 51, Play::Second},
    {70, Device::Picture, 3, FLAG_ID_NON, FLAG_ID_BG070_CLEAR, 51, Play::Second},
    {71, Device::Outfit, 0, FLAG_ID_NON, FLAG_ID_BG071_CLEAR, 26, Play::First},
    {72, Device::Outfit, 0, FLAG_ID_NON, FLAG_ID_BG072_CLEAR, 22, Play::First},
    {73, Device::Outfit, 0, FLAG_ID_NON, FLAG_ID_BG073_CLEAR, 27, Play::First},
    {74, Device::Outfit, 0, FLAG_ID_NON, FLAG_ID_BG074_CLEAR, 16, Play::First},
};

// The list skips letters, so an index cannot be worked out from the alphabet: "E" is index 3, not
// 4.
constexpr std::string_view kLetters[] = {"A", "B", "C", "E", "G", "L", "P", "S"};

// Each row mirrors an outfit lock: `lock` is that lock's room, lockFlag its flag, and `room` the
// room it leads to. Lock 71 leads to 26, and the door of room 26 names 71. Keep both tables in
// step.
constexpr Door kDoors[] = {
    {26, 71, FLAG_ID_BG071_CLEAR, FLAG_ID_BG026_CLEAR, "Start", 27},
    {22, 72, FLAG_ID_BG072_CLEAR, FLAG_ID_BG022_CLEAR, "Start", 34},
    {27, 73, FLAG_ID_BG073_CLEAR, FLAG_ID_BG027_CLEAR, "Start", 43},
    {16, 74, FLAG_ID_BG074_CLEAR, FLAG_ID_BG016_CLEAR, "Start1", 0},
};

// A mark's position is its object's index in the scene list, so gaps must be filled. FLAG_ID_CLEAR
// is that filler in the second play: it is what makes the play the second, so it is set by then
// and its mark stays hidden. In room 10 this skips the middle drawer, which holds no card. An
// empty list means no flags for that play. Room 19 keeps a separate object list per play, hence
// its two rows. Room 8 fills a FlagSet to its limit of six.
constexpr Marks kMarks[] = {
    {1,
     "m_q",
     {FLAG_ID_BG052_CLEAR, FLAG_ID_BG053_CLEAR, FLAG_ID_BG054_CLEAR},
     {FLAG_ID_BG063_CLEAR, FLAG_ID_CLEAR, FLAG_ID_BG064_CLEAR}},
    {8,
     "m_q",
     {FLAG_ID_BG052_CLEAR, FLAG_ID_BG053_CLEAR, FLAG_ID_BG054_CLEAR, FLAG_ID_BG055_CLEAR,
      FLAG_ID_BG056_CLEAR, FLAG_ID_BG057_CLEAR},
     {FLAG_ID_BG063_CLEAR, FLAG_ID_CLEAR, FLAG_ID_BG064_CLEAR, FLAG_ID_BG065_CLEAR,
      FLAG_ID_BG066_CLEAR, FLAG_ID_CLEAR}},
    {10,
     "m_q",
     {FLAG_ID_BG052_CLEAR, FLAG_ID_BG053_CLEAR, FLAG_ID_BG054_CLEAR},
     {FLAG_ID_BG063_CLEAR, FLAG_ID_CLEAR, FLAG_ID_BG064_CLEAR}},
    {11, "m_q", {}, {FLAG_ID_BG063_CLEAR, FLAG_ID_CLEAR, FLAG_ID_BG064_CLEAR}},
    {12,
     "m_q",
     {FLAG_ID_BG055_CLEAR, FLAG_ID_BG056_CLEAR, FLAG_ID_BG057_CLEAR},
     {FLAG_ID_BG065_CLEAR, FLAG_ID_BG066_CLEAR, FLAG_ID_CLEAR}},
    {13, "m_q", {FLAG_ID_BG074_CLEAR}, {FLAG_ID_BG074_CLEAR}},
    {16, "m_q", {FLAG_ID_BG074_CLEAR}, {FLAG_ID_BG074_CLEAR}},
    {17, "m_q", {FLAG_ID_BG072_CLEAR}, {FLAG_ID_BG072_CLEAR}},
    {19, "m_q1", {FLAG_ID_BG055_CLEAR, FLAG_ID_BG056_CLEAR, FLAG_ID_BG057_CLEAR}, {}},
    {19, "m_q2", {}, {FLAG_ID_BG065_CLEAR, FLAG_ID_BG066_CLEAR, FLAG_ID_CLEAR}},
    {22, "m_q", {FLAG_ID_BG072_CLEAR}, {FLAG_ID_BG072_CLEAR}},
    {24, "m_q", {FLAG_ID_BG071_CLEAR}, {FLAG_ID_BG071_CLEAR}},
    {26, "m_q", {FLAG_ID_BG071_CLEAR}, {FLAG_ID_BG071_CLEAR}},
    {27, "m_q", {FLAG_ID_BG073_CLEAR}, {FLAG_ID_BG073_CLEAR}},
    {34,
     "m_q",
     {FLAG_ID_BG058_CLEAR, FLAG_ID_BG059_CLEAR, FLAG_ID_BG042_CLEAR},
     {FLAG_ID_BG067_CLEAR, FLAG_ID_BG068_CLEAR, FLAG_ID_CLEAR}},
    {35,
     "m_q",
     {FLAG_ID_BG058_CLEAR, FLAG_ID_BG059_CLEAR},
     {FLAG_ID_BG067_CLEAR, FLAG_ID_BG068_CLEAR}},
    {36, "m_q", {FLAG_ID_BG058_CLEAR}, {FLAG_ID_BG067_CLEAR}},
    {39, "m_q", {FLAG_ID_BG059_CLEAR}, {FLAG_ID_BG068_CLEAR}},
    {41, "m_q", {FLAG_ID_BG042_CLEAR}, {FLAG_ID_BG042_CLEAR}},
    {43,
     "m_q",
     {FLAG_ID_BG060_CLEAR, FLAG_ID_BG061_CLEAR, FLAG_ID_BG062_CLEAR},
     {FLAG_ID_BG069_CLEAR, FLAG_ID_CLEAR, FLAG_ID_BG070_CLEAR}},
    {51,
     "m_q",
     {FLAG_ID_BG060_CLEAR, FLAG_ID_BG061_CLEAR, FLAG_ID_BG062_CLEAR},
     {FLAG_ID_BG069_CLEAR, FLAG_ID_CLEAR, FLAG_ID_BG070_CLEAR}},
};

}  // namespace

std::span<const Lock> Locks() { return kLocks; }

// Null for a room that is no lock, which includes lock 0 of an unused drawer. The pointer goes
// into the static table and needs no freeing.
const Lock* FindLock(int room) {
  for (const Lock& l : kLocks) {
    if (l.room == room) return &l;
  }
  return nullptr;
}

std::span<const std::string_view> LetterSymbols() { return kLetters; }
std::span<const Door> Doors() { return kDoors; }
std::span<const Marks> MarkLists() { return kMarks; }

std::string_view DeviceName(Device d) {
  // Indexed by the enum's value, so the names must keep the order of Device: Taps is 3 and gives
  // "taps". A new device needs its name at the same place.
  constexpr std::string_view kNames[] = {"picture", "digits", "letters", "taps", "cards", "outfit"};
  return kNames[static_cast<int>(d)];
}

}  // namespace facts
