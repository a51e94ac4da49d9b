// The fixed facts of the game's world that the room table must agree with: progress flags, the
// navigation hotspots of the room classes, the drawer constants, the lock rooms and the doors.
// Flags are named without their common prefix FLAG_ID_ ("BG054_CLEAR", "CLEAR").
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace worldcheck {

inline constexpr int kRoomCount = 74;

enum class Play { First, Second };

// Bit number of a progress flag, or -1 for a name that is not a flag.
int FlagBit(std::string_view name);

// A closing condition per play: the hotspot closes once every listed flag is set (unused
// entries are empty). `never` marks a hotspot that never closes; an empty list in a play never
// closes in that play.
using FlagList = std::array<std::string_view, 6>;
struct FactCondition {
  bool never = false;
  FlagList first{};
  FlagList second{};
};

// A navigation hotspot of a room class. index -1 is a room's single OnClick() hotspot.
// When altFlag is set the hotspot leads to altTo instead of to.
struct FactHotspot {
  int room;
  int index;
  int to;
  std::string_view altFlag;
  int altTo;
  FactCondition closed;
  int curtain = -1;  // curtain number for the curtain hotspots, else -1
};
std::span<const FactHotspot> NavigationFacts();

// One drawer's constants in one play; lock 0 means the drawer is unused in that play.
struct FactDrawer {
  int room;
  int drawer;
  Play play;
  std::string_view itemFlag;
  std::string_view openFlag;
  int lock;
  std::string_view item;  // ITEM_ID name
};
std::span<const FactDrawer> DrawerFacts();

enum class Device { Picture, Digits, Letters, Taps, Cards, Outfit };
std::string_view DeviceName(Device d);

struct FactLock {
  int room;
  Device device;
  int compared;  // compared slots, tap length, cards; 0 for outfit checks
  std::string_view requires_;  // flag that must be set before an answer counts, or ""
  std::string_view flag;
  int to;
  Play play;
};
std::span<const FactLock> LockFacts();

struct FactDoor {
  int room;
  int lock;
  std::string_view lockFlag;
  std::string_view flag;
  std::string_view trigger;
  int to;  // room behind the door, 0 for the exit door
};
std::span<const FactDoor> DoorFacts();

// Rooms that use the plain room base, and rooms whose card lies outside a drawer.
std::span<const int> PlainRooms();
struct FactCardRoom {
  int room;
  std::string_view flag;
};
std::span<const FactCardRoom> CardRoomFacts();

// Rooms whose first entry starts a story script, and the flag that script sets.
struct FactScript {
  int room;
  std::string_view flag;
};
std::span<const FactScript> ScriptFacts();

// The twelve outfit pieces of the first play: item, the outfit kind index it unlocks (0 head,
// 1 neck, 2 tops, 3 bottoms, 4 hand) and the flag set when it is taken.
struct FactItem {
  std::string_view item;
  int kind;
  std::string_view flag;
};
std::span<const FactItem> ItemFacts();

// Lock marks a room class shows while their flags are not set: mark i belongs to flag i.
struct FactMarks {
  int room;
  std::string_view field;
  FlagList first;
  FlagList second;
};
std::span<const FactMarks> MarkFacts();

// The symbols of the letter dials, in dial order.
std::span<const std::string_view> LetterSymbols();

// The class name a room must carry ("QuizBG", "BG071" for the outfit checks, else BG + 3 digits).
std::string ExpectedClass(int room);

// The item flags of the first play's outfit pieces and of the eleven cards.
std::span<const std::string_view> FirstPlayItemFlags();
std::span<const std::string_view> CardFlags();

}  // namespace worldcheck
