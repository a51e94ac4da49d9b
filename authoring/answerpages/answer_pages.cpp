/*
 * Turns the world table into answer pages, then renders each page as an SVG map and the pages of a
 * play as a JSON prefab. BuildPages comes first: it matches a step's flag against drawers, cards
 * and scripts to find the goal room and the locks, then follows the locks to their clues. A Page
 * holds room numbers only, so WhereSvg needs the same world table again to resolve them through
 * MapAnchor. ContentPrefab works from the pages alone and points at the pictures by WhereName. The
 * fixed table kPlaces decides what can be marked on the map.
 */
#include "authoring/answerpages/answer_pages.h"

#include <cstdio>
#include <map>
#include <set>

#include "src/tools/answer_steps.h"

namespace answerpages {

namespace {

using nlohmann::json;

// The flag's name as the world table writes it (without "FLAG_ID_").
std::string TableName(FLAG_ID flag) {
  // Built once, on the first call. substr(8) cuts the eight characters of "FLAG_ID_", so the
  // macro's names must all start with that prefix.
  static const std::map<int, std::string> names = [] {
    std::map<int, std::string> out;
#define WARDROBE_FLAG_NAME(name, bit) out[bit] = std::string(#name).substr(8);
    WARDROBE_FLAG_IDS(WARDROBE_FLAG_NAME)
#undef WARDROBE_FLAG_NAME
    return out;
  }();
  // at() throws std::out_of_range for a flag the macro list does not hold, rather than giving an
  // empty name that would match table rows without a flag.
  return names.at(int(flag));
}

// Returns a pointer into world, valid only while the table is left unchanged, or null when no row
// has the number. The first match wins, and a row without "no" counts as room 0.
const json* Room(const json& world, int no) {
  for (const json& r : world["rooms"])
    if (r.value("no", 0) == no) return &r;
  return nullptr;
}

// The places the map draws, in map units (SVG, y down). Hall walls are edges of the hall.
struct Place {
  int room;
  float x, y, w, h;  // the box (for a wall: the hall's box)
  char wall;         // 'N', 'S', 'W', 'E' for the hall's walls, 0 for a room
  const char* fill;
  const char* glyph;  // SVG drawn at the box's centre (translate applied)
};

constexpr float kHallX = 20, kHallY = 150, kHallW = 130, kHallH = 160;
// A room listed here is its own anchor; other rooms reach the map only through their "back" chain.
// The four hall entries must keep the same box, because WhereSvg recognises the shared floor by
// its corner.
const Place kPlaces[] = {
    {1, kHallX, kHallY, kHallW, kHallH, 'N', "#F3E2C7", ""},
    {13, kHallX, kHallY, kHallW, kHallH, 'W', "#F3E2C7", ""},
    {17, kHallX, kHallY, kHallW, kHallH, 'E', "#F3E2C7", ""},
    {24, kHallX, kHallY, kHallW, kHallH, 'S', "#F3E2C7", ""},
    // bedroom: a bed
    {8, 20, 20, 130, 110, 0, "#F3E2C7",
     R"(<rect x="-30" y="-18" width="60" height="40" rx="6" fill="#FFF6E8"/><rect x="-24" y="-14" width="20" height="12" rx="4" fill="#F4A7B0"/>)"},
    // library: a shelf of books
    {34, 160, 20, 130, 130, 0, "#9FB0C4",
     R"(<rect x="-30" y="-24" width="12" height="44" fill="#E05A4F"/><rect x="-16" y="-18" width="12" height="38" fill="#F2C94C"/><rect x="-2" y="-24" width="12" height="44" fill="#6BAA5C"/><rect x="12" y="-20" width="12" height="40" fill="#FFF6E8"/>)"},
    // garden room: a leaf
    {27, 160, 170, 130, 140, 0, "#D8EAC8",
     R"(<path d="M-22 18 C -22 -10 0 -22 24 -22 C 24 4 8 20 -22 18 Z" fill="#6BAA5C"/><path d="M-22 18 L 12 -10" fill="none"/>)"},
    // sewing room: a spool
    {46, 300, 20, 120, 110, 0, "#D9CCEB",
     R"(<rect x="-18" y="-22" width="36" height="8" rx="3" fill="#C99A6B"/><rect x="-12" y="-14" width="24" height="28" fill="#E05A4F"/><rect x="-18" y="14" width="36" height="8" rx="3" fill="#C99A6B"/>)"},
    // tower hall: a round window
    {43, 300, 150, 120, 160, 0, "#D9CCEB",
     R"(<circle r="24" fill="#4A7FC1"/><path d="M-24 0 H24 M0 -24 V24" fill="none"/>)"},
};

// Under the map: a pin beside an eye, a key beside a drawer.
constexpr const char* kLegend =
    "    <path d=\"M20 334 H420\" stroke=\"#E8D3B0\" stroke-width=\"3\"/>\n"
    "    <g transform=\"translate(90 368)\"><circle r=\"16\" fill=\"#F2C94C\" stroke-width=\"4\"/>"
    "<circle r=\"4\" fill=\"#4A3B36\" stroke=\"none\"/></g>\n"
    "    <g transform=\"translate(140 368)\" fill=\"none\" stroke-width=\"4\"><path d=\"M-20 0 Q 0 -18 20 0 Q 0 18 -20 0 Z\" "
    "fill=\"#FFFFFF\"/><circle r=\"6\" fill=\"#4A3B36\"/></g>\n"
    "    <g transform=\"translate(290 368)\"><circle r=\"16\" fill=\"#FFF6E8\" stroke-width=\"4\"/>"
    "<circle cx=\"-4\" r=\"5\" fill=\"none\" stroke-width=\"3\"/><path d=\"M1 0 H10 M7 0 V5\" fill=\"none\" stroke-width=\"3\"/></g>\n"
    "    <g transform=\"translate(342 368)\" stroke-width=\"4\"><rect x=\"-22\" y=\"-18\" width=\"44\" height=\"36\" rx=\"4\" "
    "fill=\"#C99A6B\"/><path d=\"M-22 0 H22\"/><path d=\"M-6 -9 H6 M-6 9 H6\"/></g>\n";

// No entry has room 0, so the "no anchor" result of MapAnchor gives null here.
const Place* PlaceOf(int anchor) {
  for (const Place& p : kPlaces)
    if (p.room == anchor) return &p;
  return nullptr;
}

// Where on the map a marker for the place goes.
void MarkerAt(const Place& p, float& x, float& y) {
  // The bedroom box (20, 20, 130 by 110) gives x = 85 and y = 104. The hall's west wall gives x =
  // 44 and y = 230, which is 24 units inside the wall and halfway down it.
  x = p.x + p.w / 2;
  y = p.wall ? p.y + p.h / 2 : p.y + p.h - 26;  // a room's marks go below its picture
  switch (p.wall) {
    case 'N': y = p.y + 24; break;
    case 'S': y = p.y + p.h - 24; break;
    case 'W': x = p.x + 24; break;
    case 'E': x = p.x + p.w - 24; break;
    default: break;
  }
}

// All four numbers are passed whatever the format uses; snprintf ignores the surplus. The format
// may hold only floating-point conversions, and text beyond 255 characters is cut.
std::string Fmt(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, a, b, c, d);
  return buf;
}

}  // namespace

int MapAnchor(const json& world, int room) {
  std::set<int> seen;
  // insert() fails on a room already visited, so a ring of "back" links ends the walk with 0
  // instead of looping forever.
  while (room != 0 && seen.insert(room).second) {
    if (PlaceOf(room)) return room;
    const json* r = Room(world, room);
    if (!r) return 0;
    room = r->value("back", 0);
  }
  return 0;
}

// Pages come out as all of play 1, then all of play 2. A page with a problem is still added, so
// numbering does not shift; the caller has to check problems before using the result.
std::vector<Page> BuildPages(const json& world, std::vector<std::string>& problems) {
  std::vector<Page> pages;
  for (int play : {1, 2}) {
    const std::string key = play == 1 ? "F" : "S";
    std::span<const FLAG_ID> steps = AnswerSteps(play);
    // The bound is <= on purpose: the extra round makes the page for leaving the house. Three
    // steps give four pages, numbered 0 to 3.
    for (size_t i = 0; i <= steps.size(); ++i) {
      Page page{play, int(i), {}, {}, 0};
      const std::string where = "answer page " + std::to_string(i + 1) + " of play " + std::to_string(play);
      if (i == steps.size()) {
        // Every step done: the way out.
        for (const json& r : world["rooms"])
          if (r.contains("door") && r["door"].value("to", -1) == 0) {
            // A door whose "to" is 0 is the way out. The default of -1 keeps a door without "to"
            // from being taken for one.
            page.goal = r["no"];
            // The exit's lock is listed only if it belongs to this play; otherwise the page keeps
            // its goal but gets no lock from this door.
            const json* lock = Room(world, r["door"].value("lock", 0));
            if (lock && lock->contains("lock") && (*lock)["lock"].value("play", "") == key)
              page.locks.push_back((*lock)["no"]);
          }
      } else {
        const std::string flag = TableName(steps[i]);
        // A drawer has a separate entry per play under "F" or "S", and its itemFlag may be
        // something other than a string, hence the type test. If several rows carry the flag,
        // their locks add up and the last one sets the goal.
        for (const json& r : world["rooms"]) {
          for (const json& d : r.value("drawers", json::array()))
            if (d.contains(key) && d[key]["itemFlag"].is_string() && d[key]["itemFlag"] == flag) {
              // A missing lock number becomes 0 and is still listed, so the lock check further
              // down examines it too instead of treating the drawer as open.
              page.locks.push_back(d[key].value("lock", 0));
              page.goal = r["no"];
            }
          // A card is a hiding place: it sets the goal but adds no lock, so such a page can end up
          // without clue rooms.
          if (r.contains("card") && r["card"].value("flag", "") == flag) page.goal = r["no"];
        }
        // A flag set by a script is traced to the script's room, then to the door that leads
        // there. The goal is the room holding that door, not the room behind it.
        for (const json& s : world.value("scripts", json::array()))
          if (s.value("flag", "") == flag)
            for (const json& r : world["rooms"])
              if (r.contains("door") && r["door"].value("to", -1) == s.value("room", 0)) {
                page.locks.push_back(r["door"].value("lock", 0));
                page.goal = r["no"];
              }
      }
      if (page.goal == 0) problems.push_back(where + ": the world table has no drawer, door or hiding place for it");
      for (int lockNo : page.locks) {
        const json* lock = Room(world, lockNo);
        if (!lock || !lock->contains("lock")) {
          problems.push_back(where + ": lock room " + std::to_string(lockNo) + " has no lock");
          continue;
        }
        // Clue rooms keep the order of the locks and of their clues, since WhereSvg numbers its
        // pins by it. Repeated rooms stay in the list and are dropped only when drawn.
        for (const json& clue : (*lock)["lock"].value("clues", json::array())) {
          int room = clue.value("room", 0);
          if (room == lockNo) room = (*lock).value("back", 0);  // the judge sits by the door
          page.clueRooms.push_back(room);
        }
      }
      for (int room : page.clueRooms)
        if (!MapAnchor(world, room)) problems.push_back(where + ": room " + std::to_string(room) + " is on no place of the map");
      if (page.goal && !MapAnchor(world, page.goal))
        problems.push_back(where + ": room " + std::to_string(page.goal) + " is on no place of the map");
      pages.push_back(std::move(page));
    }
  }
  return pages;
}

// Page numbers start at 0 but file names at 1: play 1, page 0 gives art/answer/where1_01.png. The
// command-line tool reuses the file name with .svg, so both uses must stay in step.
std::string WhereName(int play, int no) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "art/answer/where%d_%02d.png", play, no + 1);
  return buf;
}

std::string WhereSvg(const json& world, const Page& page) {
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 440 400\" width=\"440\" height=\"400\">\n"
      "  <!-- Built from the world table: where to look for answer page " + std::to_string(page.no + 1) +
      " of play " + std::to_string(page.play) + ". The house, the garden room, the library and the\n"
      "       tower; numbered pins on the clues' places, a key on the place where the step is done, and\n"
      "       under the map the same two marks beside an eye (look) and a drawer (open). -->\n"
      "  <g stroke=\"#4A3B36\" stroke-width=\"5\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
  std::set<std::pair<float, float>> boxes;  // the hall's four walls share one box
  std::set<int> marked;
  // Different clue rooms may share an anchor; the set makes that place red just once.
  for (int room : page.clueRooms) marked.insert(MapAnchor(world, room));
  for (const Place& p : kPlaces) {
    const std::string box = Fmt("x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\"", p.x, p.y, p.w, p.h);
    // Only the first hall wall inserts a new corner and paints the floor. Painting it again for a
    // later wall would cover a red wall already drawn.
    if (boxes.insert({p.x, p.y}).second)
      out += "    <rect " + box + " rx=\"14\" fill=\"" + p.fill + "\"/>\n";
    if (*p.glyph)
      out += Fmt("    <g transform=\"translate(%.0f %.0f)\" stroke-width=\"4\">", p.x + p.w / 2, p.y + p.h / 2 - 14) +
             p.glyph + "</g>\n";
    if (!marked.count(p.room)) continue;
    // The place of a clue: a red wall or a red frame.
    if (p.wall) {
      // Starts as the top edge, which is right for 'N'; the other walls move the ends. For 'E' the
      // line runs from (150, 150) to (150, 310).
      float x1 = p.x, y1 = p.y, x2 = p.x + p.w, y2 = p.y;
      if (p.wall == 'S') y1 = y2 = p.y + p.h;
      if (p.wall == 'W') x2 = p.x, y2 = p.y + p.h;
      if (p.wall == 'E') x1 = x2 = p.x + p.w, y2 = p.y + p.h;
      out += Fmt("    <path d=\"M%.0f %.0f L %.0f %.0f\" stroke=\"#E05A4F\" stroke-width=\"12\"/>\n", x1, y1, x2, y2);
    } else {
      out += "    <rect " + box + " rx=\"14\" fill=\"none\" stroke=\"#E05A4F\" stroke-width=\"10\"/>\n";
    }
  }
  // Markers: pins numbered in clue order, then the key; several on one place sit side by side.
  std::map<int, int> onPlace, total;
  {
    // The totals must be known before the first marker is placed, because a group is centred on
    // its place. Counting uses distinct rooms, as the pin loop below does, plus one for the key
    // even when the goal is also a clue room.
    std::set<int> rooms;
    for (int room : page.clueRooms)
      if (rooms.insert(room).second) ++total[MapAnchor(world, room)];
    if (page.goal) ++total[MapAnchor(world, page.goal)];
  }
  auto marker = [&](int anchor, const std::string& inner) {
    const Place* p = PlaceOf(anchor);
    if (!p) return;
    float x, y;
    MarkerAt(*p, x, y);
    const int k = onPlace[anchor]++;
    // Marks on the west and east walls are stacked along the wall; elsewhere they form a row.
    // Spacing is 40 units: two marks sit at -20 and +20, three at -40, 0 and +40.
    const bool vertical = p->wall == 'W' || p->wall == 'E';
    (vertical ? y : x) += (float(k) - float(total[anchor] - 1) / 2) * 40;
    out += Fmt("    <g transform=\"translate(%.0f %.0f)\">", x, y) + inner + "</g>\n";
  };
  int n = 0;
  std::set<int> pinned;
  for (int room : page.clueRooms) {
    const int anchor = MapAnchor(world, room);
    if (!pinned.insert(room).second) continue;
    ++n;
    marker(anchor, "<circle r=\"16\" fill=\"#F2C94C\" stroke-width=\"4\"/><text y=\"7\" text-anchor=\"middle\" "
                   "font-family=\"sans-serif\" font-weight=\"bold\" font-size=\"20\" fill=\"#4A3B36\" stroke=\"none\">" +
                       std::to_string(n) + "</text>");
  }
  // Drawn last, so the key takes the final slot, at the right or lower end of its group.
  if (page.goal)
    marker(MapAnchor(world, page.goal),
           "<circle r=\"16\" fill=\"#FFF6E8\" stroke-width=\"4\"/><circle cx=\"-4\" cy=\"0\" r=\"5\" fill=\"none\" stroke-width=\"3\"/>"
           "<path d=\"M1 0 H10 M7 0 V5\" fill=\"none\" stroke-width=\"3\"/>");
  // The legend goes in before the outer group closes, because it inherits its stroke colour and
  // line joins from there.
  out += kLegend;
  out += "  </g>\n</svg>\n";
  return out;
}

json ContentPrefab(int play, const std::vector<Page>& pages) {
  const std::string root = "AnswerContent";
  json drawText = json::array(), hintText = json::array(), children = json::array();
  auto label = [](int size) {
    return json{{"type", "Label"}, {"text", ""}, {"fontSize", size}, {"color", "#4A3B36"},
                {"alignment", "TopLeft"}, {"wrap", true}};
  };
  // Holds pointers into pages, which stays unchanged during the call. Collecting first also gives
  // the page total for the "1 / N" labels.
  std::vector<const Page*> mine;
  for (const Page& p : pages)
    if (p.play == play) mine.push_back(&p);
  for (const Page* p : mine) {
    const std::string name = "AnswerPage" + std::to_string(p->no);
    // These paths must match the node names built below, such as
    // AnswerContent/AnswerPage0/Hint/Text#Label. Both lists are filled in page order, so one index
    // picks the hint and the answer of the same page.
    hintText.push_back(root + "/" + name + "/Hint/Text#Label");
    drawText.push_back(root + "/" + name + "/Answer/Text#Label");
    auto tab = [&](const char* tabName, json content) {
      return json{{"name", tabName}, {"position", {0, 0}}, {"size", {460, 560}}, {"children", {content}}};
    };
    // One node serves both text tabs: each tab call takes its own copy, and the label's text is
    // left empty.
    json textNode = {{"name", "Text"}, {"position", {0, 0}}, {"size", {420, 520}}, {"components", {label(28)}}};
    json where = {{"name", "Map"}, {"position", {0, 55}}, {"size", {440, 400}},
                  {"components", {{{"type", "Image"}, {"sprite", WhereName(play, p->no)}, {"color", "#FFFFFF"}, {"raycastTarget", false}}}}};
    json number = {{"name", "Number"}, {"position", {0, 290}}, {"size", {200, 40}},
                   {"components", {{{"type", "Label"}, {"text", std::to_string(p->no + 1) + " / " + std::to_string(mine.size())},
                                    {"fontSize", 24}, {"color", "#A8734C"}, {"alignment", "Center"}, {"wrap", false}}}}};
    children.push_back({{"name", name}, {"position", {0, 0}}, {"size", {460, 620}},
                        {"children", {tab("Hint", textNode), tab("Answer", textNode), tab("Where", where), number}}});
  }
  return {{"node",
           {{"name", root},
            {"position", {0, 0}},
            {"size", {460, 620}},
            {"components", {{{"type", "AnswerSub"}, {"m_textNo", play}, {"m_drawText", drawText}, {"m_hintText", hintText}}}},
            {"children", children}}}};
}

}  // namespace answerpages
