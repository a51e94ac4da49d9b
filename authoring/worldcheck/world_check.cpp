/*
 * Compares the world and outfit tables with the game's fixed facts, then has the plays explored on
 * tables that passed. CheckWorld builds a Checker, whose Run calls the checks one after another;
 * each adds its findings to the shared problems_ list. A bad room list ends the run at once,
 * because the later checks look rooms up by number and use the result directly. The other checks
 * don't stop one another, so one run reports as much as it can. Several of them work in two
 * directions: first each fixed entry is looked up in the table, then the table is searched for
 * entries that the facts don't know.
 */
#include "authoring/worldcheck/world_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "authoring/worldcheck/world_play.h"

namespace worldcheck {
namespace {

using facts::CardRooms;
using facts::Device;
using facts::DeviceName;
using facts::Doors;
using facts::Drawers;
using facts::Items;
using facts::LetterSymbols;
using facts::Locks;
using facts::MarkLists;
using facts::Navigation;
using facts::Play;
using facts::StoryRooms;

using Flags = std::set<std::string, std::less<>>;

std::string RoomName(int no) { return "room " + std::to_string(no); }

// An empty list becomes "nothing", so a message that quotes a condition still reads as a sentence;
// A and B become "A, B".
std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
  return out.empty() ? "nothing" : out;
}

std::string Name(FLAG_ID flag) { return std::string(facts::FlagName(flag)); }

// Keeps the order of the fixed list. CheckMarks depends on that, while CheckNavigation passes the
// result through Sorted because order is no matter there.
std::vector<std::string> ToVector(const facts::FlagSet& list) {
  std::vector<std::string> out;
  for (FLAG_ID f : list) out.push_back(Name(f));
  return out;
}

// Takes its own copy, so the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Keeps references to the world, the outfits and the stats, so it must not outlive them. No check
// clears problems_, so one object serves for one run; a second Run would add the same findings
// again.
class Checker {
 public:
  Checker(const World& world, const std::vector<OutfitRow>& outfits, PlayStats& stats)
      : world_(world), outfits_(outfits), stats_(stats) {}

  std::vector<std::string> Run() {
    CheckRoomList();
    // The checks below dereference what Find returns for the rooms of the fixed tables without
    // testing it, so a missing room has to end the run here.
    if (!problems_.empty()) return problems_;  // without the 74 rooms nothing else is meaningful
    CheckFlagNames();
    CheckTargets();
    CheckNavigation();
    CheckDrawers();
    CheckDoors();
    CheckLocks();
    CheckCardRooms();
    CheckCovers();
    CheckOutfitTable();
    CheckRemarks();
    CheckMarks();
    CheckWarp();
    // The whole list is compared: {70} passes, while an empty list, {70, 70} or {69, 70} is
    // reported.
    if (world_.hintRooms != std::vector<int>{70})
      problems_.push_back("world table: the hint button belongs to room 70 only");
    // The plays are explored only when no check above has found anything; otherwise stats_ stays
    // as the caller passed it.
    if (problems_.empty()) Simulate();
    return problems_;
  }

 private:
  // For findings that belong to one room. Findings about a table as a whole go straight into
  // problems_ with a prefix of their own.
  void Problem(int room, const std::string& what) {
    problems_.push_back(RoomName(room) + ": " + what);
  }

  bool Exists(int no) const { return no >= 1 && no <= facts::kRoomCount; }

  // --- structure ---------------------------------------------------------------------------

  void CheckRoomList() {
    // Receives only numbers inside the range, so the second loop can name exactly the rooms that
    // never appeared.
    std::set<int> seen;
    for (const Room& r : world_.rooms) {
      if (!Exists(r.no)) {
        problems_.push_back("world table: room number " + std::to_string(r.no) +
                            " is outside 1 to 74");
      } else if (!seen.insert(r.no).second) {
        Problem(r.no, "listed twice");
      }
    }
    for (int no = 1; no <= facts::kRoomCount; ++no) {
      if (!seen.count(no)) Problem(no, "missing from the table");
    }
  }

