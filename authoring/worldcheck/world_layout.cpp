/*
 * Compares a parsed layout with the room table and returns one line of text per disagreement.
 * CheckLayout parses the text and hands it to a LayoutChecker, whose Run reads the view size,
 * pairs layout entries with rooms by number and then checks the rooms in table order. Within a
 * room, CheckRect gathers the tap rectangles in taps_, and CheckOverlaps compares them at the end,
 * so the list must be cleared first and filled completely before that. A problem is added to
 * problems_ and the check goes on with the next item.
 */
#include "authoring/worldcheck/world_layout.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace worldcheck {
namespace {

using nlohmann::json;

// A field of an object, or null when j is no object or lacks it: a malformed layout is reported,
// never thrown.
const json& Field(const json& j, const char* key) {
  // Static, so the reference handed back for a missing key stays valid after the call. A found
  // field is a reference into j and lives only as long as j does.
  static const json kNull;
  return j.is_object() && j.contains(key) ? j[key] : kNull;
}

// Keeps references to the table and the layout, so both must outlive it. One object serves one
// Run, since problems_ is not cleared and a second Run would repeat the earlier lines.
class LayoutChecker {
 public:
  LayoutChecker(const World& world, const json& layout) : world_(world), layout_(layout) {}

  std::vector<std::string> Run() {
    const json& view = Field(layout_, "view");
    if (view.size() == 2 && view[0].is_number() && view[1].is_number()) {
      width_ = view[0].get<double>();
      height_ = view[1].get<double>();
    } else {
      // The size then stays 0 x 0, so each well-formed rectangle checked later is also reported as
      // lying outside the view.
      problems_.push_back("layout: \"view\" must be [width, height]");
    }
    std::map<int, const json*> rooms;
    const json& list = Field(layout_, "rooms");
    if (!list.is_array()) problems_.push_back("layout: \"rooms\" must be a list");
    // Being the same type as list, it lets the loop below bind to either one without a copy. The
    // map stores pointers to the entries, which must therefore point into layout_ itself.
    static const json kNone = json::array();
    for (const json& r : list.is_array() ? list : kNone) {
      const json& number = Field(r, "no");
      if (!number.is_number_integer()) {
        problems_.push_back("layout: a room entry has no room number \"no\"");
        continue;
      }
      const int no = number.get<int>();
      if (!world_.Find(no)) {
        // emplace keeps the first entry for a number, so a second one is reported here and its
        // contents are not checked.
        problems_.push_back("layout: room " + std::to_string(no) + " is not a room of the table");
      } else if (!rooms.emplace(no, &r).second) {
        Problem(no, "is laid out twice");
      }
    }
    for (const Room& room : world_.rooms) {
      auto it = rooms.find(room.no);
      if (it == rooms.end()) {
        Problem(room.no, "has no layout");
      } else {
        CheckRoom(room, *it->second);
      }
    }
    return problems_;
  }

 private:
  void Problem(int room, const std::string& what) {
    problems_.push_back("room " + std::to_string(room) + ": layout: " + what);
  }

  // A tap target as CheckRect recorded it. The two curtain numbers let CheckOverlaps recognise a
  // curtain and what it covers.
  struct Tap {
    std::string what;
    double x, y, w, h;
    int behind;  // curtain covering it, -1 none
    int opens;   // curtain it opens, -1 none
  };

  // A rectangle [x, y, w, h] inside the view; tap targets at least kMinTap each way.
  void CheckRect(int room, const std::string& what, const json& r, bool tap, int behind = -1,
                 int opens = -1) {
    // The shape test must come first, as the conversions to double below need four numbers. A
    // malformed place is reported once and does not enter taps_.
    if (!r.is_array() || r.size() != 4 ||
        !std::all_of(r.begin(), r.end(), [](const json& v) { return v.is_number(); })) {
      Problem(room, what + " is not [x, y, w, h]");
      return;
    }
    const double x = r[0], y = r[1], w = r[2], h = r[3];
    // Touching the edge is allowed: in a view 400 wide, x 350 with w 50 ends at 400 and passes,
    // while w 51 is reported.
    if (x < 0 || y < 0 || x + w > width_ || y + h > height_ || w <= 0 || h <= 0) {
      Problem(room, what + " lies outside the view");
    }
    // Recorded even when outside the view or too small, so its overlaps are reported as well.
    if (tap) taps_.push_back({what, x, y, w, h, behind, opens});
    if (tap && (w < kMinTap || h < kMinTap)) {
      Problem(room, what + " is " + std::to_string(static_cast<int>(w)) + " x " +
                        std::to_string(static_cast<int>(h)) + ", smaller than " +
                        std::to_string(kMinTap) + " x " + std::to_string(kMinTap));
    }
  }

