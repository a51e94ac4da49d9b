// Outside input of every kind: each gets a clear error number and changes nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class BadInputTest : public ServerTest {};
SERVER_TEST_SUITE(BadInputTest);

// Folds three kinds of outcome into one number so that tables can compare them: -1 for no reply,
// 1000 plus the status for anything but HTTP 200 (a 404 becomes 1404), otherwise the error number
// in the body. Parsing is told not to throw, so a malformed body reaches errorNo as a discarded
// value.
int replyError(const httplib::Result& r) {
  if (!r) return -1;
  if (r->status != 200) return 1000 + r->status;
  return errorNo(nlohmann::json::parse(r->body, nullptr, false));
}

TEST_P(BadInputTest, RequestConventionsAreChecked) {
  Account a = client_->newAccount();
  std::string id = "IdPass=" + a.onePass;
  // Each body departs from the valid one in the last row, which must give 0 and so shows that the
  // departure alone causes the refusal. Broken conventions give 300, a different version 200, and
  // a missing or empty IdPass 400.
  const std::pair<std::string, int> cases[] = {
      {id, 300},                                   // no version, no app
      {id + "&version=1", 300},                    // no app
      {id + "&app=17", 300},                       // no version
      {id + "&version=2&app=17", 200},             // another version
      {id + "&version=1&app=18", 300},             // another game
      {id + "&version=one&app=17", 300},
      {id + "&version=1&app=17&version=1", 300},   // repeated field
      {id + "&version=1&app=17&x=%FF%FE", 300},    // not UTF-8
      {id + "&version=1&app=17&x=%00", 300},       // NUL
      {id + "&version=1&app=17&x=%G1", 300},       // bad escape
      {id + "&version=1&app=17&x=%4", 300},
      {"version=1&app=17", 400},                   // no IdPass
      {"version=1&app=17&IdPass=", 400},
      {id + "&version=1&app=17", 0},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(replyError(client_->raw("GetAcountData", body)), expected) << body;
  }
  // The body is the valid one again; only the content type differs.
  EXPECT_EQ(replyError(client_->raw("GetAcountData", id + "&version=1&app=17", "text/plain")), 300);
  EXPECT_EQ(replyError(client_->raw("NoSuchEndpoint", id + "&version=1&app=17")), 1404);
  EXPECT_EQ(replyError(client_->raw("../GetData", id + "&version=1&app=17")), 1404);
  std::string many;
  // Forty short, distinct fields plus the three real ones make 43, so it is their number that is
  // refused. The next request has few fields but one value of 5000 characters.
  for (int i = 0; i < 40; ++i) many += "f" + std::to_string(i) + "=1&";
  EXPECT_EQ(replyError(client_->raw("GetAcountData", many + id + "&version=1&app=17")), 300);
  std::string longValue = id + "&version=1&app=17&x=" + std::string(5000, 'a');
  EXPECT_EQ(replyError(client_->raw("GetAcountData", longValue)), 300);
}

TEST_P(BadInputTest, BrokenMultipartBodiesAreRefused) {
  Account a = client_->newAccount();
  // Holds three complete parts but no closing "--B--", so each case can append its own ending.
  std::string head = "--B\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1\r\n"
                     "--B\r\nContent-Disposition: form-data; name=\"app\"\r\n\r\n17\r\n"
                     "--B\r\nContent-Disposition: form-data; name=\"IdPass\"\r\n\r\n" + a.onePass + "\r\n";
  const std::pair<std::string, int> cases[] = {
      {head + "--B--\r\n", 0},
      {head, 300},                                            // never closed
      {head + "--B\r\nContent-Disposition: form-data\r\n\r\nx\r\n--B--\r\n", 300},  // no name
      {head + "--B\r\nContent-Disposition: attachment; name=\"y\"\r\n\r\nx\r\n--B--\r\n", 300},
      {head + "--B\r\nContent-Disposition: form-data; name=\"app\"\r\n\r\n17\r\n--B--\r\n", 300},
      {"garbage", 300},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(replyError(client_->raw("GetAcountData", body, "multipart/form-data; boundary=B")), expected)
        << body;
  }
  // The body is intact, but without the boundary parameter there is nothing to split it by.
  EXPECT_EQ(replyError(client_->raw("GetAcountData", head + "--B--\r\n", "multipart/form-data")), 300);
}

TEST_P(BadInputTest, HugeBodiesAreCutOff) {
  std::string body = "version=1&app=17&x=" + std::string(300000, 'a');
  auto r = client_->raw("CreateUser", body);
  ASSERT_TRUE(r);
  // The refusal is an HTTP status and not an error number in a JSON body, so the reply is
  // inspected directly.
  EXPECT_EQ(r->status, 413);
  // This test creates no account beforehand, so any row would have come from the oversized
  // request.
  EXPECT_TRUE(db_->column("SELECT id FROM accounts").empty());
}

TEST_P(BadInputTest, SlowClientsDoNotHoldUpOthers) {
  // Ten connections that send half a request and then nothing.
  std::vector<int> slow;
  for (int i = 0; i < 10; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Announces 100 bytes of body but sends only the nine of "version=1", which leaves the server
    // waiting for the other 91.
    const char partial[] = "POST /Marble00/Shop/Version.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nversion=1";
    // The minus one leaves out the string's terminating NUL.
    ASSERT_GT(write(fd, partial, sizeof partial - 1), 0);
    slow.push_back(fd);
  }
  // Has to be answered while all ten connections are still open, so they are closed only
  // afterwards.
  EXPECT_EQ(client_->call("Version")["GameVersion"], 1);
  for (int fd : slow) close(fd);
}

TEST_P(BadInputTest, UnknownMethodsAndPathsAreNotFound) {
  // These are GET requests: Login.php answers when it is called as an endpoint elsewhere, yet must
  // be 404 here.
  for (const char* p : {"/", "/Marble00/Shop/Login.php", "/Marble00/Shop/", "/healthz/../x"}) {
    auto r = client_->get(p);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << p;
  }
  auto health = client_->get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

}  // namespace
}  // namespace servertest
