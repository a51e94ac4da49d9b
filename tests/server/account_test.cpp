// Accounts: creation, login, the one-time pass and its expiry, and what is (not) stored or
// logged of the secrets.
#include <thread>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class AccountTest : public ServerTest {};
SERVER_TEST_SUITE(AccountTest);

// The cast matters because std::isalnum is undefined for negative char values. An empty string
// passes, so callers check the length separately.
bool allAlnum(const std::string& s) {
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TEST_P(AccountTest, CreateUserGivesSixteenDigitIdAndRandomPassword) {
  auto a = client_->call("CreateUser");
  auto b = client_->call("CreateUser");
  ASSERT_EQ(errorNo(a), 0);
  int64_t id = a["UserId"].get<int64_t>();
  EXPECT_GT(id, 0);
  // The largest number that still fits in sixteen digits.
  EXPECT_LE(id, 9'999'999'999'999'999);
  std::string pass = a["Pass"].get<std::string>();
  EXPECT_EQ(pass.size(), 32u);
  EXPECT_TRUE(allAlnum(pass));
  EXPECT_NE(a["UserId"], b["UserId"]);
  EXPECT_NE(a["Pass"], b["Pass"]);
}

TEST_P(AccountTest, LoginHandsOutOnePassThatTheOtherCallsNeed) {
  Account a = client_->newAccount();
  // Both the login id and the one-time pass are sixteen digits of account id followed by 32
  // characters of secret, 48 in all. The tests below cut them at position 16.
  ASSERT_EQ(a.onePass.size(), 48u);
  EXPECT_EQ(errorNo(client_->call("GetAcountData", {{"IdPass", a.onePass}})), 0);
  // The login id itself is no one-time pass, and a pass is no password.
  EXPECT_EQ(errorNo(client_->call("GetAcountData", {{"IdPass", a.loginId}})), 400);
  EXPECT_EQ(errorNo(client_->call("Login", {{"IdPass", a.onePass}})), 400);
}

TEST_P(AccountTest, LoggingInAgainReplacesThePreviousPass) {
  Account a = client_->newAccount();
  // login() overwrites a.onePass, so the old value has to be copied before the call.
  std::string first = a.onePass;
  client_->login(a);
  EXPECT_NE(a.onePass, first);
  EXPECT_EQ(errorNo(client_->call("GetAcountData", {{"IdPass", first}})), 400);
  EXPECT_EQ(errorNo(client_->call("GetAcountData", {{"IdPass", a.onePass}})), 0);
}

TEST_P(AccountTest, RefusedIdsAndPasses) {
  Account a = client_->newAccount();
  Account other = client_->newAccount();
  // These three keep the full 48 characters, so they are refused for their content and not for
  // their length: another account's password, a letter among the digits, and an id number with no
  // matching account. The 47- and 49-character variants below cover the length itself.
  std::string wrongPassword = a.loginId.substr(0, 16) + other.loginId.substr(16);
  std::string lettersInDigits = "00000000000000a1" + a.loginId.substr(16);
  std::string unknownId = "0000000000000001" + a.loginId.substr(16);
  const std::string cases[] = {
      wrongPassword, lettersInDigits, unknownId, a.loginId.substr(0, 47), a.loginId + "x", "",
      a.loginId.substr(0, 16) + "' OR '1'='1' --                 ",
  };
  for (const std::string& id : cases) {
    EXPECT_EQ(errorNo(client_->call("Login", {{"IdPass", id}})), 400) << id;
  }
  // Someone else's id with one's own pass opens nothing.
  std::string crossed = other.loginId.substr(0, 16) + a.onePass.substr(16);
  EXPECT_EQ(errorNo(client_->call("GetAcountData", {{"IdPass", crossed}})), 400);
  EXPECT_EQ(errorNo(client_->call("GetAcountData", {})), 400);
  // The real account still works after all that.
  EXPECT_EQ(errorNo(client_->call("GetAcountData", {{"IdPass", a.onePass}})), 0);
}

TEST_P(AccountTest, OnePassExpires) {
  // A separate server with a one-second lifetime keeps the wait short. The sleep of 2.1 s is well
  // past expiry, and logging in again must then yield a working pass.
  auto shortLived = startServer({"--pass-ttl", "1"});
  ShopClient c(shortLived->port());
  Account a = c.newAccount();
  EXPECT_EQ(errorNo(c.call("GetAcountData", {{"IdPass", a.onePass}})), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(errorNo(c.call("GetAcountData", {{"IdPass", a.onePass}})), 400);
  c.login(a);
  EXPECT_EQ(errorNo(c.call("GetAcountData", {{"IdPass", a.onePass}})), 0);
}

TEST_P(AccountTest, SecretsAreNeitherStoredNorLogged) {
  Account a = client_->newAccount();
  // Only the secret halves are searched for, since the id part is not a secret by itself.
  std::string password = a.loginId.substr(16), pass = a.onePass.substr(16);
  std::string digits = a.loginId.substr(0, 16);
  std::string stored = db_->dumpTable("accounts");
  EXPECT_EQ(stored.find(password), std::string::npos);
  EXPECT_EQ(stored.find(pass), std::string::npos);
  // The log line is written just after the reply goes out.
  std::string log;
  // Polls for up to about two seconds, repeating the call each time, until a line for it shows up.
  // Reading the log once could miss it and make the checks below pass on an incomplete log.
  for (int i = 0; i < 100 && log.find("GetAcountData.php") == std::string::npos; ++i) {
    client_->call("GetAcountData", {{"IdPass", a.onePass}});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = server_->log();
  }
  // Proves that the login was logged at all; otherwise finding no password would mean nothing.
  EXPECT_NE(log.find("Login.php"), std::string::npos);
  EXPECT_EQ(log.find(password), std::string::npos);
  EXPECT_EQ(log.find(pass), std::string::npos);
  // Searches for the last twelve of the sixteen digits, so a log line that shows only the first
  // four is still accepted.
  EXPECT_EQ(log.find(digits.substr(4)), std::string::npos);
  auto report = admin({"user", std::to_string(a.userId)});
  ASSERT_EQ(report.status, 0);
  EXPECT_EQ(report.out.find(password), std::string::npos);
  EXPECT_EQ(report.out.find(pass), std::string::npos);
}

TEST_P(AccountTest, MailAddressesAreCheckedLikeTheGameDoes) {
  Account a = client_->newAccount();
  // The second value is the expected error number: 0 accepts the address, 300 refuses it. All
  // accepted addresses come first, so the refused ones run against an account that already has
  // one.
  const std::pair<const char*, int> cases[] = {
      {"player@example.com", 0},   {"Player.Name+tag@Mail.Example.ORG", 0},
      {"a@b.info", 0},             {"no-at-sign.example.com", 300},
      {"x@nodot", 300},            {"x@example.toolong", 300},
      {"x y@example.com", 300},    {"", 300},
      {"x@example.com'; DROP TABLE accounts; --", 300},
  };
  for (auto [mail, expected] : cases) {
    EXPECT_EQ(errorNo(client_->call("SetMail", {{"IdPass", a.onePass}, {"Mail", mail}})), expected)
        << mail;
  }
  auto stored = db_->column("SELECT mail FROM accounts WHERE id = " + std::to_string(a.userId));
  ASSERT_EQ(stored.size(), 1u);
  // The last accepted address must survive the six refusals after it, including the empty one.
  EXPECT_EQ(stored[0], "a@b.info");
}

TEST_P(AccountTest, VersionAnswersTheConfiguredGameVersion) {
  EXPECT_EQ(client_->call("Version")["GameVersion"], 1);
  // The second server listens on its own port, so it needs its own client; the fixture's client
  // keeps talking to the server that answers 1.
  auto newer = startServer({"--game-version", "2"});
  ShopClient c(newer->port());
  EXPECT_EQ(c.call("Version")["GameVersion"], 2);
}

}  // namespace
}  // namespace servertest
