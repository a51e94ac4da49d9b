/*
 * Turns the JSON text of the room table and the outfit table into plain records, and offers two
 * lookups on them. ParseWorld walks the rooms and passes each to ReadRoom, which fills the record
 * through a Reader that puts the room's number in front of each problem. A bad field is replaced
 * by a default and a bad list element is dropped, so one mistake does not stop the rest from being
 * read. Problems are appended to the caller's list, which may already hold lines from another
 * table.
 */
#include "authoring/worldcheck/world_model.h"

#include <nlohmann/json.hpp>

namespace worldcheck {
namespace {

using nlohmann::json;

// Field readers: a field of the wrong type is a problem; a missing field keeps the default.
class Reader {
 public:
  // The problem list is kept by reference and belongs to the caller, so it must outlive the
  // Reader.
  Reader(std::vector<std::string>& problems, std::string where)
      : problems_(problems), where_(std::move(where)) {}

  // A missing or null field gives the fallback without a problem, and so does a j that is no
  // object, since contains is then false. A value such as 3.0 is a floating-point number in JSON
  // and is reported.
  int Int(const json& j, const char* key, int fallback = 0) {
    if (!j.contains(key) || j[key].is_null()) return fallback;
    if (!j[key].is_number_integer()) {
      Problem(std::string(key) + " is not a whole number");
      return fallback;
    }
    return j[key].get<int>();
  }
  std::string Text(const json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return "";
    if (!j[key].is_string()) {
      Problem(std::string(key) + " is not a text");
      return "";
    }
    return j[key].get<std::string>();
  }
  // Unlike in Texts, an explicit null is reported here as not being a list.
  std::vector<int> Ints(const json& j, const char* key) {
    std::vector<int> out;
    if (!j.contains(key)) return out;
    if (!j[key].is_array()) {
      Problem(std::string(key) + " is not a list");
      return out;
    }
    for (const json& v : j[key]) {
      if (!v.is_number_integer()) {
        Problem(std::string(key) + " holds something that is not a whole number");
        // Dropping an element moves the later ones down: [1, "x", 3] becomes {1, 3}, so positions
        // no longer match the text.
        continue;
      }
      out.push_back(v.get<int>());
    }
    return out;
  }
  std::vector<std::string> Texts(const json& j, const char* key) {
    std::vector<std::string> out;
    if (!j.contains(key) || j[key].is_null()) return out;
    if (!j[key].is_array()) {
      Problem(std::string(key) + " is not a list");
      return out;
    }
    for (const json& v : j[key]) {
      if (v.is_string())
        out.push_back(v.get<std::string>());
      else
        Problem(std::string(key) + " holds something that is not a text");
    }
    return out;
  }
  // A missing field and the text "never" both mean the hotspot never closes. Any other value that
  // is not an object, null included, is reported and then treated the same way.
  Condition Closed(const json& j) {
    Condition c;
    if (!j.contains("closed") || j["closed"] == "never") {
      c.never = true;
      return c;
    }
    const json& cl = j["closed"];
    if (!cl.is_object()) {
      Problem("closed is neither \"never\" nor a condition per play");
      c.never = true;
      return c;
    }
    // A play left out of the object gives an empty list, while never stays false.
    c.first = Texts(cl, "F");
    c.second = Texts(cl, "S");
    return c;
  }
  void Problem(const std::string& what) { problems_.push_back(where_ + ": " + what); }