  // The keys of a field against the names the table expects; `label` names a key.
  struct Expected {
    std::string label;
    int behind = -1, opens = -1;
  };

  // Compares in both directions: expected keys without a place, then places whose key is not
  // expected. Only expected keys reach CheckRect and thus the overlap check.
  void CheckKeyed(int room, const json& layout, const char* field,
                  const std::map<std::string, Expected>& expected) {
    static const json kNone = json::object();
    // A missing or null field counts as an empty object, so each expected key gets its own line
    // instead of one line about the field.
    const json& places = Field(layout, field).is_null() ? kNone : Field(layout, field);
    if (!places.is_object()) {
      Problem(room, std::string(field) + " is not an object");
      return;
    }
    for (const auto& [key, e] : expected) {
      if (!places.contains(key))
        Problem(room, e.label + " has no position");
      else
        CheckRect(room, e.label, places[key], true, e.behind, e.opens);
    }
    for (const auto& [key, value] : places.items()) {
      if (!expected.count(key)) {
        Problem(room, std::string(field) + " " + key + " has a position but is not in the table");
      }
    }
  }

  // For fields that hold a single rectangle. The contains tests guard layout[field], because
  // operator[] on a const json must not be given a missing key.
  void CheckOne(int room, const json& layout, const char* field, bool wanted,
                const std::string& label) {
    if (wanted && !layout.contains(field)) Problem(room, label + " has no position");
    if (!wanted && layout.contains(field))
      Problem(room, std::string(field) + " has a position but the room has none");
    if (wanted && layout.contains(field)) CheckRect(room, label, layout[field], true);
  }

  void CheckParts(int room, const json& device, const char* part, size_t want,
                  const std::string& what, bool tap) {
    const json& list = Field(device, part);
    // With the wrong number of parts it is unclear which are meant, so none is checked or added to
    // taps_. A field that is no list is reported as having 0.
    if (!list.is_array() || list.size() != want) {
      Problem(room, what + " has " + std::to_string(list.is_array() ? list.size() : 0) + " " +
                        part + ", the table " + std::to_string(want));
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      CheckRect(room, what + " " + part + " " + std::to_string(i), list[i], tap);
    }
  }

  void CheckDevice(const Room& room, const json& layout) {
    if (!room.lock) {
      if (layout.contains("device"))
        Problem(room.no, "device has a position but the room is no lock");
      return;
    }
    if (!layout.contains("device") || !layout["device"].is_object()) {
      Problem(room.no, "the " + room.lock->device + " device has no layout");
      return;
    }
    const json& d = layout["device"];
    const Lock& l = *room.lock;
    if (l.device == "picture" || l.device == "digits" || l.device == "letters") {
      CheckParts(room.no, d, "dials", static_cast<size_t>(l.slots), "the dial lock", true);
    } else if (l.device == "taps") {
      CheckParts(room.no, d, "pads", static_cast<size_t>(l.buttons), "the tap pad", true);
    } else if (l.device == "cards") {
      CheckParts(room.no, d, "cards", static_cast<size_t>(l.cards), "the card board", true);
    } else if (l.device == "outfit") {
      // The marks are only shown, so they are exempt from the minimum size and the overlap check;
      // the check button is the tap target here.
      CheckParts(room.no, d, "marks", l.checks.size(), "the outfit check", false);
      if (!d.contains("check"))
        Problem(room.no, "the check button has no position");
      else
        CheckRect(room.no, "the check button", d["check"], true);
    }
  }

