/*
 * Searches every state that two consecutive plays of the room table can get into and returns the
 * problems found as sentences. Explorer first compiles the World into rooms_, where flags are bit
 * numbers, and then grows a list of nodes breadth-first: Moves produces the successors of a state
 * and Settle brings each one to a normal form before it is looked up. Each node keeps its parent,
 * from which reports rebuild a path, and its predecessors, along which the analysis walks backward
 * from good states to find those that cannot get there. The second play starts from the flags with
 * which the first can end, so the first must be explored and analysed before it.
 */
#include "authoring/worldcheck/world_play.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>

namespace worldcheck {
namespace {

using facts::Play;

static_assert(FLAG_MAX <= 128, "the flags of a state are packed into two words");

// The progress flags of a state.
struct Flags {
  // Flag n is bit n % 64 of word n / 64, so flag 70 is bit 6 of w[1].
  std::array<uint64_t, 2> w{};
  // A negative number stands for a flag the table does not name; it reads as unset here and Set
  // ignores it, so callers need no check of their own.
  bool Has(int bit) const { return bit >= 0 && (w[bit / 64] >> (bit % 64) & 1u) != 0; }
  void Set(int bit) {
    if (bit >= 0) w[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  // An empty list gives false, so a hotspot without closing flags stays open instead of counting
  // as closed. A -1 in the list also makes the result false.
  bool All(const std::vector<int>& bits) const {
    return !bits.empty() && std::all_of(bits.begin(), bits.end(), [&](int b) { return Has(b); });
  }
  bool operator==(const Flags&) const = default;
};

// What persists (flags) and what a restart clears: the open curtains, and the room where the
// last thing happened when it lies outside what the warp list and the start room reach (0 when
// it does not, since then it adds nothing).
struct State {
  Flags flags;
  // One bit for each number CurtainBit hands out, 0 to 7; a set bit means the curtain is open.
  uint8_t curtains = 0;
  uint8_t anchor = 0;
  bool operator==(const State&) const = default;
};

// The hash must be built from the same three fields that State's equality compares, or equal
// states could land in different buckets and be explored twice.
struct StateHash {
  size_t operator()(const State& s) const {
    uint64_t h = s.flags.w[0] * 0x9E3779B97F4A7C15u;
    // Curtains go to bits 40 to 47 and the anchor to bits 48 to 55, where they share space with
    // flags 104 to 119. An overlap can only cause a collision, which the equality test of the map
    // resolves.
    h ^= (s.flags.w[1] | uint64_t{s.curtains} << 40 | uint64_t{s.anchor} << 48) + (h << 6) +
         (h >> 2);
    return static_cast<size_t>(h);
  }
};

using Reach = std::array<bool, facts::kRoomCount + 1>;

// The room table with flags as bit numbers and curtains as bits of a state.
struct PlayHotspot {
  // With altFlag at -1 the hotspot leads to "to" whatever the state; otherwise a set altFlag
  // switches it to altTo.
  int to = 0, altTo = 0, altFlag = -1;
  int opens = -1;   // curtain bit this hotspot opens
  int behind = -1;  // curtain bit that must be open to use it
  // Overrides both closed lists: such a hotspot stays open even when all its closing flags are
  // set.
  bool never = false;
  // Index 0 is for the first play and 1 for the second; the hotspot closes once all flags of its
  // list are set.
  std::vector<int> closed[2];
};

struct PlayDrawer {
  // Index 0 is the first play, 1 the second. A flag of -1 means none and a lock of 0 means that
  // the drawer has no lock in that play.
  int item[2] = {-1, -1}, open[2] = {-1, -1}, lock[2] = {0, 0};
};

struct PlayClue {
  int room = 0;
  int behind = -1;  // curtain bit
  // Such a clue counts as visible in the second play only, and only until the card of its room is
  // taken.
  bool underLid = false;
  std::string what;
};

struct PlayLock {
  int flag = -1, requires_ = -1, to = 0;
  // Decides which play's analysis examines the lock. Moves does not ask for it, so a lock left
  // unsolved can still be solved in the other play.
  Play play = Play::First;
  // A piece without a row in the outfit table is -1, which no state has, so its lock counts as
  // unsolvable and CheckJudges can name the piece.
  std::vector<int> pieces;  // flags of the outfit pieces the judge asks for
  std::vector<PlayClue> clues;
};

struct PlayRoom {
  std::array<int, 3> arrows{};
  std::vector<PlayHotspot> hotspots;
  std::vector<PlayDrawer> drawers;
  int doorLock = 0, doorLockFlag = -1, doorFlag = -1, doorTo = 0;
  bool doorIsOnClick = false;  // the room's single tap opens the door or leads to its lock
  bool exitDoor = false;
  int cardFlag = -1, storyFlag = -1;
  std::optional<PlayLock> lock;
};

struct Action {
  enum Kind { Start, Solve, Take, Card, Restart, LeaveEarly } kind = Start;
  // arg is the drawer's index for Take and the number of cards for LeaveEarly; the other kinds
  // leave it 0.
  int room = 0, arg = 0;

  std::string Text() const {
    const std::string r = std::to_string(room);
    switch (kind) {
      case Start:
        return "";
      case Solve:
        return "solve room " + r;
      case Take:
        return "empty drawer " + std::to_string(arg) + " of room " + r;
      case Card:
        return "take the card of room " + r;
      case Restart:
        return "restart";
      case LeaveEarly:
        return "leave by the exit door with " + std::to_string(arg) + " cards";
    }
    return "";
  }
};

// The parent is the node from which this state was first found. As the search is breadth-first,
// following parents back gives a shortest way in.
struct Node {
  State state;
  int parent = -1;
  Action via;
  // Nodes with a move into this one, the parent included. A node may appear more than once, when
  // several of its moves lead here, but never as its own predecessor.
  std::vector<int> pred;
  bool goal = false;
  Reach reach{};
};

int Bit(const std::string& name) { return name.empty() ? -1 : facts::FlagFromName(name); }

std::vector<int> Bits(const std::vector<std::string>& names) {
  std::vector<int> out;
  for (const std::string& n : names) out.push_back(Bit(n));
  return out;
}

class Explorer {
 public:
  // Only a reference to world is kept, so it must outlive the Explorer; outfits is needed during
  // Compile alone.
  Explorer(const World& world, const std::vector<OutfitRow>& outfits) : world_(world) {
    Compile(outfits);
  }

  std::vector<std::string> Run(PlayStats& stats) {
    std::vector<Node> first;
    Explore(Play::First, {State{}}, first);
    stats.firstStates = first.size();
    Analyse(Play::First, first, {});
    CheckJudges(Play::First, first);
    CheckFirstPlayItems(first);

    std::vector<State> ends;
    std::vector<int> endNode;  // the first-play node each second-play start came from
    for (size_t i = 0; i < first.size(); ++i) {
      if (!first[i].goal) continue;
      // The second play inherits the flags but neither curtains nor anchor. Two ends that differ
      // only in an open curtain therefore give the same start, and endNode keeps the earlier node,
      // which has the path with no more moves.
      State s{first[i].state.flags, 0, 0};
      s.flags.Set(FLAG_ID_CLEAR);
      s.flags.Set(FLAG_ID_SCRIPT_005);
      if (std::find(ends.begin(), ends.end(), s) == ends.end()) {
        ends.push_back(s);
        endNode.push_back(static_cast<int>(i));
      }
    }
    stats.firstEnds = ends.size();
    if (ends.empty()) {
      problems_.push_back("first play: the exit door (room 16) never opens");
    } else {
      std::vector<Node> second;
      Explore(Play::Second, ends, second);
      stats.secondStates = second.size();
      // PathTo reads firstNodes_ and endNode_ to put the first play in front of a second-play
      // path, so both must be set before the second Analyse. The pointer refers to a local of Run
      // and is valid only until Run returns.
      firstNodes_ = &first;
      endNode_ = endNode;
      Analyse(Play::Second, second, ends);
      CheckCards(second);
    }
    // everReached_ gathers the rooms of all states explored in either play, so a room that only
    // the second play opens is not reported if that play could be explored.
    for (int no = 1; no <= facts::kRoomCount; ++no) {
      if (!everReached_[no]) problems_.push_back("room " + std::to_string(no) + ": unreachable");
    }
    return problems_;
  }

 private:
  // --- the table as bits -------------------------------------------------------------------

  int CurtainBit(int room, int curtain) {
    if (curtain < 0) return -1;
    // Numbers are handed out in the order of first request. A pair already known keeps its number,
    // so a hotspot and a clue that name the same curtain of a room share one bit.
    auto [it, fresh] = curtainBits_.emplace(std::pair{room, curtain}, curtainBits_.size());
    return it->second < 8 ? static_cast<int>(it->second) : -1;
  }

  void Compile(const std::vector<OutfitRow>& outfits) {
    for (const Room& r : world_.rooms) {
      // Room numbers are used directly as indexes, so r.no must lie between 0 and kRoomCount.
      PlayRoom& p = rooms_[r.no];
      p.arrows = {r.left, r.right, r.back};
      for (const Hotspot& h : r.hotspots) {
        PlayHotspot ph;
        ph.to = h.to;
        ph.altTo = h.altTo;
        ph.altFlag = Bit(h.altFlag);
        ph.opens = CurtainBit(r.no, h.curtain);
        ph.behind = CurtainBit(r.no, h.behind);
        ph.never = h.closed.never;
        ph.closed[0] = Bits(h.closed.first);
        ph.closed[1] = Bits(h.closed.second);
        p.hotspots.push_back(std::move(ph));
      }
      for (const Drawer& d : r.drawers) {
        PlayDrawer pd;
        const DrawerPlay* plays[2] = {&d.first, &d.second};
        for (int i = 0; i < 2; ++i) {
          pd.item[i] = Bit(plays[i]->itemFlag);
          pd.open[i] = Bit(plays[i]->openFlag);
          pd.lock[i] = plays[i]->lock;
        }
        p.drawers.push_back(pd);
      }
      if (r.door) {
        p.doorLock = r.door->lock;
        p.doorLockFlag = Bit(r.door->lockFlag);
        p.doorFlag = Bit(r.door->flag);
        p.doorTo = r.door->to;
        p.exitDoor = r.door->to == 0;
        // If a hotspot already leads to the door's lock, the way through the door is left to the
        // hotspots; otherwise Exits adds the door as a way of its own.
        p.doorIsOnClick = std::none_of(r.hotspots.begin(), r.hotspots.end(), [&](const Hotspot& h) {
          return h.to == r.door->lock || h.altTo == r.door->lock;
        });
      }
      p.cardFlag = Bit(r.cardFlag);
      if (r.lock) {
        PlayLock l;
        l.flag = Bit(r.lock->flag);
        l.requires_ = Bit(r.lock->requires_);
        l.to = r.lock->to;
        l.play = r.lock->play == "S" ? Play::Second : Play::First;
        for (const OutfitCheck& c : r.lock->checks) {
          // Exactly one entry is added for each check, found or not, because CheckJudges uses the
          // same index for pieces and checks.
          const OutfitRow* row = InGameRow(outfits, c.kind, c.no);
          l.pieces.push_back(row ? row->flag : -1);
        }
        for (const Clue& c : r.lock->clues) {
          l.clues.push_back({c.room, CurtainBit(c.room, c.behind), c.underLid,
                             "room " + std::to_string(c.room) + ", " + c.object});
        }
        p.lock = std::move(l);
      }
    }
    for (const facts::StoryRoom& s : facts::StoryRooms()) rooms_[s.room].storyFlag = s.flag;
  }

  // --- one state ----------------------------------------------------------------------------

  static bool Closed(const PlayHotspot& h, Play play, const Flags& f) {
    return !h.never && f.All(h.closed[play == Play::First ? 0 : 1]);
  }

  // Gives -1 for a number outside the table or a room without a lock, so a drawer that refers to
  // such a room never opens by itself.
  int LockFlag(int room) const {
    return room >= 1 && room <= facts::kRoomCount && rooms_[room].lock ? rooms_[room].lock->flag
                                                                       : -1;
  }

  template <class Visit>
  void Exits(const State& s, Play play, int no, Visit visit) const {
    // Targets are passed on unfiltered, including 0 for no way; ReachOf discards what is not a
    // room.
    const PlayRoom& r = rooms_[no];
    for (int a : r.arrows) visit(a);
    for (const PlayHotspot& h : r.hotspots) {
      if (Closed(h, play, s.flags)) continue;
      if (h.behind >= 0 && !(s.curtains >> h.behind & 1)) continue;
      // A hotspot that opens a curtain leads on only when that curtain is open. Settle sets the
      // bit in one round, and the next round can pass through.
      if (h.opens >= 0 && !(s.curtains >> h.opens & 1)) continue;
      visit(h.altFlag >= 0 && s.flags.Has(h.altFlag) ? h.altTo : h.to);
    }
    if (r.doorIsOnClick) visit(s.flags.Has(r.doorFlag) ? r.doorTo : r.doorLock);
    const int pi = play == Play::First ? 0 : 1;
    for (const PlayDrawer& d : r.drawers) {
      // A locked drawer leads to the room of its lock until the open flag of this play is set;
      // after that this way is gone.
      if (d.lock[pi] != 0 && !s.flags.Has(d.open[pi])) visit(d.lock[pi]);
    }
  }

  // Flood fill from the start room, the warp rooms whose condition holds and, if asked, the
  // anchor. The result does not depend on the order in which rooms are taken from the list.
  Reach ReachOf(const State& s, Play play, bool withAnchor) const {
    Reach seen{};
    std::vector<int> todo{world_.start};
    for (const WarpGroup& g : world_.warp) {
      if (g.when.empty() || s.flags.Has(Bit(g.when)))
        todo.insert(todo.end(), g.rooms.begin(), g.rooms.end());
    }
    if (withAnchor && s.anchor) todo.push_back(s.anchor);
    while (!todo.empty()) {
      const int no = todo.back();
      todo.pop_back();
      // Drops 0 and other numbers outside the table before they index the arrays, and stops the
      // fill from circling between rooms that lead to each other.
      if (no < 1 || no > facts::kRoomCount || seen[no]) continue;
      seen[no] = true;
      Exits(s, play, no, [&](int next) { todo.push_back(next); });
    }
    return seen;
  }

  bool Visible(const PlayClue& c, const State& s, Play play, const Reach& reach) const {
    if (!reach[c.room]) return false;
    if (c.behind >= 0 && !(s.curtains >> c.behind & 1)) return false;
    if (c.underLid) return play == Play::Second && !s.flags.Has(rooms_[c.room].cardFlag);
    return true;
  }

  // Does not ask whether the lock's own room can be reached; callers test that first. All pieces
  // must be held and all clues visible in the same state.
  bool Solvable(const PlayLock& l, const State& s, Play play, const Reach& reach) const {
    if (l.requires_ >= 0 && !s.flags.Has(l.requires_)) return false;
    for (int piece : l.pieces) {
      if (!s.flags.Has(piece)) return false;
    }
    return std::all_of(l.clues.begin(), l.clues.end(),
                       [&](const PlayClue& c) { return Visible(c, s, play, reach); });
  }

  // What showing a room sets by itself: its story, its door once the lock is passed, and the
  // automatic opening of drawers whose lock is solved (the checks of both plays).
  void Arrive(State& s, int no) const {
    const PlayRoom& r = rooms_[no];
    if (r.storyFlag >= 0) s.flags.Set(r.storyFlag);
    // The door flag follows from the lock's flag, so whoever solves a lock must set that flag
    // before calling Arrive for the door to open in the same step.
    if (r.doorFlag >= 0 && s.flags.Has(r.doorLockFlag)) s.flags.Set(r.doorFlag);
    for (const PlayDrawer& d : r.drawers) {
      for (int i = 0; i < 2; ++i) {
        if (d.lock[i] != 0 && s.flags.Has(LockFlag(d.lock[i]))) s.flags.Set(d.open[i]);
      }
    }
    // Every call moves the anchor to this room. Settle calls Arrive for many rooms and has to put
    // the old anchor back.
    s.anchor = static_cast<uint8_t>(no);
  }

  int Cards(const Flags& f) const {
    int n = 0;
    for (FLAG_ID c : facts::CardFlags()) n += f.Has(c) ? 1 : 0;
    return n;
  }

  // Calls next(action, state) for every move out of s; true when the play can end here.
  template <class Next>
  bool Moves(const State& s, Play play, const Reach& reach, Next next) const {
    const int pi = play == Play::First ? 0 : 1;
    bool goal = false;
    for (int no = 1; no <= facts::kRoomCount; ++no) {
      if (!reach[no]) continue;
      const PlayRoom& r = rooms_[no];
      State t;
      if (r.lock && !s.flags.Has(r.lock->flag) && Solvable(*r.lock, s, play, reach)) {
        t = s;
        t.flags.Set(r.lock->flag);
        // Solving a lock takes the player to its target room, which becomes the new anchor, with
        // the lock's flag already set for the doors and drawers there.
        Arrive(t, r.lock->to);
        next(Action{Action::Solve, no, 0}, t);
      }
      for (size_t d = 0; d < r.drawers.size(); ++d) {
        const PlayDrawer& dr = r.drawers[d];
        // An item can be taken only from a drawer that has a lock in this play and has been
        // opened, and only once.
        if (dr.lock[pi] == 0 || dr.item[pi] < 0 || s.flags.Has(dr.item[pi]) ||
            !s.flags.Has(dr.open[pi]))
          continue;
        t = s;
        t.flags.Set(dr.item[pi]);
        t.anchor = static_cast<uint8_t>(no);
        next(Action{Action::Take, no, static_cast<int>(d)}, t);
      }
      if (play == Play::Second && r.cardFlag >= 0 && !s.flags.Has(r.cardFlag)) {
        t = s;
        t.flags.Set(r.cardFlag);
        t.anchor = static_cast<uint8_t>(no);
        next(Action{Action::Card, no, 0}, t);
      }
      if (r.exitDoor && s.flags.Has(r.doorFlag)) {
        const int cards = Cards(s.flags);
        // The first play ends at any open exit door. The second ends only with all cards: with 10
        // of 11, leaving is a LeaveEarly move with arg 10 that keeps the flags and clears curtains
        // and anchor.
        if (play == Play::First || cards == static_cast<int>(facts::CardFlags().size())) {
          goal = true;
        } else {
          next(Action{Action::LeaveEarly, no, cards}, State{s.flags, 0, 0});  // story 5 again
        }
      }
    }
    // A restart is possible from every state. If it changes nothing after settling, it leads back
    // to the same node and Explore records no edge for it.
    next(Action{Action::Restart, 0, 0}, State{s.flags, 0, 0});
    return goal;
  }

  // Applies what showing every reachable room sets by itself (stories, doors, drawers opening
  // after their lock) and opens every curtain that still opens. These only add ways on (or shut
  // the way into a solved lock), and a player who has not done them yet can still do them, so
  // doing them at once loses no order of play that matters. Then drops an anchor that adds
  // nothing. Returns the reach of the settled state.
  Reach Settle(State& s, Play play) const {
    const uint8_t anchor = s.anchor;
    // Repeats until a round changes nothing, since a new flag or curtain may bring further rooms
    // into reach. Flags and curtains are only ever added here, so the loop ends.
    for (;;) {
      const Reach reach = ReachOf(s, play, true);
      State t = s;
      for (int no = 1; no <= facts::kRoomCount; ++no) {
        if (!reach[no]) continue;
        Arrive(t, no);
        for (const PlayHotspot& h : rooms_[no].hotspots) {
          // Closed is asked with s, the state before this round, so a story flag set in t during
          // the round does not shut a hotspot whose curtain could have been opened just before.
          if (h.opens >= 0 && !Closed(h, play, s.flags))
            t.curtains = static_cast<uint8_t>(t.curtains | 1u << h.opens);
        }
      }
      // Arrive left the last visited room as anchor. Without this line t could differ from s in
      // the anchor alone and the next round would start from a room where the player does not
      // stand.
      t.anchor = anchor;
      if (t == s) break;
      s = t;
    }
    const Reach roots = ReachOf(s, play, false);
    if (!s.anchor) return roots;
    // An anchor that can be reached anyway is cleared, so states that differ only in where the
    // player stands become one node.
    if (roots[s.anchor]) {
      s.anchor = 0;
      return roots;
    }
    // Standing outside what the warp list reaches matters only if it offers something more.
    const Reach full = ReachOf(s, play, true);
    // Both lists are filled in the same room order, so comparing them directly is enough to tell
    // whether the anchor adds a move or an ending.
    if (MoveList(s, play, full) == MoveList(s, play, roots)) {
      s.anchor = 0;
      return roots;
    }
    return full;
  }

  std::vector<std::pair<int, int>> MoveList(const State& s, Play play, const Reach& reach) const {
    std::vector<std::pair<int, int>> out;
    const bool goal = Moves(s, play, reach, [&](Action a, const State&) {
      // Kind and room are packed into one number: taking from drawer 1 of room 7 is kind 2 and
      // becomes (2007, 1). An ending is added as (-1, 0), which no move produces.
      out.emplace_back(a.kind * 1000 + a.room, a.arg);
    });
    if (goal) out.emplace_back(-1, 0);
    return out;
  }

  void Explore(Play play, const std::vector<State>& starts, std::vector<Node>& nodes) {
    std::unordered_map<State, int, StateHash> index;
    auto add = [&](State s, int parent, Action via) {
      // Settling comes before the lookup, so the index holds settled states only and different
      // routes to the same situation meet in one node.
      const Reach reach = Settle(s, play);
      auto [it, fresh] = index.emplace(s, static_cast<int>(nodes.size()));
      if (fresh) nodes.push_back({s, parent, via, {}, false, reach});
      // The edge is recorded for known states too. The backward walks need every way into a node,
      // not only the one that found it first.
      if (parent >= 0 && it->second != parent) nodes[it->second].pred.push_back(parent);
    };
    for (const State& s : starts) add(s, -1, Action{});
    // The node list is also the queue: add appends to it while this loop runs, and the loop ends
    // when no new state turns up.
    for (size_t i = 0; i < nodes.size(); ++i) {
      // State and reach are copied because add may enlarge nodes and move its elements, which
      // would leave references into it dangling during Moves.
      const State s = nodes[i].state;
      const Reach reach = nodes[i].reach;
      for (int no = 1; no <= facts::kRoomCount; ++no)
        everReached_[no] = everReached_[no] || reach[no];
      const bool goal =
          Moves(s, play, reach, [&](Action a, const State& t) { add(t, static_cast<int>(i), a); });
      nodes[i].goal = goal;
    }
  }

  // --- what the graph says ------------------------------------------------------------------

  static std::vector<bool> Backward(const std::vector<Node>& nodes, const std::vector<bool>& from,
                                    const std::vector<bool>& allowed) {
    // The nodes in "from" are marked whether allowed or not; "allowed" limits only the
    // predecessors added later. A mark means that some sequence of moves leads from that node to
    // one in "from".
    std::vector<bool> mark = from;
    std::deque<int> todo;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (mark[i]) todo.push_back(static_cast<int>(i));
    }
    while (!todo.empty()) {
      const int n = todo.front();
      todo.pop_front();
      for (int p : nodes[n].pred) {
        if (!mark[p] && allowed[p]) {
          mark[p] = true;
          todo.push_back(p);
        }
      }
    }
    return mark;
  }

  // The shortest way of playing into node n; a second-play node names its first play too.
  std::string PathTo(const std::vector<Node>& nodes, int n, Play play) const {
    std::vector<std::string> steps;
    int root = n;
    // Steps are collected from the end to the root and reversed below. The root has no parent and
    // its action is left out.
    for (int i = n; i >= 0; i = nodes[i].parent) {
      if (nodes[i].parent >= 0) steps.push_back(nodes[i].via.Text());
      root = i;
    }
    std::string out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) out += (out.empty() ? "" : ", ") + *it;
    if (out.empty()) out = "the start of the play";
    if (play == Play::Second && firstNodes_) {
      // The inner call passes Play::First, so the recursion stops after one level.
      out = "a first play of (" + PathTo(*firstNodes_, endNode_[root], Play::First) + "), then " +
            out;
    }
    return out;
  }