  // An empty name means that no flag is given and passes. FlagFromName answers FLAG_ID_NON for a
  // name it does not know, which is how a misspelt flag shows up here.
  void CheckFlag(int room, const std::string& flag) {
    if (!flag.empty() && facts::FlagFromName(flag) == FLAG_ID_NON)
      Problem(room, "unknown flag " + flag);
  }

  void CheckFlagNames() {
    for (const Room& r : world_.rooms) {
      for (const Hotspot& h : r.hotspots) {
        CheckFlag(r.no, h.altFlag);
        for (const std::string& f : h.closed.first) CheckFlag(r.no, f);
        for (const std::string& f : h.closed.second) CheckFlag(r.no, f);
      }
      if (r.lock) {
        CheckFlag(r.no, r.lock->flag);
        CheckFlag(r.no, r.lock->requires_);
      }
      // CheckNavigation uses the class to tell plain rooms from the others, so a wrong class is
      // reported here, before that check runs.
      if (r.cls != facts::ClassOf(r.no)) {
        Problem(r.no, "class " + r.cls + ", expected " + facts::ClassOf(r.no));
      }
    }
  }

  // 0 stands for "leads nowhere" and passes. With 74 rooms, a target of 74 passes and 75 or a
  // negative number is reported.
  void CheckTarget(int room, const std::string& what, int to) {
    if (to != 0 && !Exists(to)) {
      Problem(room, what + " leads to room " + std::to_string(to) + ", which does not exist");
    }
  }

  void CheckTargets() {
    for (const Room& r : world_.rooms) {
      CheckTarget(r.no, "the left arrow", r.left);
      CheckTarget(r.no, "the right arrow", r.right);
      CheckTarget(r.no, "the back arrow", r.back);
      for (const Hotspot& h : r.hotspots) {
        std::string name =
            "hotspot " + (h.index ? std::to_string(*h.index) : std::string("(single)"));
        CheckTarget(r.no, name, h.to);
        CheckTarget(r.no, name, h.altTo);
      }
      if (r.lock) {
        for (const Clue& c : r.lock->clues) {
          // A clue has to be somewhere, so 0 is reported here, unlike for an arrow or a hotspot.
          if (!Exists(c.room))
            Problem(r.no, "clue in room " + std::to_string(c.room) + ", which does not exist");
        }
      }
    }
  }

  // --- the fixed tables --------------------------------------------------------------------

  void CheckNavigation() {
    std::map<int, std::set<int>> known;  // room -> hotspot indices the fixed table gives
    for (const facts::Hotspot& f : Navigation()) {
      known[f.room].insert(f.index);
      const Room* room = world_.Find(f.room);
      const Hotspot* h = nullptr;
      for (const Hotspot& c : room->hotspots) {
        // A hotspot without an index is matched as -1, the value the fixed table uses for the
        // single hotspot of a room.
        if (c.index.value_or(-1) == f.index) h = &c;
      }
      std::string name =
          "hotspot " + (f.index < 0 ? std::string("(single)") : std::to_string(f.index));
      if (!h) {
        Problem(f.room, name + " is missing (it leads to " + std::to_string(f.to) + ")");
        continue;
      }
      if (h->to != f.to) {
        Problem(f.room,
                name + " leads to " + std::to_string(h->to) + ", expected " + std::to_string(f.to));
      }
      if (h->altFlag != Name(f.altFlag) || h->altTo != f.altTo) {
        Problem(f.room, name + " has the wrong alternative target (expected " +
                            (f.altFlag == FLAG_ID_NON
                                 ? std::string("none")
                                 : Name(f.altFlag) + " -> " + std::to_string(f.altTo)) +
                            ")");
      }
      if (h->curtain != f.curtain) Problem(f.room, name + " has the wrong curtain");
      // The lists are sorted before they are compared, so the order of the flags may differ from
      // the fixed table, but a repeated or missing name is still noticed. When both sides say
      // "never", the lists are not looked at.
      if (h->closed.never != f.closed.never ||
          (!f.closed.never && (Sorted(h->closed.first) != Sorted(ToVector(f.closed.first)) ||
                               Sorted(h->closed.second) != Sorted(ToVector(f.closed.second))))) {
        Problem(f.room, name + " closes under the wrong condition (expected " +
                            (f.closed.never ? std::string("never")
                                            : "F: " + Join(ToVector(f.closed.first)) +
                                                  "; S: " + Join(ToVector(f.closed.second))) +
                            ")");
      }
    }
    // The other direction: hotspots the fixed table does not give. A room without any fixed entry
    // may have hotspots only if its class is QuizBG, and these must lead somewhere and never
    // close. In a room with fixed entries, the index must be one of those collected in `known`.
    for (const Room& r : world_.rooms) {
      auto it = known.find(r.no);
      for (const Hotspot& h : r.hotspots) {
        if (it == known.end()) {
          if (r.cls != "QuizBG")
            Problem(r.no, "hotspot " + h.object + " is not one of the room's navigation hotspots");
          else if (h.to == 0)
            Problem(r.no, "hotspot " + h.object + " leads nowhere");
          else if (!h.closed.never)
            Problem(r.no, "a plain room's hotspot cannot close");
        } else if (!it->second.count(h.index.value_or(-1))) {
          Problem(r.no, "hotspot " + std::to_string(h.index.value_or(-1)) +
                            " is not one of the room's navigation hotspots");
        }
      }
    }
  }

