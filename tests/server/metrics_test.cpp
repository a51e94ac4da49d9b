// /metrics over real HTTP: who may read it, and that what it says follows what the server did.
#include <regex>
#include <sstream>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class MetricsTest : public ServerTest {};
SERVER_TEST_SUITE(MetricsTest);

// An empty authorization sends no header at all, which is a different case from sending a wrong
// one.
httplib::Result scrape(int port, const std::string& authorization = "") {
  httplib::Client c("127.0.0.1", port);
  httplib::Headers h;
  if (!authorization.empty()) h.emplace("Authorization", authorization);
  return c.Get("/metrics", h);
}

// The value of one sample, or -1 when the page has no such line.
double sample(const std::string& page, const std::string& series) {
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    // The series must be given with its full label set, as on the page. The added space stops a
    // name from matching a longer one that begins with it, and the number after it is the value.
    if (line.rfind(series + " ", 0) == 0) return std::stod(line.substr(series.size() + 1));
  }
  return -1;
}

TEST_P(MetricsTest, OnlyListedPeersOrTheTokenMayRead) {
  struct Case {
    std::vector<std::string> flags;
    std::string authorization;
    int status;
  };
  // The test itself connects from 127.0.0.1. The list and the token are alternatives: in the last
  // case the address isn't listed, yet the token is enough.
  const Case cases[] = {
      {{}, "", 404},  // off unless configured: no built-in secret
      {{"--metrics-allow", "10.1.2.3, 127.0.0.1"}, "", 200},
      {{"--metrics-allow", "10.1.2.3"}, "", 403},
      {{"--metrics-token", "s3cret-token"}, "", 403},
      {{"--metrics-token", "s3cret-token"}, "Bearer wrong-token", 403},
      {{"--metrics-token", "s3cret-token"}, "Bearer s3cret-token", 200},
      {{"--metrics-allow", "10.1.2.3", "--metrics-token", "s3cret-token"}, "Bearer s3cret-token", 200},
  };
  for (const Case& c : cases) {
    // Access is set by start-up flags, so each case needs its own server.
    auto s = startServer(c.flags);
    auto r = scrape(s->port(), c.authorization);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << testing::PrintToString(c.flags) << " " << c.authorization;
    // Checked after the scrape, so that a request carrying the token has had its chance to be
    // logged.
    EXPECT_EQ(s->log().find("s3cret-token"), std::string::npos) << "the token reached the log";
  }
}

TEST_P(MetricsTest, CountsFollowWhatTheServerDid) {
  auto s = startServer({"--metrics-allow", "127.0.0.1", "--limit-create", "2"});
  ShopClient client(s->port());
  Account a = client.newAccount();
  // The outfit, the code and the coins must be in place before the calls below. The outfit costs
  // 40, which the grant of 100 covers.
  ASSERT_EQ(admin({"add-outfit", "7001", "3", "901", "40"}).status, 0);
  ASSERT_EQ(admin({"add-code", "METRICS9", "9", "10"}).status, 0);
  ASSERT_EQ(admin({"grant-coins", std::to_string(a.userId), "100"}).status, 0);
  EXPECT_EQ(client.call("BuyOkigae", {{"IdPass", a.onePass}, {"Id", "7001"}})["useCoin"], 40);
  EXPECT_EQ(client.call("Code", {{"IdPass", a.onePass}, {"Code", "METRICS9"}})["getCoin"], 9);
  client.call("CreateUser");
  EXPECT_EQ(errorNo(client.call("CreateUser")), 500);  // the third from this address: over the limit

  auto r = scrape(s->port());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
  const std::string& page = r->body;
  EXPECT_EQ(sample(page, "wardrobe_coins_spent_total"), 40);
  // Only the code's 9 coins count under this reason; the 100 granted by the admin command must not
  // appear here.
  EXPECT_EQ(sample(page, "wardrobe_coins_granted_total{reason=\"code\"}"), 9);
  EXPECT_EQ(sample(page, "wardrobe_rate_limit_refusals_total{limit=\"create\"}"), 1);
  EXPECT_EQ(sample(page, "wardrobe_db_sessions{state=\"max\"}"), 12);
  // The number of open sessions depends on the load, so only a lower bound is fixed.
  EXPECT_GE(sample(page, "wardrobe_db_sessions{state=\"open\"}"), 1);
  // The closing brace is left off so that the same labels can end as they are for the count, or
  // take a further le label for the bucket.
  const std::string buy = "{endpoint=\"BuyOkigae\",status=\"200\",error_no=\"0\"";
  EXPECT_EQ(sample(page, "wardrobe_http_request_duration_seconds_count" + buy + "}"), 1);
  // Histogram buckets are cumulative, so the +Inf bucket holds every observation and must equal
  // the count, here 1.
  EXPECT_EQ(sample(page, "wardrobe_http_request_duration_seconds_bucket" + buy + ",le=\"+Inf\"}"), 1);
  // Refusals travel with HTTP status 200, so the error number is what separates this one from the
  // two creations that succeeded.
  EXPECT_EQ(sample(page, "wardrobe_http_request_duration_seconds_count{endpoint=\"CreateUser\",status=\"200\",error_no=\"500\"}"), 1);
  // Every line is a comment or a sample the text format allows.
  std::regex line(R"((# (HELP|TYPE) .*)|([a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? [0-9.e+-]+))");
  std::istringstream in(page);
  // regex_match must cover the whole line, so trailing text or an empty line fails as well.
  for (std::string l; std::getline(in, l);) EXPECT_TRUE(std::regex_match(l, line)) << l;
}

}  // namespace
}  // namespace servertest