  // Unsolved locks of the play and why each cannot be solved now, for a dead end's report.
  std::string Stuck(const State& s, Play play) const {
    const Reach reach = ReachOf(s, play, true);
    std::string out;
    for (int no = 1; no <= facts::kRoomCount; ++no) {
      const std::optional<PlayLock>& l = rooms_[no].lock;
      if (!l || l->play != play || s.flags.Has(l->flag)) continue;
      if (reach[no] && Solvable(*l, s, play, reach)) continue;
      std::string why = !reach[no] ? "out of reach" : "a piece or story missing";
      // A clue out of sight replaces the general reason, and with several such clues the last one
      // is named.
      for (const PlayClue& c : l->clues) {
        if (reach[no] && !Visible(c, s, play, reach)) why = "clue " + c.what + " out of sight";
      }
      out += (out.empty() ? "" : "; ") + ("room " + std::to_string(no) + " " + why);
    }
    return out.empty() ? "no lock is out of reach" : "cannot be solved: " + out;
  }

  void Analyse(Play play, const std::vector<Node>& nodes, const std::vector<State>& starts) {
    const std::string name = play == Play::First ? "first play" : "second play";
    std::vector<bool> goal(nodes.size()), all(nodes.size(), true);
    bool any = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
      goal[i] = nodes[i].goal;
      any = any || goal[i];
    }
    const std::vector<bool> canEnd = Backward(nodes, goal, all);
    // Without any goal every node would be a dead end, so nothing is listed here; for the first
    // play Run reports the missing ending instead.
    if (any) {
      for (size_t i = 0; i < starts.size(); ++i) {
        if (canEnd[i]) continue;
        problems_.push_back("second play: the true ending cannot be reached after " +
                            PathTo(nodes, static_cast<int>(i), play));
        break;
      }
      for (size_t i = 0; i < nodes.size(); ++i) {
        if (canEnd[i] || (i < starts.size())) continue;
        problems_.push_back(name + ": dead end after " + PathTo(nodes, static_cast<int>(i), play) +
                            " (" + Stuck(nodes[i].state, play) + ")");
        // One dead end for each play is enough. Nodes are in breadth-first order, so the first one
        // found has a shortest path.
        break;
      }
    }
    for (int no = 1; no <= facts::kRoomCount; ++no) {
      const std::optional<PlayLock>& l = rooms_[no].lock;
      if (!l || l->play != play) continue;
      std::vector<bool> open(nodes.size()), atLock(nodes.size());
      for (size_t i = 0; i < nodes.size(); ++i) {
        // Both backward walks below stay within states where this lock is unsolved, because a clue
        // seen after solving is of no use.
        open[i] = !nodes[i].state.flags.Has(l->flag);
        atLock[i] = open[i] && nodes[i].reach[no];
      }
      // A lock the player can never come to again is a dead end, not a lost clue.
      const std::vector<bool> canCome = Backward(nodes, atLock, open);
      for (const PlayClue& c : l->clues) {
        std::vector<bool> seen(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
          seen[i] = open[i] && Visible(c, nodes[i].state, play, nodes[i].reach);
        }
        const std::vector<bool> canSee = Backward(nodes, seen, open);
        for (size_t i = 0; i < nodes.size(); ++i) {
          // Say node A leads to B, the lock is unsolved and in reach in both, and the clue shows
          // only in A. Then canSee holds for A but not for B, canCome holds for both, and B is
          // reported.
          if (!open[i] || canSee[i] || !canCome[i]) continue;
          problems_.push_back("room " + std::to_string(no) + ": its clue (" + c.what +
                              ") cannot be seen before the lock is solved, from " +
                              PathTo(nodes, static_cast<int>(i), play) + " on");
          break;
        }
      }
    }
  }