  // Picks the half of a drawer that belongs to one play, to match the fixed table, where each
  // entry describes a drawer in a single play.
  static const DrawerPlay& PlayOf(const Drawer& d, Play p) {
    return p == Play::First ? d.first : d.second;
  }

  // A drawer is looked up once for each of its fixed entries, so one that is missing is reported
  // as often as it has entries. The last loop then finds drawers whose number has no entry in
  // either play.
  void CheckDrawers() {
    std::map<int, std::set<int>> known;
    for (const facts::Drawer& f : Drawers()) {
      known[f.room].insert(f.drawer);
      const Room* room = world_.Find(f.room);
      const Drawer* d = nullptr;
      for (const Drawer& c : room->drawers) {
        if (c.index == f.drawer) d = &c;
      }
      std::string name = "drawer " + std::to_string(f.drawer);
      if (!d) {
        Problem(f.room, name + " is missing");
        continue;
      }
      const DrawerPlay& p = PlayOf(*d, f.play);
      const char* play = f.play == Play::First ? " (first play)" : " (second play)";
      // An empty value is written as "none" on both sides, so a flag that has no place in this
      // play is reported as "expected none".
      auto compare = [&](const char* what, const std::string& have, std::string_view want) {
        if (have != want) {
          Problem(f.room, name + play + ": " + what + " " + (have.empty() ? "none" : have) +
                              ", expected " +
                              (want.empty() ? std::string("none") : std::string(want)));
        }
      };
      compare("item flag", p.itemFlag, Name(f.itemFlag));
      compare("open flag", p.openFlag, Name(f.openFlag));
      compare("item", p.item, f.item);
      if (p.lock != f.lock) {
        Problem(f.room, name + play + ": lock room " + std::to_string(p.lock) + ", expected " +
                            std::to_string(f.lock));
      }
    }
    for (const Room& r : world_.rooms) {
      for (const Drawer& d : r.drawers) {
        // The count is asked first, so operator[] does not add an empty entry for a room without
        // fixed drawers.
        if (!known.count(r.no) || !known[r.no].count(d.index)) {
          Problem(r.no, "drawer " + std::to_string(d.index) + " is not one of the game's drawers");
        }
      }
    }
  }

  // Ties a door to the room that guards it in both directions: the door has to name its lock room
  // and flag, and the lock room has to lead back to the door.
  void CheckDoors() {
    for (const facts::Door& f : Doors()) {
      const Room* room = world_.Find(f.room);
      if (!room->door) {
        Problem(f.room, "the door is missing");
        continue;
      }
      const Door& d = *room->door;
      if (d.lock != f.lock || d.lockFlag != Name(f.lockFlag) || d.flag != Name(f.flag) ||
          d.trigger != f.trigger || d.to != f.to) {
        Problem(f.room, "the door must be guarded by room " + std::to_string(f.lock) + " (" +
                            Name(f.lockFlag) + "), set " + Name(f.flag) + " with the trigger \"" +
                            std::string(f.trigger) + "\"");
      }
      // The lock room comes from the fixed entry and not from d.lock, so the back arrow is checked
      // against the right room even when d.lock has just been reported.
      const Room* lock = world_.Find(f.lock);
      if (lock->back != f.room) {
        Problem(f.lock, "the back arrow must lead to the door room " + std::to_string(f.room));
      }
    }
  }

