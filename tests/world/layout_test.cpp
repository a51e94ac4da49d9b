// The room layouts against the world table, through the checker the content build runs: the real
// layout agrees and names pictures that exist; copies broken in one place fail naming room and
// field.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/world/world_test_util.h"

namespace {

using nlohmann::json;
using worldtest::SourceDir;

// Relative to the source tree, so each use joins it to SourceDir().
const std::filesystem::path kLayout = "content/art/rooms/layout.json";

// Only the layout varies. The two world files are always the real ones, so a broken copy is
// measured against the real table.
worldtest::RunResult CheckLayout(const std::filesystem::path& layout) {
  return worldtest::Run((worldtest::BinDir() / "wardrobe-worldcheck").string() + " '" +
                        (SourceDir() / "content/world/rooms.json").string() + "' '" +
                        (SourceDir() / "content/world/kigae.json").string() + "' --layout '" +
                        layout.string() + "'");
}

// Returns a reference into `layout`, so the cases below edit the copy in place. An unknown room
// number throws, which stops a case from running on a layout it never changed.
json& LaidOut(json& layout, int no) {
  for (json& r : layout["rooms"]) {
    if (r["no"] == no) return r;
  }
  throw std::runtime_error("no layout of room " + std::to_string(no));
}

TEST(Layout, RealLayoutAgreesWithTheTable) {
  worldtest::RunResult r = CheckLayout(SourceDir() / kLayout);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("74 rooms laid out"), std::string::npos) << r.output;
}

TEST(Layout, EveryRoomNamesPicturesThatExist) {
  const json layout = worldtest::ReadJson(SourceDir() / kLayout);
  ASSERT_EQ(layout["rooms"].size(), 74u);
  for (const json& r : layout["rooms"]) {
    EXPECT_TRUE(
        std::filesystem::exists(SourceDir() / "content/art/rooms" / r["art"].get<std::string>()))
        << "room " << r["no"];
  }
}

struct BrokenLayout {
  const char* name;
  // Changes the parsed layout in one place before it is written out for the checker.
  std::function<void(json&)> breakIt;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const BrokenLayout& b, std::ostream* os) { *os << b.name; }

class Broken : public ::testing::TestWithParam<BrokenLayout> {};

TEST_P(Broken, FailsNamingRoomAndField) {
  // Read afresh for each case, so the breaks never add up and the expected message comes from one
  // change alone.
  json layout = worldtest::ReadJson(SourceDir() / kLayout);
  GetParam().breakIt(layout);
  worldtest::ScratchDir dir;
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the checker opens it.
  std::ofstream(dir.path() / "layout.json") << layout.dump(1);
  worldtest::RunResult r = CheckLayout(dir.path() / "layout.json");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

// Hotspots, drawers and remarks are objects keyed by the number as a string, so they are erased
// with "3", while pads and marks are arrays erased by index, where 3 is the fourth pad.
// RoomMissing drops index 46, which is room 47 because the rooms are counted from 1.
const BrokenLayout kBroken[] = {
    {"HotspotWithoutPlace", [](json& l) { LaidOut(l, 28)["hotspots"].erase("3"); },
     "room 28: layout: hotspot 3 (window sill) has no position"},
    {"PlaceWithoutHotspot",
     [](json& l) {
       LaidOut(l, 3)["hotspots"]["0"] = {20, 20, 100, 100};
     },
     "room 3: layout: hotspots 0 has a position but is not in the table"},
    {"PadButtonMissing", [](json& l) { LaidOut(l, 53)["device"]["pads"].erase(3); },
     "room 53: layout: the tap pad has 3 pads, the table 4"},
    {"DialTooMany",
     [](json& l) {
       LaidOut(l, 64)["device"]["dials"].push_back({20, 600, 90, 90});
     },
     "room 64: layout: the dial lock has 4 dials, the table 3"},
    {"OutfitMarksDiffer", [](json& l) { LaidOut(l, 73)["device"]["marks"].erase(0); },
     "room 73: layout: the outfit check has 3 marks, the table 4"},
    {"TapTooSmall",
     [](json& l) {
       // The height of 80 would do; the width of 40 alone falls short of 44.
       LaidOut(l, 21)["card"] = {100, 100, 40, 80};
     },
     "room 21: layout: the card is 40 x 80, smaller than 44 x 44"},
    {"OutsideTheView",
     [](json& l) {
       LaidOut(l, 10)["drawers"]["2"] = {400, 700, 200, 100};
     },
     "room 10: layout: drawer 2 lies outside the view"},
    {"DoorWithoutPlace", [](json& l) { LaidOut(l, 26).erase("door"); },
     "room 26: layout: the door has no position"},
    {"MarksDiffer", [](json& l) { LaidOut(l, 8)["objects"]["m_q"].erase(5); },
     "room 8: layout: the lock marks m_q have 5 places, the table 6"},
    {"TapsOverlap",
     [](json& l) { LaidOut(l, 5)["remarks"]["17"] = LaidOut(l, 5)["remarks"]["18"]; },
     "room 5: layout: remark 17 (notepad) and remark 18 (cloth swatches) overlap"},
    {"RoomMissing", [](json& l) { l["rooms"].erase(l["rooms"].begin() + 46); },
     "room 47: layout: has no layout"},
    {"NotARect", [](json& l) { LaidOut(l, 14)["tap"] = "painting"; },
     "room 14: layout: the room's tap is not [x, y, w, h]"},
};

// The case name becomes the end of the test name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, which new cases must respect.
INSTANTIATE_TEST_SUITE_P(Cases, Broken, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
