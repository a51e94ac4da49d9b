// The shop's reading of "GetData": counts, numbered maps, goals by title, reached goals, owned
// ids and favourites, and the replies that break those rules.
#include <gtest/gtest.h>

#include "src/dressup/shop_reply.h"
#include "src/state/global_data.h"
#include "tests/state/state_fixture.h"

namespace {

// Feeds small hand-written JSON replies to ParseGetData and checks the ShopData it builds, then
// checks how ReachLocalGoals marks goals from local progress. Goal names come from a function
// passed to the parser, here one that turns 2 into "goal2", so no string table is needed. The
// parsing tests set no game state, while the goal test uses GlobalStateTest because its result
// depends on a flag set through GlobalData.
ShopData Parse(const char* text) {
  return ParseGetData(nlohmann::json::parse(text), [](int id) { return "goal" + std::to_string(id); });
}

TEST(ShopReply, TitlesGoalsAndReachedGoalsAreTakenByIdAndKind) {
  // In the goal entries "id" is the title's id, while "titleID" is the number handed to the naming
  // function. So getCoinKind0 lands under title 1, which is titles[1] because titles keep the
  // reply's order, and is named "goal2"; getCoin0 matches it by title 1 and kind 2.
  ShopData shop = Parse(R"({"coin": 300,
    "getCoinTitleNum": 2, "getCoinTitle0": {"id": 2, "title": "B", "Android": "x.y", "iOS": 7},
                          "getCoinTitle1": {"id": 1, "title": "A", "Android": "", "iOS": 0},
    "getCoinKindNum": 3, "getCoinKind0": {"id": 1, "kind": 2, "titleID": 2, "coin": 500},
                         "getCoinKind1": {"id": 9, "kind": 1, "titleID": 5, "coin": 1},
                         "getCoinKind2": {"id": 2, "kind": 1, "titleID": 3, "coin": 200},
    "getCoinNum": 2, "getCoin0": {"id": 1, "kind": 2}, "getCoin1": {"id": 2, "kind": 7}})");
  ASSERT_EQ(shop.coin, 300);
  ASSERT_EQ(shop.titles.size(), 2u);
  EXPECT_EQ(shop.titles[0].Android, "x.y");
  EXPECT_EQ(shop.titles[0].iOS, 7);
  ASSERT_EQ(shop.titles[1].kind.size(), 1u) << "the goal of the unlisted title 9 is dropped";
  EXPECT_EQ(shop.titles[1].kind[0].title, "goal2");
  EXPECT_TRUE(shop.titles[1].kind[0].clear);
  EXPECT_TRUE(shop.cardGoal);
  EXPECT_FALSE(shop.flagGoal);
  EXPECT_FALSE(shop.titles[0].kind[0].clear) << "a reached goal the title does not have changes nothing";
}

TEST(ShopReply, BrokenCountsAndIdsAreReadSafely) {
  // owned is compared exactly, titles only as an upper bound. In the third case the count covers
  // all three keys, but 1000000 and -1 are dropped and only 5 stays.
  struct Case {
    const char* reply;
    std::vector<int> owned;
    size_t titles;
  } cases[] = {
      {R"({"KigaeNum": 0, "kigae0": 5})", {}, 0},
      {R"({"KigaeNum": -3, "kigae0": 5})", {}, 0},
      {R"({"KigaeNum": 3, "kigae0": 5, "kigae2": 1000000, "kigae1": -1})", {5}, 0},
      {R"({"KigaeNum": "2", "kigae0": 5})", {}, 0},
      {R"({"KigaeNum": 1000000000000000000, "kigae0": 8})", {8}, 0},
      {R"({"getCoinTitleNum": 99999999999})", {}, 2},
      {R"([1, 2, 3])", {}, 0},
  };
  for (const Case& c : cases) {
    ShopData shop = Parse(c.reply);
    EXPECT_EQ(shop.owned, c.owned) << c.reply;
    EXPECT_LE(shop.titles.size(), c.titles) << c.reply << ": a count stops at the entries a reply can hold";
    EXPECT_FALSE(shop.coin) << c.reply;
  }
}

class LocalGoals : public GlobalStateTest {};

TEST_F(LocalGoals, ThisGamesGoalsFollowTheProgressAndOnlyNewOnesCount) {
  std::vector<GetCoinTitle> titles(2);
  titles[0].id = 2;
  titles[0].kind = {{1, "", 0, false}};
  titles[1].id = kThisGameTitle;
  // The kind 0 entry starts out clear, yet the first call must still return false: only goals
  // newly reached by that call count.
  titles[1].kind = {{kFlagGoal, "", 0, false}, {kCardGoal, "", 0, false}, {0, "", 0, true}, {9, "", 0, false}};
  EXPECT_FALSE(ReachLocalGoals(titles)) << "nothing reached yet";
  GlobalData::SetFlag(FLAG_ID_CLEAR);
  EXPECT_TRUE(ReachLocalGoals(titles));
  EXPECT_TRUE(titles[1].kind[0].clear);
  EXPECT_FALSE(titles[1].kind[1].clear);
  EXPECT_FALSE(titles[1].kind[3].clear) << "an unknown kind never holds";
  EXPECT_FALSE(titles[0].kind[0].clear) << "another game's goal is not this device's";
  EXPECT_FALSE(ReachLocalGoals(titles)) << "already reached";
}

}  // namespace