  void CheckMarks(const Room& room, const json& layout) {
    const json& objects = Field(layout, "objects");
    for (const Marks& m : room.marks) {
      // Both plays share the places, so the longer flag list decides: 2 flags in the first play
      // and 3 in the second need 3 places.
      const size_t want = std::max(m.first.size(), m.second.size());
      const json& list = Field(objects, m.field.c_str());
      if (!list.is_array() || list.size() != want) {
        Problem(room.no, "the lock marks " + m.field + " have " +
                             std::to_string(list.is_array() ? list.size() : 0) +
                             " places, the table " + std::to_string(want));
        continue;
      }
      for (size_t i = 0; i < list.size(); ++i) {
        CheckRect(room.no, "mark " + m.field + " " + std::to_string(i), list[i], false);
      }
    }
  }

  void CheckRoom(const Room& room, const json& layout) {
    if (!Field(layout, "art").is_string()) Problem(room.no, "art names no picture");
    // Without this, targets of the previous room would be compared with those of this one.
    taps_.clear();
    std::map<std::string, Expected> hotspots, remarks, drawers;
    for (const Hotspot& h : room.hotspots) {
      // The layout keys places by index written as text, and a hotspot without an index uses
      // "single". Index 0 is a real index and becomes "0".
      const std::string key = h.index ? std::to_string(*h.index) : "single";
      hotspots[key] = {"hotspot " + key + " (" + h.object + ")", h.behind, h.curtain};
    }
    for (const Remark& m : room.remarks) {
      remarks[std::to_string(m.remark)] = {
          "remark " + std::to_string(m.remark) + " (" + m.object + ")", m.behind};
    }
    for (const Drawer& d : room.drawers)
      drawers[std::to_string(d.index)] = {"drawer " + std::to_string(d.index)};
    CheckKeyed(room.no, layout, "hotspots", hotspots);
    CheckKeyed(room.no, layout, "remarks", remarks);
    CheckKeyed(room.no, layout, "drawers", drawers);
    // The door needs a place of its own only when no hotspot already leads to its lock room, by
    // either destination. With the lock in room 12 and a hotspot to 12, a "door" place is reported
    // as surplus.
    const bool doorTap =
        room.door &&
        std::none_of(room.hotspots.begin(), room.hotspots.end(), [&](const Hotspot& h) {
          return h.to == room.door->lock || h.altTo == room.door->lock;
        });
    CheckOne(room.no, layout, "door", doorTap, "the door");
    CheckOne(room.no, layout, "card", !room.cardFlag.empty(), "the card");
    const auto taps = facts::SingleTapRooms();
    CheckOne(room.no, layout, "tap", std::find(taps.begin(), taps.end(), room.no) != taps.end(),
             "the room's tap");
    CheckDevice(room, layout);
    CheckMarks(room, layout);
    CheckOverlaps(room.no);
  }

  // Two tap targets must not share ground, so a tap reaches one thing; what a curtain covers lies
  // inside that curtain and is tapped once it is open.
  void CheckOverlaps(int room) {
    for (size_t i = 0; i < taps_.size(); ++i) {
      for (size_t j = i + 1; j < taps_.size(); ++j) {
        const Tap& a = taps_[i];
        const Tap& b = taps_[j];
        // The >= 0 tests matter because -1 means no curtain: without them two ordinary targets,
        // both -1, would match and be skipped. Two targets behind the same curtain are still
        // compared with each other.
        if ((a.behind >= 0 && a.behind == b.opens) || (b.behind >= 0 && b.behind == a.opens))
          continue;
        // Shared edges count as apart: x 0 with w 50 ends at 50, so a neighbour at x 50 is fine,
        // but one at x 49 overlaps if their heights meet too.
        const bool apart =
            a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        if (!apart) Problem(room, a.what + " and " + b.what + " overlap");
      }
    }
  }

  const World& world_;
  const json& layout_;
  double width_ = 0, height_ = 0;
  std::vector<Tap> taps_;  // the tap targets of the room being checked
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckLayout(const World& world, const std::string& layoutText) {
  // The arguments turn exceptions off, so bad text gives a discarded value, and allow comments in
  // the JSON.
  const json layout = json::parse(layoutText, nullptr, false, true);
  if (layout.is_discarded() || !layout.is_object()) return {"layout: not a JSON object"};
  return LayoutChecker(world, layout).Run();
}

}  // namespace worldcheck
