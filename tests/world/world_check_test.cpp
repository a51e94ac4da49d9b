// The world checker on the real room table, and on copies broken in one place each.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/world/world_test_util.h"

namespace {

using nlohmann::json;
using worldtest::BinDir;
using worldtest::SourceDir;

// Returns a reference into the given world, so a case that writes through it changes the document
// that is later dumped. An unknown number throws, so a case aimed at a room that is gone fails
// loudly instead of leaving the table unbroken.
json& RoomOf(json& world, int no) {
  for (json& r : world["rooms"]) {
    if (r["no"] == no) return r;
  }
  throw std::runtime_error("no room " + std::to_string(no));
}

// The checker takes the room table first and the outfit table second. Run passes the command to a
// shell, so the single quotes keep a path with spaces in one argument.
worldtest::RunResult Check(const std::filesystem::path& rooms, const std::filesystem::path& kigae) {
  return worldtest::Run((BinDir() / "wardrobe-worldcheck").string() + " '" + rooms.string() +
                        "' '" + kigae.string() + "'");
}

// Both stay relative: joining an absolute path onto SourceDir() with / would discard the source
// folder.
const std::filesystem::path kRooms = "content/world/rooms.json";
const std::filesystem::path kKigae = "content/world/kigae.json";

// The baseline for the broken cases: because the untouched tables give status 0, a status 1 there
// comes from the one change made.
TEST(WorldCheck, RealTablePasses) {
  worldtest::RunResult r = Check(SourceDir() / kRooms, SourceDir() / kKigae);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("both plays can be completed"), std::string::npos) << r.output;
}

// One way to break the table. breakIt edits a parsed copy in place, and message is searched for as
// a substring of the checker's output, so it may stop in the middle of a sentence.
struct Broken {
  const char* name;
  std::function<void(json&)> breakIt;
  const char* message;
};

// GoogleTest finds this through the namespace of Broken, so it must stay beside the struct;
// without it a failing case would be printed as raw bytes.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class BrokenWorld : public ::testing::TestWithParam<Broken> {};