  // A lock may have more dials than it compares but not fewer, and its answer has one entry for
  // each compared dial.
  void CheckDial(const Room& r, const Lock& l, Device device) {
    if (static_cast<int>(l.answer.size()) != l.compared) {
      Problem(r.no, "the answer has " + std::to_string(l.answer.size()) + " entries for " +
                        std::to_string(l.compared) + " compared dials");
    }
    if (l.slots < l.compared) Problem(r.no, "fewer dials than compared slots");
    if (device == Device::Letters) {
      // The order counts as well as the letters, because an answer is held against the number of
      // symbols, as a position in this cycle.
      std::vector<std::string> want(LetterSymbols().begin(), LetterSymbols().end());
      if (l.symbols != want) Problem(r.no, "the letter dials must cycle through A B C E G L P S");
    }
    if (device == Device::Picture && static_cast<int>(l.pictures.size()) != l.slots) {
      Problem(r.no, "the number of pictures is not given for every dial");
    }
    for (size_t i = 0; i < l.answer.size(); ++i) {
      // The number of positions on this dial; an answer must lie between 0 and range - 1. A digit
      // dial takes 0 to 9, and a picture dial with 4 pictures takes 0 to 3, so an answer of 4 is
      // reported there.
      int range = 10;
      std::string unit = "digits";
      if (device == Device::Letters) {
        range = static_cast<int>(LetterSymbols().size());
        unit = "letters";
      } else if (device == Device::Picture) {
        // A dial without a picture count gets the range 0. That avoids reading past the list, and
        // both the dial and its answer are then reported.
        range = i < l.pictures.size() ? l.pictures[i] : 0;
        unit = "pictures";
        if (range < 2) Problem(r.no, "dial " + std::to_string(i) + " needs at least 2 pictures");
      }
      if (l.answer[i] < 0 || l.answer[i] >= range) {
        Problem(r.no, "answer " + std::to_string(l.answer[i]) + " of slot " + std::to_string(i) +
                          " is outside the dial's " + std::to_string(range) + " " + unit);
      }
    }
  }

  // `length` is the compared count of the fixed table. The lock's own length and the size of its
  // answer must both agree with it, and each entry must be a button number: with 4 buttons, 0 to
  // 3.
  void CheckTaps(const Room& r, const Lock& l, int length) {
    if (l.length != length || static_cast<int>(l.answer.size()) != length) {
      Problem(r.no, "the tap lock remembers " + std::to_string(length) + " taps; the answer has " +
                        std::to_string(l.answer.size()));
    }
    // The answer is stored backwards compared with the order of tapping: taps 2, 0, 1, 3 need the
    // answer 3, 1, 0, 2.
    std::vector<int> reversed(l.tapOrder.rbegin(), l.tapOrder.rend());
    if (reversed != l.answer) Problem(r.no, "the answer must be the tap order, newest first");
    if (l.buttons < 2) Problem(r.no, "the pad needs at least 2 buttons");
    for (size_t i = 0; i < l.answer.size(); ++i) {
      if (l.answer[i] < 0 || l.answer[i] >= l.buttons) {
        Problem(r.no, "answer " + std::to_string(l.answer[i]) + " of tap " + std::to_string(i) +
                          " is outside the pad's " + std::to_string(l.buttons) + " buttons");
      }
    }
  }