  // An outfit check that never passes because a piece it asks for is never at hand where it is.
  void CheckJudges(Play play, const std::vector<Node>& nodes) {
    for (const Room& room : world_.rooms) {
      const std::optional<PlayLock>& l = rooms_[room.no].lock;
      if (!l || l->play != play || l->pieces.empty() || !room.lock) continue;
      for (size_t k = 0; k < l->pieces.size(); ++k) {
        // The piece must be held in a state that also reaches the judge's room. Pieces are tested
        // one by one, not whether all can be held together.
        const bool atHand = std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) {
          return n.reach[room.no] && n.state.flags.Has(l->pieces[k]);
        });
        if (atHand) continue;
        const OutfitCheck& c = room.lock->checks[k];
        problems_.push_back("room " + std::to_string(room.no) + ": the judge asks for kind " +
                            std::to_string(c.kind) + " piece " + std::to_string(c.no) +
                            ", which the player cannot have found yet");
      }
    }
  }

  void CheckFirstPlayItems(const std::vector<Node>& nodes) {
    for (const facts::Item& item : facts::Items()) {
      if (std::none_of(nodes.begin(), nodes.end(),
                       [&](const Node& n) { return n.state.flags.Has(item.flag); })) {
        problems_.push_back("first play: the item of " + std::string(facts::FlagName(item.flag)) +
                            " can never be taken");
      }
    }
  }

  void CheckCards(const std::vector<Node>& nodes) {
    int most = 0;
    // Takes the highest number held in a single state, since the ending needs all cards at once.
    for (const Node& n : nodes) most = std::max(most, Cards(n.state.flags));
    if (most < static_cast<int>(facts::CardFlags().size())) {
      problems_.push_back("second play: only " + std::to_string(most) +
                          " of the 11 cards can be collected");
    }
  }

  const World& world_;
  // Indexed by room number. Slot 0 stays an empty room without exits, flags or lock, so a target
  // of 0 can be looked up harmlessly.
  std::array<PlayRoom, facts::kRoomCount + 1> rooms_{};
  std::map<std::pair<int, int>, size_t> curtainBits_;
  Reach everReached_{};
  const std::vector<Node>* firstNodes_ = nullptr;
  std::vector<int> endNode_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> ExplorePlays(const World& world, const std::vector<OutfitRow>& outfits,
                                      PlayStats& stats) {
  // Each call builds its own Explorer, so curtain numbers, reached rooms and problems do not carry
  // over between calls.
  return Explorer(world, outfits).Run(stats);
}

}  // namespace worldcheck
