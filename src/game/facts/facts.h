// The fixed facts of the game's world, written once: the navigation hotspots of the room
// classes with their closing conditions and curtains, the drawer constants per play, the lock
// rooms, the doors, the lock marks, the card rooms and the rooms that start a story. The room
// classes read them to behave; the world checker reads them to hold the room table to them.
// Plain data and std only (the flag numbers come from the header-only FLAG_ID list), so any
// program can link it without the engine.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "src/state/flag_id.h"

namespace facts {

inline constexpr int kRoomCount = 74;

enum class Play { First, Second };

// The flag's name without its prefix FLAG_ID_ ("BG054_CLEAR"), or "" for a number that is no
// flag; and back (FLAG_ID_NON for an unknown name).
std::string_view FlagName(FLAG_ID flag);
FLAG_ID FlagFromName(std::string_view shortName);

// Up to six flags, in table order.
class FlagSet {
 public:
  constexpr FlagSet() = default;
  constexpr FlagSet(std::initializer_list<FLAG_ID> flags) {
    for (FLAG_ID f : flags) flags_[size_++] = f;
  }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const FLAG_ID* begin() const { return flags_.data(); }
  constexpr const FLAG_ID* end() const { return flags_.data() + size_; }

  // True when the set is not empty and isSet(flag) holds for every flag.
  template <class IsSet>
  bool AllSet(IsSet isSet) const {
    if (empty()) return false;
    for (FLAG_ID f : *this) {
      if (!isSet(f)) return false;
    }
    return true;
  }

 private:
  std::array<FLAG_ID, 6> flags_{};
  int size_ = 0;
};

// When a hotspot stops leading anywhere: once every flag of the current play's list is set.
// An empty list never closes in that play; `never` never closes in either.
struct Condition {
  bool never = false;
  FlagSet first;
  FlagSet second;

  const FlagSet& Of(Play p) const { return p == Play::First ? first : second; }
  template <class IsSet>
  bool Holds(Play p, IsSet isSet) const {
    return !never && Of(p).AllSet(isSet);
  }
};

// A navigation hotspot of a room class. index -1 is a room's single OnClick(). It leads to
// `to`, or to altTo once altFlag is set; to 0 is a curtain that only opens. A hotspot with a
// curtain opens that curtain on its first tap in a scene's life and leads on from the next. A
// hotspot behind a curtain lies over it in the picture, so while that curtain is shut a tap on
// it is a tap on the curtain.
struct Hotspot {
  int room;
  int index;
  int to;
  FLAG_ID altFlag;
  int altTo;
  Condition closed;
  int curtain = -1;
  int behind = -1;
};
std::span<const Hotspot> Navigation();

// One drawer's constants in one play. lock 0 (and itemFlag FLAG_ID_NON) marks a drawer the play
// does not use.
struct Drawer {
  int room;
  int drawer;
  Play play;
  FLAG_ID itemFlag;
  FLAG_ID openFlag;
  int lock;
  std::string_view item;  // ITEM_ID name of the detail item
};
std::span<const Drawer> Drawers();

enum class Device { Picture, Digits, Letters, Taps, Cards, Outfit };
std::string_view DeviceName(Device d);

struct Lock {
  int room;
  Device device;
  int compared;       // compared dials, taps remembered, cards; 0 for outfit checks
  FLAG_ID requires_;  // no answer counts before it is set; FLAG_ID_NON for none
  FLAG_ID flag;
  int to;  // the room shown once solved
  Play play;
};
std::span<const Lock> Locks();
const Lock* FindLock(int room);

// The symbols of the letter dials, in dial order.
std::span<const std::string_view> LetterSymbols();

struct Door {
  int room;
  int lock;
  FLAG_ID lockFlag;
  FLAG_ID flag;
  std::string_view trigger;
  int to;  // room behind the door, 0 for the exit door
};
std::span<const Door> Doors();

// Lock marks a room shows while their flags are not set: mark i belongs to flag i.
struct Marks {
  int room;
  std::string_view field;
  FlagSet first;
  FlagSet second;
};
std::span<const Marks> MarkLists();

// Rooms on the plain room base.
std::span<const int> PlainRooms();
// The class a room carries: "QuizBG", "BG071" for the outfit checks 71 to 74, else BG + 3 digits.
std::string ClassOf(int room);

// Rooms whose class has one tap of its own that is neither a hotspot nor a drawer: the layered
// painting (14) and the hat (47).
std::span<const int> SingleTapRooms();

// Cards that lie outside drawers (second play), by room.
struct CardRoom {
  int room;
  FLAG_ID flag;
};
std::span<const CardRoom> CardRooms();

// Rooms whose first entry starts a story script, and the flag that script sets.
struct StoryRoom {
  int room;
  int script;
  FLAG_ID flag;
};
std::span<const StoryRoom> StoryRooms();

// The twelve outfit pieces of the first play: item, outfit kind (0 head, 1 neck, 2 tops,
// 3 bottoms, 4 hand) and the flag set when it is taken.
struct Item {
  std::string_view item;
  int kind;
  FLAG_ID flag;
};
std::span<const Item> Items();

// The flags of the eleven cards of the second play.
std::span<const FLAG_ID> CardFlags();

}  // namespace facts