  void CheckCards(const Room& r, const Lock& l) {
    if (l.cards != 8 || l.pairs.size() != 8) {
      Problem(r.no, "the card board has 8 cards with a pair number each");
      // With a wrong number of cards the tally below would only add messages that follow from this
      // one.
      return;
    }
    std::map<int, int> count;
    // Counts the cards for each pair number. 1 1 2 2 3 3 4 4 passes; 1 1 1 2 3 3 4 4 is reported
    // twice, for number 1 on 3 cards and number 2 on 1 card.
    for (int p : l.pairs) ++count[p];
    for (auto [pair, n] : count) {
      if (n != 2)
        Problem(r.no, "pair number " + std::to_string(pair) + " is on " + std::to_string(n) +
                          " cards, not 2");
    }
  }

  // Each mark names a piece by kind and in-game number. The piece must exist and must carry a
  // flag, because a negative flag belongs to pieces that cost cards or coins, and the outfit locks
  // have to be solvable in the first play.
  void CheckOutfit(const Room& r, const Lock& l) {
    if (l.checks.empty() || l.checks.size() > 15)
      Problem(r.no, "an outfit check has 1 to 15 marks");
    if (l.commentNo < 0) Problem(r.no, "the judge's question (commentNo) is missing");
    for (const OutfitCheck& c : l.checks) {
      const OutfitRow* row = InGameRow(outfits_, c.kind, c.no);
      if (!row) {
        Problem(r.no, "check kind " + std::to_string(c.kind) + " piece " + std::to_string(c.no) +
                          " is not a piece of the outfit table");
      } else if (row->flag < 0) {
        Problem(r.no, "check kind " + std::to_string(c.kind) + " piece " + std::to_string(c.no) +
                          " asks for a card piece, which the first play does not have");
      }
    }
  }

  // Compares the fields that all locks share first, then leaves the answer to the check for the
  // device. Rooms found here are collected in lockRooms, so that the last loop can report locks in
  // other rooms.
  void CheckLocks() {
    std::set<int> lockRooms;
    for (const facts::Lock& f : Locks()) {
      lockRooms.insert(f.room);
      const Room& r = *world_.Find(f.room);
      if (!r.lock) {
        Problem(f.room, "the lock (" + std::string(DeviceName(f.device)) + ") is missing");
        continue;
      }
      const Lock& l = *r.lock;
      // With a different device the remaining fields describe another kind of lock, and comparing
      // them would only give misleading messages.
      if (l.device != DeviceName(f.device)) {
        Problem(f.room, "device " + l.device + ", expected " + std::string(DeviceName(f.device)));
        continue;
      }
      if (l.flag != Name(f.flag)) Problem(f.room, "sets " + l.flag + ", expected " + Name(f.flag));
      if (l.to != f.to)
        Problem(f.room, "sends the player to room " + std::to_string(l.to) + ", expected " +
                            std::to_string(f.to));
      if (l.requires_ != Name(f.requires_))
        Problem(f.room,
                "must accept answers only after " +
                    (f.requires_ == FLAG_ID_NON ? std::string("nothing") : Name(f.requires_)));
      if (l.play != (f.play == Play::First ? "F" : "S"))
        Problem(f.room, "belongs to the other play");
      if (l.clues.empty()) Problem(f.room, "no clue is given for the lock");
      if (l.solution.empty()) Problem(f.room, "the solution text is missing");
      switch (f.device) {
        case Device::Picture:
        case Device::Digits:
        case Device::Letters:
          if (l.compared != f.compared)
            Problem(f.room, "compares " + std::to_string(l.compared) + " dials, expected " +
                                std::to_string(f.compared));
          CheckDial(r, l, f.device);
          break;
        case Device::Taps:
          // For a tap lock the compared count is the number of taps it remembers, so it is passed
          // on as the length.
          CheckTaps(r, l, f.compared);
          break;
        case Device::Cards:
          CheckCards(r, l);
          break;
        case Device::Outfit:
          CheckOutfit(r, l);
          break;
      }
    }
    for (const Room& r : world_.rooms) {
      if (r.lock && !lockRooms.count(r.no)) Problem(r.no, "is not a lock room");
      // Outfit locks are left out here; CheckDoors holds the back arrow of a room that guards a
      // door to that door's room.
      if (lockRooms.count(r.no) && r.lock && r.back != r.lock->to && r.lock->device != "outfit") {
        Problem(r.no,
                "the back arrow should return to the drawer room " + std::to_string(r.lock->to));
      }
    }
  }

