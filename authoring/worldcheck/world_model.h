// The room table (content/world/rooms.json) and the outfit table (content/world/kigae.json) as
// plain records. Parsing never throws: what cannot be read becomes a problem line naming the
// room, and the rest of the table is still read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/game/facts/facts.h"

namespace worldcheck {

// The flags that close a hotspot, per play; `never` for a hotspot that never closes.
struct Condition {
  bool never = false;
  std::vector<std::string> first;
  std::vector<std::string> second;
};

struct Hotspot {
  std::optional<int> index;  // absent for a room's single hotspot
  std::string object;
  int to = 0;           // 0: no room (a curtain that only opens)
  std::string altFlag;  // when set, the hotspot leads to altTo
  int altTo = 0;
  int curtain = -1;  // the curtain this hotspot opens (and then leads through)
  int behind = -1;   // the curtain that covers this hotspot: usable only while it is open
  Condition closed;
};

struct Remark {
  std::string object;
  int remark = 0;   // ST_INFO_ number
  int behind = -1;  // the curtain that covers it, as for hotspots
};

struct DrawerPlay {
  std::string itemFlag;  // "" when the drawer is unused in this play
  std::string openFlag;
  int lock = 0;
  std::string item;
};

struct Drawer {
  int index = 0;
  DrawerPlay first;
  DrawerPlay second;
};

struct Door {
  int lock = 0;
  std::string lockFlag;
  std::string flag;
  std::string trigger;
  int to = 0;
};

// A clue is seen in its room; one behind a curtain only while that curtain of the room is open,
// one under a lid only while the lid can be lifted (second play, card still inside).
struct Clue {
  int room = 0;
  std::string object;
  std::string sees;
  int behind = -1;
  bool underLid = false;
};

struct OutfitCheck {
  int kind = 0;  // 0 head, 1 neck, 2 tops, 3 bottoms, 4 hand
  int no = 0;    // in-game piece number, 1-based
};

struct Lock {
  std::string device;  // picture, digits, letters, taps, cards, outfit
  int slots = 0;
  int compared = 0;
  std::vector<int> pictures;  // pictures per dial (picture dials)
  std::vector<std::string> symbols;
  std::vector<int> answer;    // per slot; for taps newest first
  std::vector<int> tapOrder;  // taps, first tap first
  int length = 0;             // taps
  int buttons = 0;            // taps
  int cards = 0;
  std::vector<int> pairs;
  int commentNo = -1;
  std::vector<OutfitCheck> checks;
  std::string requires_;
  std::string flag;
  int to = 0;
  std::string play;  // "F" or "S"
  std::vector<Clue> clues;
  std::string solution;
};

// Lock marks of one field: shown while their flag is not set, per play.
struct Marks {
  std::string field;
  std::vector<std::string> first;
  std::vector<std::string> second;
};

struct Room {
  int no = 0;
  std::string cls;
  int area = 0;
  int left = 0, right = 0, back = 0;
  std::vector<Hotspot> hotspots;
  std::vector<Remark> remarks;
  std::vector<Drawer> drawers;
  std::optional<Door> door;
  std::optional<Lock> lock;
  std::vector<Marks> marks;
  std::string cardFlag;
};

struct WarpGroup {
  int group = 0;
  std::string when;  // script flag that shows the group, "" for always
  std::vector<int> rooms;
};

struct World {
  int start = 1;
  std::vector<int> hintRooms;
  std::vector<WarpGroup> warp;
  std::vector<Room> rooms;  // in table order

  const Room* Find(int no) const;
};

// One outfit-table row, as the game reads it.
struct OutfitRow {
  int id = 0;
  int kind = 0;  // table kind 1..5
  int no = 0;
  int flag = 0;
  int cardNum = 0;
  int coinNum = 0;
};

// The outfit row the in-game list shows as piece `no` (1-based) of kind index `kind` (0 head ...
// 4 hand), or null.
const OutfitRow* InGameRow(const std::vector<OutfitRow>& outfits, int kind, int no);

// Reads the room table; problems are appended to `problems`.
World ParseWorld(const std::string& text, std::vector<std::string>& problems);

// Reads the outfit table (rows of decimal strings under a header row).
std::vector<OutfitRow> ParseOutfits(const std::string& text, std::vector<std::string>& problems);

}  // namespace worldcheck