// Each case parses the real table anew, so no change leaks into the next one. The outfit table
// stays the real one. Status must be exactly 1, since a checker that cannot be started gives
// another status and must not pass as a found fault.
TEST_P(BrokenWorld, FailsNamingRoomAndProblem) {
  json world = worldtest::ReadJson(SourceDir() / kRooms);
  // ReadJson does not throw on bad text but returns a discarded value, so the test stops here
  // before breakIt indexes into it.
  ASSERT_FALSE(world.is_discarded());
  GetParam().breakIt(world);
  worldtest::ScratchDir dir;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the checker opens it.
  std::ofstream(dir.path() / "rooms.json") << world.dump(1);
  worldtest::RunResult r = Check(dir.path() / "rooms.json", SourceDir() / kKigae);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

const Broken kBroken[] = {
    {"MissingTarget", [](json& w) { RoomOf(w, 3)["right"] = 80; },
     "room 3: the right arrow leads to room 80, which does not exist"},
    {"UnreachableRoom", [](json& w) { RoomOf(w, 2)["left"] = 0; }, "room 3: unreachable"},
    {"ClueAfterLock", [](json& w) { RoomOf(w, 52)["lock"]["clues"][0]["room"] = 30; },
     "room 52: its clue (room 30, flower pots on the cabinet) cannot be seen before the lock is "
     "solved, from the start of the play on"},
    // The faults of the table before it was mended, one each.
    {"ClueLostBehindClosedCorner",
     [](json& w) {
       // The link is cut on both sides, the left arrow of room 35 and the right arrow of room 36,
       // to put the dice board out of reach while lock 67 is shut.
       RoomOf(w, 35)["left"] = 0;
       RoomOf(w, 36)["right"] = 0;
     },
     "room 67: its clue (room 36, dice board) cannot be seen before the lock is solved"},
    {"SillBehindTheCurtainThatStopsOpening",
     [](json& w) { RoomOf(w, 28)["hotspots"][3]["behind"] = 1; },
     "second play: only 10 of the 11 cards can be collected"},
    {"NoteUnderTheLid", [](json& w) { RoomOf(w, 66)["lock"]["clues"][0]["under"] = "lid"; },
     "room 66: its clue (room 21, note on the lid) cannot be seen before the lock is solved"},
    {"DeadEndWhenSolvedInTheWrongOrder",
     [](json& w) { RoomOf(w, 57)["lock"]["clues"][0]["room"] = 30; },
     "first play: dead end after solve room 52, empty drawer 0 of room 10"},
    // The crown becomes optional, and a second-play clue sits behind the crown shelf, which
    // closes for good once the crown is taken: only a first play that left it wins the second.
    {"FirstPlayEndSpoilsSecondPlay",
     [](json& w) {
       // The JSON library turns a braced list of pairs that start with strings into an object, so
       // this replaces the whole check with kind 0, no 1.
       RoomOf(w, 73)["lock"]["checks"][0] = {{"kind", 0}, {"no", 1}};
       RoomOf(w, 69)["lock"]["clues"][0]["room"] = 41;
     },
     "second play: the true ending cannot be reached after a first play of (solve room 52"},
    {"CurtainThatIsNotThere", [](json& w) { RoomOf(w, 28)["hotspots"][2]["behind"] = 2; },
     "room 28: hotspot window panes is behind curtain 2, which the room does not have"},
    {"SecondPlayClueBehindItsOwnDoor",
     [](json& w) { RoomOf(w, 69)["lock"]["clues"][0]["room"] = 14; }, "room 69: its clue (room 14"},
    {"DrawerItemContradicts",
     [](json& w) { RoomOf(w, 10)["drawers"][0]["F"]["item"] = "ITEM_ID_HAT"; },
     "room 10: drawer 0 (first play): item ITEM_ID_HAT, expected ITEM_ID_ZUBON1"},
    {"DrawerLockContradicts", [](json& w) { RoomOf(w, 51)["drawers"][2]["S"]["lock"] = 69; },
     "room 51: drawer 2 (second play): lock room 69, expected 70"},
    {"PictureAnswerOutOfRange", [](json& w) { RoomOf(w, 52)["lock"]["answer"][2] = 5; },
     "room 52: answer 5 of slot 2 is outside the dial's 4 pictures"},
    {"DigitAnswerOutOfRange", [](json& w) { RoomOf(w, 61)["lock"]["answer"][0] = 10; },
     "room 61: answer 10 of slot 0 is outside the dial's 10 digits"},
    {"LetterAnswerOutOfRange", [](json& w) { RoomOf(w, 62)["lock"]["answer"][1] = 8; },
     "room 62: answer 8 of slot 1 is outside the dial's 8 letters"},
    {"TapAnswerOutOfRange",
     [](json& w) {
       // With 4 buttons numbered 0 to 3, 4 is the first value out of range. The answer is the tap
       // order newest first, so answer 0 mirrors entry 3 of tapOrder; both change together to keep
       // that rule intact and leave only the range wrong.
       RoomOf(w, 53)["lock"]["answer"][0] = 4;
       RoomOf(w, 53)["lock"]["tapOrder"][3] = 4;
     },
     "room 53: answer 4 of tap 0 is outside the pad's 4 buttons"},
    {"TapAnswerNotNewestFirst",
     [](json& w) { RoomOf(w, 59)["lock"]["answer"] = RoomOf(w, 59)["lock"]["tapOrder"]; },
     "room 59: the answer must be the tap order, newest first"},
    {"WrongLetterList", [](json& w) { RoomOf(w, 62)["lock"]["symbols"][7] = "T"; },
     "room 62: the letter dials must cycle through A B C E G L P S"},
    {"CardPairOnThreeCards", [](json& w) { RoomOf(w, 68)["lock"]["pairs"][1] = 0; },
     "room 68: pair number 0 is on 3 cards, not 2"},
    {"NavigationTarget", [](json& w) { RoomOf(w, 8)["hotspots"][2]["to"] = 12; },
     "room 8: hotspot 2 leads to 12, expected 11"},
    {"NavigationCondition",
     [](json& w) { RoomOf(w, 34)["hotspots"][1]["closed"]["S"] = json::array({"BG067_CLEAR"}); },
     "room 34: hotspot 1 closes under the wrong condition"},
    {"OutfitCheckTooEarly",
     [](json& w) {
       RoomOf(w, 71)["lock"]["checks"][0] = {{"kind", 0}, {"no", 2}};
     },
     "room 71: the judge asks for kind 0 piece 2, which the player cannot have found yet"},
    {"OutfitCheckCardPiece",
     [](json& w) {
       RoomOf(w, 74)["lock"]["checks"][0] = {{"kind", 1}, {"no", 3}};
     },
     "room 74: check kind 1 piece 3 asks for a card piece"},
    {"OutfitBackArrow", [](json& w) { RoomOf(w, 72)["back"] = 17; },
     "room 72: the back arrow must lead to the door room 22"},
    {"UnknownFlag", [](json& w) { RoomOf(w, 13)["hotspots"][1]["closed"]["F"][0] = "BG099_CLEAR"; },
     "room 13: unknown flag BG099_CLEAR"},
    {"MarksInWrongOrder",
     [](json& w) {
       // Swapping two entries keeps the same set of marks, so only their order is wrong.
       json& marks = RoomOf(w, 43)["objects"][1]["F"];
       std::swap(marks[0], marks[1]);
     },
     "room 43: the lock marks m_q must follow F: BG060_CLEAR, BG061_CLEAR, BG062_CLEAR"},
    {"DuplicateRemark", [](json& w) { RoomOf(w, 4)["remarks"][0]["remark"] = 15; },
     "room 4: remark 15 is already used by room 3"},
    {"WarpIntoLaterArea", [](json& w) { w["warp"][0]["rooms"].push_back(43); },
     "room 43: is in area 3 but listed in warp group 0"},
    {"MissingRoom", [](json& w) { w["rooms"].erase(w["rooms"].begin() + 40); },
     "room 41: missing from the table"},
};

// Makes one test per row, named after its name field, for example
// Cases/BrokenWorld.FailsNamingRoomAndProblem/MissingRoom. Names must therefore be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenWorld, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorldCheck, BrokenOutfitTableFails) {
  worldtest::ScratchDir dir;
  json kigae = worldtest::ReadJson(SourceDir() / kKigae);
  // The straw hat loses its flag: the first play's pieces no longer match the items.
  for (json& row : kigae) {
    // The cells are strings, and a JSON string never equals a number, so both the id and the new
    // flag are written as text.
    if (row[0] == "7") row[3] = "-1";
  }
  std::ofstream(dir.path() / "kigae.json") << kigae.dump();
  worldtest::RunResult r = Check(SourceDir() / kRooms, dir.path() / "kigae.json");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.output.find("outfit table: ITEM_ID_HAT needs exactly one row with flag BG010_ITEM_DOWN"),
      std::string::npos)
      << r.output;
}

// The text breaks off inside the rooms array, so parsing fails; the checker must report that
// itself with status 1.
TEST(WorldCheck, UnreadableTableFails) {
  worldtest::ScratchDir dir;
  std::ofstream(dir.path() / "rooms.json") << "{ \"rooms\": [ ";
  worldtest::RunResult r = Check(dir.path() / "rooms.json", SourceDir() / kKigae);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("world table: not a JSON object"), std::string::npos) << r.output;
}

}  // namespace