  // What a curtain covers must be a curtain of that room; only a card room has a lid.
  void CheckCovers() {
    // A curtain exists when some hotspot of the room carries its number; a room that is not found
    // has none. Both callers test for 0 or more first, as a negative number means that nothing
    // covers the object.
    auto hasCurtain = [&](int room, int curtain) {
      const Room* r = world_.Find(room);
      return r && std::any_of(r->hotspots.begin(), r->hotspots.end(),
                              [&](const Hotspot& h) { return h.curtain == curtain; });
    };
    for (const Room& r : world_.rooms) {
      for (const Hotspot& h : r.hotspots) {
        if (h.behind >= 0 && !hasCurtain(r.no, h.behind)) {
          Problem(r.no, "hotspot " + h.object + " is behind curtain " + std::to_string(h.behind) +
                            ", which the room does not have");
        }
      }
      if (!r.lock) continue;
      for (const Clue& c : r.lock->clues) {
        // The curtain is looked up in the room of the clue, which need not be the room of the
        // lock.
        if (c.behind >= 0 && !hasCurtain(c.room, c.behind)) {
          Problem(r.no, "clue " + c.object + " is behind curtain " + std::to_string(c.behind) +
                            " of room " + std::to_string(c.room) + ", which has none");
        }
        if (c.underLid && world_.Find(c.room)->cardFlag.empty()) {
          Problem(r.no, "clue " + c.object + " is under a lid in room " + std::to_string(c.room) +
                            ", which has none");
        }
      }
    }
  }

  void CheckCardRooms() {
    // The flag has a second use: CheckCovers takes a room with a non-empty cardFlag to have a lid
    // that can hide a clue.
    for (const facts::CardRoom& f : CardRooms()) {
      if (world_.Find(f.room)->cardFlag != Name(f.flag))
        Problem(f.room, "the card must set " + Name(f.flag));
    }
  }

  // Every first-play piece has exactly one row of its kind with its flag; card pieces need
  // cards, coin pieces a price; the in-game numbers of a kind run 1, 2, 3 ... in table order.
  void CheckOutfitTable() {
    // Rows are counted by flag alone. A row with the right flag and the wrong kind therefore gives
    // a message about its kind and is not reported as missing too.
    for (const facts::Item& item : Items()) {
      int rows = 0;
      for (const OutfitRow& row : outfits_) {
        if (row.flag != item.flag) continue;
        ++rows;
        // Items number their kinds from 0 and the outfit table from 1, so an item of kind 4 needs
        // a row of kind 5.
        if (row.kind != item.kind + 1) {
          problems_.push_back("outfit table: " + std::string(item.item) + " must be of kind " +
                              std::to_string(item.kind + 1));
        }
      }
      if (rows != 1)
        problems_.push_back("outfit table: " + std::string(item.item) +
                            " needs exactly one row with flag " + Name(item.flag));
    }
    std::set<int> ids;
    int next[6] = {1, 1, 1, 1, 1, 1};
    for (const OutfitRow& row : outfits_) {
      std::string where = "outfit table id " + std::to_string(row.id);
      if (!ids.insert(row.id).second) problems_.push_back(where + ": listed twice");
      // This test has to come before next[row.kind], which has entries for 0 to 5; entry 0 is
      // there only so that the kind can be the index.
      if (row.kind < 1 || row.kind > 5) {
        problems_.push_back(where + ": kind must be 1 to 5");
        continue;
      }
      // The counter moves on even after a mismatch. With the numbers 1, 2, 4 the third row is
      // reported because 3 was due, and 4 is expected next.
      if (row.no != next[row.kind]++)
        problems_.push_back(where +
                            ": piece numbers of a kind must run 1, 2, 3 ... in table order");
      // The flag decides how a piece is obtained: a negative one means it must cost cards or
      // coins, while one from 0 up is found in the first play and must cost neither.
      if (row.flag < 0 && row.cardNum <= 0 && row.coinNum <= 0)
        problems_.push_back(where + ": a piece without a flag needs cards or coins");
      if (row.flag >= 0 && (row.cardNum > 0 || row.coinNum > 0))
        problems_.push_back(where + ": a first-play piece is free");
    }
  }

