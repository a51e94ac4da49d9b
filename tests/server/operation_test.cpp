// Running the server: several processes over one database, rate limits, the command line.
#include <signal.h>
#include <sys/wait.h>

#include <thread>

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

// A Login as seen from `address` through the trusted proxy: the error number, the body and
// the Retry-After header (0 when absent).
struct LoginAnswer {
  int errorNo = -1;
  std::string body;
  int retryAfter = 0;
};
LoginAnswer loginFrom(int port, const std::string& address, const std::string& idPass) {
  httplib::Client c("127.0.0.1", port);
  httplib::Params form{{"version", "1"}, {"app", "17"}, {"IdPass", idPass}};
  auto r = c.Post("/Marble00/Shop/Login.php", {{"X-Forwarded-For", address}},
                  httplib::detail::params_to_query_str(form), "application/x-www-form-urlencoded");
  if (!r) return {};
  return {errorNo(nlohmann::json::parse(r->body, nullptr, false)), r->body,
          std::atoi(r->get_header_value("Retry-After").c_str())};
}

std::string wrongPassword(const Account& a) { return a.loginId.substr(0, 16) + std::string(32, 'A'); }

TEST_P(OperationTest, StrangersCannotLockTheOwnerOut) {
  Account owner = client_->newAccount();
  auto s = startServer({"--limit-login", "60", "--login-delay-after", "5", "--trusted-proxy", "127.0.0.1"});
  // 61 wrong logins from one address: refused or slowed, never let through.
  for (int i = 0; i < 61; ++i) {
    int e = loginFrom(s->port(), "203.0.113.9", wrongPassword(owner)).errorNo;
    EXPECT_TRUE(e == 400 || e == 500) << i << ": " << e;
  }
  // That address is refused now even with the right password, in the protocol's words...
  LoginAnswer stranger = loginFrom(s->port(), "203.0.113.9", owner.loginId);
  EXPECT_EQ(stranger.body, "{\"ERROR_NO\":500}");
  EXPECT_GT(stranger.retryAfter, 0);
  // ...but the owner, elsewhere, logs in, and a wrong password from there is just wrong.
  EXPECT_EQ(loginFrom(s->port(), "198.51.100.4", owner.loginId).errorNo, 0);
  EXPECT_EQ(loginFrom(s->port(), "198.51.100.5", wrongPassword(owner)).errorNo, 400);
}

TEST_P(OperationTest, WrongLoginsAreLimitedPerAddressAcrossAccounts) {
  Account a = client_->newAccount(), b = client_->newAccount(), c = client_->newAccount();
  auto s = startServer({"--limit-login", "3", "--trusted-proxy", "127.0.0.1"});
  for (const Account* x : {&a, &b, &c}) {
    EXPECT_EQ(loginFrom(s->port(), "203.0.113.1", wrongPassword(*x)).errorNo, 400);
  }
  EXPECT_EQ(loginFrom(s->port(), "203.0.113.1", a.loginId).errorNo, 500);
  EXPECT_EQ(loginFrom(s->port(), "203.0.113.2", a.loginId).errorNo, 0);
  // Right passwords are no guesses: they never use up an address's allowance.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(loginFrom(s->port(), "203.0.113.3", b.loginId).errorNo, 0);
}

TEST_P(OperationTest, AnAccountsWaitsGrowWithEachWrongLogin) {
  Account owner = client_->newAccount();
  auto s = startServer({"--login-delay-after", "3", "--trusted-proxy", "127.0.0.1"});
  auto guess = [&](int n) { return loginFrom(s->port(), "203.0.113." + std::to_string(n), wrongPassword(owner)); };
  // Each guess from an address new to the account is checked; eight of them set a wait of
  // 2^5 s for the addresses that guessed.
  for (int n = 0; n < 8; ++n) EXPECT_EQ(guess(n).errorNo, 400) << n;
  LoginAnswer first = guess(0);
  EXPECT_EQ(first.errorNo, 500);
  EXPECT_EQ(guess(8).errorNo, 400);
  LoginAnswer second = guess(0);
  EXPECT_EQ(second.errorNo, 500);
  EXPECT_GT(first.retryAfter, 16);
  EXPECT_GT(second.retryAfter, first.retryAfter);
  // During the wait the right password from the guessers is refused, from the owner's
  // address it is not.
  EXPECT_EQ(loginFrom(s->port(), "203.0.113.1", owner.loginId).errorNo, 500);
  EXPECT_EQ(loginFrom(s->port(), "198.51.100.4", owner.loginId).errorNo, 0);
}

TEST_P(OperationTest, SigtermLetsTheRequestInFlightFinishThenExits) {
  auto s = startServer();
  Account a = ShopClient(s->port()).newAccount();
  std::string body = "version=1&app=17&IdPass=" + a.onePass + "&Mail=stop%40example.org";
  RawConnection c(s->port());
  ASSERT_TRUE(c.send("POST /Marble00/Shop/SetMail.php HTTP/1.1\r\nHost: x\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 20)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(kill(s->pid(), SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(c.send(body.substr(20)));
  std::string reply = c.receive(5);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_EQ(db_->column("SELECT mail FROM accounts WHERE id = " + std::to_string(a.userId)),
            std::vector<std::string>{"stop@example.org"});
  int status = s->awaitExit(5);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_NE(s->log().find("stopping on signal 15"), std::string::npos) << s->log();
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