 private:
  std::vector<std::string>& problems_;
  std::string where_;
};

DrawerPlay ReadDrawerPlay(Reader& r, const json& j) {
  DrawerPlay p;
  // An entry that is no object yields the default record without a problem, which reads as a
  // drawer unused in that play.
  if (!j.is_object()) return p;
  p.itemFlag = r.Text(j, "itemFlag");
  p.openFlag = r.Text(j, "openFlag");
  p.lock = r.Int(j, "lock");
  p.item = r.Text(j, "item");
  return p;
}

Lock ReadLock(Reader& r, const json& j) {
  Lock l;
  l.device = r.Text(j, "device");
  l.slots = r.Int(j, "slots");
  l.compared = r.Int(j, "compared");
  l.pictures = r.Ints(j, "pictures");
  l.symbols = r.Texts(j, "symbols");
  l.answer = r.Ints(j, "answer");
  l.tapOrder = r.Ints(j, "tapOrder");
  l.length = r.Int(j, "length");
  l.buttons = r.Int(j, "buttons");
  l.cards = r.Int(j, "cards");
  l.pairs = r.Ints(j, "pairs");
  // The fallback is -1 here, as for kind and no below, so a missing number stays distinct from a
  // real 0.
  l.commentNo = r.Int(j, "commentNo", -1);
  if (j.contains("checks") && j["checks"].is_array()) {
    for (const json& c : j["checks"]) {
      l.checks.push_back({r.Int(c, "kind", -1), r.Int(c, "no", -1)});
    }
  }
  l.requires_ = r.Text(j, "requires");
  l.flag = r.Text(j, "flag");
  l.to = r.Int(j, "to");
  l.play = r.Text(j, "play");
  if (j.contains("clues") && j["clues"].is_array()) {
    for (const json& c : j["clues"]) {
      // The values fill Clue in the order its members are declared, so reordering that struct
      // would silently swap object and sees, which are both strings.
      l.clues.push_back({r.Int(c, "room"), r.Text(c, "object"), r.Text(c, "sees"),
                         r.Int(c, "behind", -1), r.Text(c, "under") == "lid"});
    }
  }
  l.solution = r.Text(j, "solution");
  return l;
}

Room ReadRoom(const json& j, std::vector<std::string>& problems) {
  Room room;
  // Read by hand because the Reader needs the number for its prefix. A missing or wrong number
  // becomes 0, and the room's problems then start with "room 0".
  room.no = j.contains("no") && j["no"].is_number_integer() ? j["no"].get<int>() : 0;
  Reader r(problems, "room " + std::to_string(room.no));
  room.cls = r.Text(j, "class");
  room.area = r.Int(j, "area");
  room.left = r.Int(j, "left");
  room.right = r.Int(j, "right");
  room.back = r.Int(j, "back");
  if (j.contains("hotspots") && j["hotspots"].is_array()) {
    for (const json& h : j["hotspots"]) {
      Hotspot hs;
      // Left empty unless it is a whole number, so that index 0 differs from a room's single
      // hotspot without an index.
      if (h.contains("index") && h["index"].is_number_integer()) hs.index = h["index"].get<int>();
      hs.object = r.Text(h, "object");
      hs.to = r.Int(h, "to");
      hs.curtain = r.Int(h, "curtain", -1);
      hs.behind = r.Int(h, "behind", -1);
      // altFlag stays empty without a toWhen object, which marks the hotspot as having one
      // destination only.
      if (h.contains("toWhen") && h["toWhen"].is_object()) {
        hs.altFlag = r.Text(h["toWhen"], "flag");
        hs.altTo = r.Int(h["toWhen"], "to");
      }
      hs.closed = r.Closed(h);
      room.hotspots.push_back(std::move(hs));
    }
  }
  if (j.contains("remarks") && j["remarks"].is_array()) {
    for (const json& m : j["remarks"]) {
      room.remarks.push_back({r.Text(m, "object"), r.Int(m, "remark"), r.Int(m, "behind", -1)});
    }
  }
  if (j.contains("drawers") && j["drawers"].is_array()) {
    for (const json& d : j["drawers"]) {
      Drawer dr;
      dr.index = r.Int(d, "index");
      if (d.contains("F")) dr.first = ReadDrawerPlay(r, d["F"]);
      if (d.contains("S")) dr.second = ReadDrawerPlay(r, d["S"]);
      room.drawers.push_back(std::move(dr));
    }
  }
  if (j.contains("door") && j["door"].is_object()) {
    const json& d = j["door"];
    room.door = Door{r.Int(d, "lock"), r.Text(d, "lockFlag"), r.Text(d, "flag"),
                     r.Text(d, "trigger"), r.Int(d, "to")};
  }
  if (j.contains("lock") && j["lock"].is_object()) room.lock = ReadLock(r, j["lock"]);
  if (j.contains("objects") && j["objects"].is_array()) {
    for (const json& o : j["objects"]) {
      const std::string field = r.Text(o, "field");
      // rfind with position 0 tests only the start of the name: "m_q1" passes, "xm_q1" does not.
      // Objects without flags for either play are not kept as marks.
      if (field.rfind("m_q", 0) == 0 && (o.contains("F") || o.contains("S"))) {
        room.marks.push_back({field, r.Texts(o, "F"), r.Texts(o, "S")});
      }
    }
  }
  // An empty cardFlag is how the layout check recognises a room without a card.
  if (j.contains("card") && j["card"].is_object()) room.cardFlag = r.Text(j["card"], "flag");
  return room;
}

}  // namespace

// If a number occurs twice, the first room in table order is returned. The pointer leads into
// rooms and becomes invalid when that vector is changed or destroyed.
const Room* World::Find(int no) const {
  for (const Room& r : rooms) {
    if (r.no == no) return &r;
  }
  return nullptr;
}

const OutfitRow* InGameRow(const std::vector<OutfitRow>& outfits, int kind, int no) {
  int j = 0;
  for (const OutfitRow& row : outfits) {
    // The table counts kinds from 1 and the caller from 0, hence the + 1.
    if (row.kind != kind + 1) continue;
    // Counts the rows of this kind in table order and ignores their own no cell. With row kinds 1,
    // 2, 1, asking for kind 0 and no 2 gives the third row. The count starts at 1, so a no below 1
    // finds nothing.
    if (++j == no) return &row;
  }
  return nullptr;
}

World ParseWorld(const std::string& text, std::vector<std::string>& problems) {
  World world;
  json j = json::parse(text, nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) {
    problems.push_back("world table: not a JSON object");
    return world;
  }
  Reader r(problems, "world table");
  world.start = r.Int(j, "start", 1);
  world.hintRooms = r.Ints(j, "hintRooms");
  if (j.contains("warp") && j["warp"].is_array()) {
    for (const json& g : j["warp"]) {
      world.warp.push_back({r.Int(g, "group"), r.Text(g, "when"), r.Ints(g, "rooms")});
    }
  }
  if (!j.contains("rooms") || !j["rooms"].is_array()) {
    problems.push_back("world table: no list of rooms");
    // The start room, hint rooms and warp groups read so far are still returned.
    return world;
  }
  for (const json& room : j["rooms"]) {
    if (!room.is_object()) {
      problems.push_back("world table: a room entry is not an object");
      continue;
    }
    world.rooms.push_back(ReadRoom(room, problems));
  }
  return world;
}

std::vector<OutfitRow> ParseOutfits(const std::string& text, std::vector<std::string>& problems) {
  std::vector<OutfitRow> rows;
  // Comments are not allowed in this table, unlike in the room table, where the last argument of
  // parse permits them.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_array() || j.empty()) {
    problems.push_back("outfit table: not a JSON table with a header row");
    return rows;
  }
  // Row 0 is the header, so the row number in a problem line counts from it. A table with only a
  // header gives no rows and no problem.
  for (size_t i = 1; i < j.size(); ++i) {
    const json& row = j[i];
    std::string where = "outfit table row " + std::to_string(i);
    // Cells beyond the sixth are ignored.
    if (!row.is_array() || row.size() < 6) {
      problems.push_back(where + ": needs 6 cells");
      continue;
    }
    int cells[6] = {};
    bool ok = true;
    for (int c = 0; c < 6; ++c) {
      if (!row[c].is_string()) {
        ok = false;
        break;
      }
      try {
        size_t used = 0;
        const std::string s = row[c].get<std::string>();
        cells[c] = std::stoi(s, &used);
        // stoi stops at the first character that does not fit, so "12a" gives 12 with used 2
        // against a size of 3 and is refused. Text without a number, or one too large for int,
        // throws and is caught below.
        ok = ok && used == s.size();
      } catch (const std::exception&) {
        ok = false;
      }
    }
    if (!ok) {
      problems.push_back(where + ": every cell must be a decimal number written as text");
      continue;
    }
    // The cells go into OutfitRow in the order of its members, so the column order and the struct
    // must stay in step.
    rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]});
  }
  return rows;
}

}  // namespace worldcheck
