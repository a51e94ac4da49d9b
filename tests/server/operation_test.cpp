// Running the server: several processes over one database, rate limits, the command line.
#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class OperationTest : public ServerTest {};
SERVER_TEST_SUITE(OperationTest);

TEST_P(OperationTest, ProcessesShareNothingButTheDatabase) {
  auto second = startServer();
  ShopClient other(second->port());
  Account a = client_->newAccount();
  // A pass from one process is good at the other, and a save made through one reads back
  // through the other.
  EXPECT_EQ(errorNo(other.call("GetAcountData", {{"IdPass", a.onePass}})), 0);
  ASSERT_EQ(admin({"grant-coins", std::to_string(a.userId), "200"}).status, 0);
  EXPECT_EQ(other.call("BuyOkigae", {{"IdPass", a.onePass}, {"Id", "301"}})["useCoin"], 200);
  EXPECT_EQ(client_->call("BuyOkigae", {{"IdPass", a.onePass}, {"Id", "301"}})["useCoin"], 0);
  other.login(a);
  EXPECT_EQ(errorNo(client_->call("GetData", {{"IdPass", a.onePass}})), 0);
}

TEST_P(OperationTest, RateLimitsCountAcrossProcesses) {
  auto a = startServer({"--limit-create", "3"});
  auto b = startServer({"--limit-create", "3"});
  ShopClient ca(a->port()), cb(b->port());
  EXPECT_EQ(errorNo(ca.call("CreateUser")), 0);
  EXPECT_EQ(errorNo(cb.call("CreateUser")), 0);
  EXPECT_EQ(errorNo(ca.call("CreateUser")), 0);
  EXPECT_EQ(errorNo(cb.call("CreateUser")), 500);
  EXPECT_EQ(errorNo(ca.call("CreateUser")), 500);
  EXPECT_EQ(db_->column("SELECT count(*) FROM accounts"), std::vector<std::string>{"3"});
}

TEST_P(OperationTest, ForwardedAddressCountsOnlyFromTheTrustedProxy) {
  auto create = [](int port, const char* forwardedFor) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post("/Marble00/Shop/CreateUser.php", {{"X-Forwarded-For", forwardedFor}},
                    "version=1&app=17", "application/x-www-form-urlencoded");
    return r ? errorNo(nlohmann::json::parse(r->body)) : -1;
  };
  auto behindProxy = startServer({"--limit-create", "2", "--trusted-proxy", "127.0.0.1"});
  EXPECT_EQ(create(behindProxy->port(), "10.0.0.1"), 0);
  EXPECT_EQ(create(behindProxy->port(), "192.0.2.7, 10.0.0.1"), 0);
  EXPECT_EQ(create(behindProxy->port(), "10.0.0.1"), 500);
  EXPECT_EQ(create(behindProxy->port(), "10.0.0.2"), 0);
  // Without a trusted proxy the header is the client's own claim and changes nothing.
  auto direct = startServer({"--limit-create", "2"});
  EXPECT_EQ(create(direct->port(), "10.0.0.3"), 0);
  EXPECT_EQ(create(direct->port(), "10.0.0.4"), 0);
  EXPECT_EQ(create(direct->port(), "10.0.0.5"), 500);
}

TEST_P(OperationTest, LoginGuessesAreLimitedPerAccount) {
  Account victim = client_->newAccount();
  auto limited = startServer({"--limit-login", "5"});
  ShopClient c(limited->port());
  std::string guess = victim.loginId.substr(0, 16) + std::string(32, 'A');
  for (int i = 0; i < 5; ++i) EXPECT_EQ(errorNo(c.call("Login", {{"IdPass", guess}})), 400);
  // Past the limit even the right password waits for the next window.
  EXPECT_EQ(errorNo(c.call("Login", {{"IdPass", victim.loginId}})), 500);
}

TEST_P(OperationTest, CommandLine) {
  std::string bin = serverBinary();
  EXPECT_EQ(runProcess({bin, "--help"}).status, 0);
  auto serveHelp = runProcess({bin, "serve", "--help"});
  EXPECT_EQ(serveHelp.status, 0);
  for (const char* flag : {"--listen", "--db", "--content", "--tls-cert", "--pass-ttl", "--threads",
                           "--trusted-proxy", "--limit-login"}) {
    EXPECT_NE(serveHelp.out.find(flag), std::string::npos) << flag;
  }
  auto adminHelp = runProcess({bin, "admin", "--help"});
  for (const char* cmd : {"seed", "add-outfit", "add-code", "grant-coins", "user"}) {
    EXPECT_NE(adminHelp.out.find(cmd), std::string::npos) << cmd;
  }
  EXPECT_NE(runProcess({bin, "serve", "--db", db_->url(), "--bogus", "1"}).status, 0);
  EXPECT_NE(runProcess({bin, "admin", "--db", db_->url(), "add-code", "X"}).status, 0);
  EXPECT_NE(runProcess({bin, "admin", "--db", "mysql://x", "user", "1"}).status, 0);
}

}  // namespace
}  // namespace servertest
