// Coins, buying, favourites, coin codes and the progress code, as the shop scene sees them.
#include "tests/server/server_harness.h"

namespace servertest {
namespace {

// Shop requests go through client_ and carry the account's onePass as "IdPass", while grants and
// catalogue changes go through the admin command. Both must work on one database, or a grant would
// not show up in the next reply.
class ShopTest : public ServerTest {
 protected:
  // Called after newAccount(), so the balance changes under a server that is already running. A
  // failed ASSERT_EQ leaves only this helper, and the calling test goes on with the ungranted
  // balance.
  void grant(const Account& a, int coins) {
    auto r = admin({"grant-coins", std::to_string(a.userId), std::to_string(coins)});
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // The id stays text so that a test can send malformed ones exactly as written.
  nlohmann::json buy(const Account& a, const std::string& id) {
    return client_->call("BuyOkigae", {{"IdPass", a.onePass}, {"Id", id}});
  }
  nlohmann::json code(const Account& a, const std::string& c) {
    return client_->call("Code", {{"IdPass", a.onePass}, {"Code", c}});
  }
  nlohmann::json data(const Account& a) { return client_->call("GetData", {{"IdPass", a.onePass}}); }
  // Sum of the ledger's changes for the account, which must always equal its balance.
  int64_t ledgerSum(const Account& a) {
    // Reads the table directly instead of asking the server, so a reply that misstates the balance
    // cannot hide a wrong ledger. An account without rows sums to 0.
    int64_t sum = 0;
    for (auto& v : db_->column("SELECT delta FROM coin_ledger WHERE account_id = " +
                               std::to_string(a.userId))) {
      sum += std::stoll(v);
    }
    return sum;
  }
};
// Each TEST_P below runs once per engine, so its expectations must hold on both SQLite and
// Postgres.
SERVER_TEST_SUITE(ShopTest);

TEST_P(ShopTest, NewPlayerSeesTheSeededCampaign) {
  Account a = client_->newAccount();
  auto d = data(a);
  // Stops here on an error reply, because get<int>() below throws when the field is absent.
  ASSERT_EQ(errorNo(d), 0) << d.dump();
  EXPECT_EQ(d["coin"], 0);
  ASSERT_GE(d["getCoinTitleNum"].get<int>(), 2);
  EXPECT_EQ(d["getCoinTitle0"]["id"], 1);
  EXPECT_EQ(d["getCoinTitle0"]["title"], "Wardrobe");
  // Title 1 has the first ending as goal 1 and the true ending as goal 2.
  int goals = d["getCoinKindNum"].get<int>(), ofTitle1 = 0;
  // Lists arrive flattened: a count in "getCoinKindNum", then the entries as "getCoinKind0",
  // "getCoinKind1" and so on.
  for (int n = 0; n < goals; ++n) {
    auto g = d["getCoinKind" + std::to_string(n)];
    if (g["id"] == 1) {
      ++ofTitle1;
      EXPECT_TRUE(g["kind"] == 1 || g["kind"] == 2) << g.dump();
      EXPECT_GT(g["coin"].get<int>(), 0);
    }
  }
  EXPECT_EQ(ofTitle1, 2);
  // "getCoinNum" counts the goals this account has reached, not those on offer; the progress code
  // test sees it rise to 2.
  EXPECT_EQ(d["getCoinNum"], 0);
  EXPECT_EQ(d["KigaeNum"], 0);
  EXPECT_EQ(d["OkiniiriNum"], 0);
}

TEST_P(ShopTest, BuyingChargesOnceAndNeverBelowZero) {
  Account a = client_->newAccount();
  grant(a, 450);
  auto first = buy(a, "301");  // 200 coins
  EXPECT_EQ(first["coin"], 250);
  EXPECT_EQ(first["useCoin"], 200);
  auto again = buy(a, "301");
  EXPECT_EQ(again["coin"], 250) << "an owned outfit costs nothing";
  EXPECT_EQ(again["useCoin"], 0);
  // The price of 300 exceeds the 250 left. That is no error: the reply carries the unchanged
  // balance and omits "useCoin", whereas an outfit already owned gives "useCoin" 0.
  auto tooDear = buy(a, "304");  // 300 coins
  EXPECT_EQ(errorNo(tooDear), 0);
  EXPECT_EQ(tooDear["coin"], 250);
  EXPECT_FALSE(tooDear.contains("useCoin"));
  // An id must be a number as a whole. A parser that stops at the first odd character would take
  // "301 " for 301 and "1e3" for 1.
  const std::string badIds[] = {"999999", "0", "-301", "abc", "301 ", "1e3", ""};
  for (const std::string& id : badIds) EXPECT_EQ(errorNo(buy(a, id)), 300) << id;
  auto d = data(a);
  EXPECT_EQ(d["coin"], 250);
  EXPECT_EQ(d["KigaeNum"], 1);
  EXPECT_EQ(d["kigae0"], 301);
  // 450 - 200 = 250. A second charge for 301 would leave 50 here, even if the reply had shown the
  // right balance.
  EXPECT_EQ(ledgerSum(a), 250);
}

TEST_P(ShopTest, FavouritesAreKeptPerAccount) {
  Account a = client_->newAccount(), b = client_->newAccount();
  // Flag "1" adds the outfit and "0" removes it; the result is the error number, 0 on success.
  auto set = [&](const Account& who, const char* id, const char* flag) {
    return errorNo(client_->call("SetOkiniiri", {{"IdPass", who.onePass}, {"ID", id}, {"Flag", flag}}));
  };
  EXPECT_EQ(set(a, "302", "1"), 0);
  EXPECT_EQ(set(a, "305", "1"), 0);
  // Adding a favourite twice succeeds but must not list it twice, as the count of 1 below checks.
  EXPECT_EQ(set(a, "305", "1"), 0);
  EXPECT_EQ(set(a, "302", "0"), 0);
  // An unknown outfit, a flag other than 0 or 1 and an id that is no number all give error 300 and
  // leave the list as it was.
  EXPECT_EQ(set(a, "999", "1"), 300);
  EXPECT_EQ(set(a, "302", "2"), 300);
  EXPECT_EQ(set(a, "x", "1"), 300);
  auto d = data(a);
  EXPECT_EQ(d["OkiniiriNum"], 1);
  EXPECT_EQ(d["Okiniiri0"], 305);
  EXPECT_EQ(data(b)["OkiniiriNum"], 0);
}

TEST_P(ShopTest, CoinCodesGiveTheirCoinsOncePerAccount) {
  Account a = client_->newAccount(), b = client_->newAccount();
  // The arguments are the code, its coins and how many uses it has in total, so a's use below
  // leaves none for b.
  ASSERT_EQ(admin({"add-code", "ONCE", "120", "1"}).status, 0);
  auto first = code(a, "welcome");  // codes are typed in any case
  EXPECT_EQ(first["okNum"], 1);
  EXPECT_EQ(first["getCoin"], 300);
  EXPECT_EQ(first["coin"], 300);
  // The other spelling counts as the same code: it is still recognised (okNum 1) but pays nothing
  // more.
  auto repeat = code(a, "WELCOME");
  EXPECT_EQ(repeat["okNum"], 1);
  EXPECT_EQ(repeat["getCoin"], 0);
  EXPECT_EQ(repeat["coin"], 300);
  // A well-formed code that does not exist is a normal reply with okNum 0; only malformed ones,
  // further down, give error 300.
  auto unknown = code(a, "NOSUCHCODE");
  EXPECT_EQ(errorNo(unknown), 0);
  EXPECT_EQ(unknown["okNum"], 0);
  EXPECT_EQ(code(a, "ONCE")["getCoin"], 120);
  EXPECT_EQ(errorNo(code(b, "ONCE")), 600) << "use count spent";
  EXPECT_EQ(data(b)["coin"], 0);
  const std::string bad[] = {"", "has space", "semi;colon", std::string(33, 'A'), "'; --"};
  for (const std::string& c : bad) EXPECT_EQ(errorNo(code(a, c)), 300) << c;
  // 300 from WELCOME plus 120 from ONCE; the repeat, the unknown code and the refused ones add no
  // rows that change the sum.
  EXPECT_EQ(ledgerSum(a), 420);
}

TEST_P(ShopTest, ProgressCodeMarksTitleOneGoalsAndPaysEachOnce) {
  Account a = client_->newAccount();
  // A valid progress code may report no goal at all, which is a success with codeNum 0.
  auto none = code(a, "WRDBQ7ML5X0917ZP");
  EXPECT_EQ(errorNo(none), 0);
  EXPECT_EQ(none["codeNum"], 0);
  EXPECT_EQ(none["coin"], 0);

  auto first = code(a, "WRDBH2TL5X0917ZP");
  EXPECT_EQ(first["codeNum"], 1);
  EXPECT_EQ(first["code0"], nlohmann::json({{"id", 1}, {"kind", 1}}));
  EXPECT_EQ(first["getCoin"], 300);
  EXPECT_EQ(first["coin"], 300);

  // codeNum counts every goal the code reports, including the one already paid, while getCoin
  // covers the new one alone: 300 + 500 = 800.
  auto both = code(a, "WRDBH2TR8K0917ZP");
  EXPECT_EQ(both["codeNum"], 2);
  EXPECT_EQ(both["getCoin"], 500) << "only the newly reached goal pays";
  EXPECT_EQ(both["coin"], 800);
  EXPECT_EQ(code(a, "WRDBH2TR8K0917ZP")["getCoin"], 0);
  EXPECT_EQ(code(a, "WRDBQ7MR8K0917ZP")["coin"], 800);

  auto d = data(a);
  EXPECT_EQ(d["getCoinNum"], 2);
  EXPECT_EQ(d["coin"], 800);
  // These give error 300, unlike an unknown coin code, which is answered with okNum 0.
  for (const char* wrong : {"WRDBH2TL5X0917ZQ", "WRDBXXXL5X0917ZP", "WRDBH2TR8K1917ZP"}) {
    EXPECT_EQ(errorNo(code(a, wrong)), 300) << wrong;
  }
  EXPECT_EQ(ledgerSum(a), 800);
}

TEST_P(ShopTest, AdminCommandsManageTheShop) {
  Account a = client_->newAccount();
  // Counted before adding, so the test does not depend on how many outfits the seed holds.
  size_t seeded = nlohmann::json::parse(admin({"outfits"}).out).size();
  EXPECT_EQ(admin({"add-outfit", "900", "2", "3", "50"}).status, 0);
  auto catalogue = nlohmann::json::parse(admin({"outfits"}).out);
  EXPECT_EQ(catalogue.size(), seeded + 1) << "the seeded outfits and the new one";
  nlohmann::json added = {{"id", 900}, {"kind", 2}, {"no", 3}, {"coin", 50}};
  // Compares whole objects, so all four fields must match and the entry may hold no others.
  EXPECT_NE(std::find(catalogue.begin(), catalogue.end(), added), catalogue.end());
  EXPECT_NE(admin({"add-outfit", "901", "6", "3", "50"}).status, 0) << "kind is 1 to 5";
  EXPECT_NE(admin({"add-outfit", "901", "2", "x", "50"}).status, 0);
  EXPECT_NE(admin({"grant-coins", "1", "10"}).status, 0) << "no such user";
  grant(a, 60);
  EXPECT_EQ(buy(a, "900")["useCoin"], 50);
  // 60 - 50 leaves 10, so taking 11 would end at -1. The report below must still show 10, which
  // proves the refused grant changed nothing.
  EXPECT_NE(admin({"grant-coins", std::to_string(a.userId), "-11"}).status, 0)
      << "a balance never goes below zero";
  auto report = admin({"user", std::to_string(a.userId)});
  ASSERT_EQ(report.status, 0);
  auto j = nlohmann::json::parse(report.out);
  EXPECT_EQ(j["coins"], 10);
  EXPECT_EQ(j["outfits"], nlohmann::json::array({900}));
  EXPECT_FALSE(j.contains("password"));
  EXPECT_EQ(admin({"--help"}).status, 0);
}

TEST_P(ShopTest, AdminCommandsManageTheCampaignAndBanners) {
  std::string picture = sourceDir() + "/content/server/pictures/title2.png";
  ASSERT_EQ(admin({"add-title", "9", "Night Ferry", "com.example.ferry", "12345", picture}).status, 0);
  // The goal belongs to title 9 and has kind 1; 7 comes back as "titleID", a number separate from
  // the title's "id", and 40 is the coins it pays.
  ASSERT_EQ(admin({"add-goal", "9", "1", "7", "40", "harbour reached"}).status, 0);
  EXPECT_NE(admin({"add-goal", "9", "1", "7", "-4"}).status, 0);
  ASSERT_EQ(admin({"add-banner", "ferry", "Marble30", "Klingon", "ferry.png", picture,
                   "https://games.example.com/ferry/android", "https://games.example.com/ferry/"})
                .status,
            0);
  Account a = client_->newAccount();
  auto d = data(a);
  // The seeded titles and goals are in the same lists, so the new ones are searched for rather
  // than expected at a fixed position.
  bool title = false, goal = false;
  for (int n = 0; n < d["getCoinTitleNum"].get<int>(); ++n) {
    auto t = d["getCoinTitle" + std::to_string(n)];
    title = title || (t["id"] == 9 && t["title"] == "Night Ferry" && t["iOS"] == 12345);
  }
  for (int n = 0; n < d["getCoinKindNum"].get<int>(); ++n) {
    auto g = d["getCoinKind" + std::to_string(n)];
    goal = goal || (g["id"] == 9 && g["kind"] == 1 && g["titleID"] == 7 && g["coin"] == 40);
  }
  EXPECT_TRUE(title) << d.dump();
  EXPECT_TRUE(goal) << d.dump();
  // The title's picture is served under its id, here 9, and with a .jpg name although a PNG was
  // given.
  auto pic = client_->get("/Marble00/Shop/Banner/banner9.jpg");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->status, 200);
  // The language's own banner wins over the ones for every language.
  auto b = nlohmann::json::parse(client_->get("/adv/kestrel/?TYPE=myBanner&ID=Marble17&LANG=Klingon")->body);
  // The reply names just the file, which is then fetched from the same /adv/kestrel/ path.
  EXPECT_EQ(b["banner"], "ferry.png");
  EXPECT_EQ(client_->get("/adv/kestrel/ferry.png")->status, 200);
}

}  // namespace
}  // namespace servertest