  void CheckMarks() {
    std::set<std::pair<int, std::string>> known;
    for (const facts::Marks& f : MarkLists()) {
      // Room and field form the key together, so a room can have several mark lists under
      // different field names.
      known.insert({f.room, std::string(f.field)});
      const Room* room = world_.Find(f.room);
      const Marks* m = nullptr;
      for (const Marks& c : room->marks) {
        if (c.field == f.field) m = &c;
      }
      // The lists are compared as they stand, without sorting, so two flags in swapped places are
      // reported as well.
      if (!m) {
        Problem(f.room, "the lock marks " + std::string(f.field) + " are missing");
      } else if (m->first != ToVector(f.first) || m->second != ToVector(f.second)) {
        Problem(f.room, "the lock marks " + std::string(f.field) + " must follow F: " +
                            Join(ToVector(f.first)) + "; S: " + Join(ToVector(f.second)));
      }
    }
    for (const Room& r : world_.rooms) {
      for (const Marks& m : r.marks) {
        if (!known.count({r.no, m.field})) Problem(r.no, "has no lock marks " + m.field);
      }
    }
  }

  // Remarks use the information-line numbers between the item descriptions (1 to 13) and the
  // fixed texts (100 on), each number once, so that a remark never shows another's text.
  void CheckRemarks() {
    // Remark number to the first room that used it. A later emplace leaves that entry alone, so
    // each repeat names the first user, and a number used twice within one room is caught too.
    std::map<int, int> owner;
    for (const Room& r : world_.rooms) {
      for (const Remark& m : r.remarks) {
        if (m.remark < 14 || m.remark > 99) {
          Problem(r.no, "remark " + std::to_string(m.remark) + " is outside 14 to 99");
        } else if (auto [it, fresh] = owner.emplace(m.remark, r.no); !fresh) {
          Problem(r.no, "remark " + std::to_string(m.remark) + " is already used by room " +
                            std::to_string(it->second));
        }
      }
    }
  }

  // Group 0 is always shown; groups 1 to 3 appear with the story of their area.
  void CheckWarp() {
    const std::string when[] = {"", "SCRIPT_002", "SCRIPT_003", "SCRIPT_004"};
    // The loop below reads groups 0 to 3 by index, so any other size ends the check here.
    if (world_.warp.size() != 4) {
      problems_.push_back("world table: the warp list has 4 groups");
      return;
    }
    for (int g = 0; g < 4; ++g) {
      const WarpGroup& group = world_.warp[g];
      // The number of a group must equal its position in the list, so the groups must also stand
      // in order.
      if (group.group != g || group.when != when[g]) {
        problems_.push_back("world table: warp group " + std::to_string(g) + " must be shown " +
                            (when[g].empty() ? std::string("always") : "after " + when[g]));
      }
      // Areas and warp groups share their numbers: a room listed in group 2 must be in area 2.
      for (int no : group.rooms) {
        const Room* r = world_.Find(no);
        if (!r)
          problems_.push_back("world table: warp group " + std::to_string(g) + " names room " +
                              std::to_string(no) + ", which does not exist");
        else if (r->area != g)
          Problem(no, "is in area " + std::to_string(r->area) + " but listed in warp group " +
                          std::to_string(g));
      }
    }
  }

  void Simulate() {
    std::vector<std::string> found = ExplorePlays(world_, outfits_, stats_);
    problems_.insert(problems_.end(), found.begin(), found.end());
  }

  const World& world_;
  const std::vector<OutfitRow>& outfits_;
  PlayStats& stats_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckWorld(const World& world, const std::vector<OutfitRow>& outfits,
                                    PlayStats& stats) {
  // The temporary Checker lives until the end of this statement and Run returns the list by value,
  // so the caller holds nothing that refers to it.
  return Checker(world, outfits, stats).Run();
}

}  // namespace worldcheck
