// The request log under hostile input: fields are escaped and every line is its own request's.
#include <sstream>
#include <thread>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class RequestLogTest : public ServerTest {};
SERVER_TEST_SUITE(RequestLogTest);

// The request is written by hand so that the percent escapes reach the server as they stand.
// "Connection: close" makes the server end the connection, which lets receive return then instead
// of waiting out its time.
std::string getRequest(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
}

TEST_P(RequestLogTest, RequestFieldsCannotForgeLinesOrFields) {
  // Each pair holds the path sent and the text expected in the log. Spaces are escaped because
  // they separate the fields, and the backslash because a path containing the plain text \x0a
  // would otherwise look like an escaped newline.
  const std::pair<std::string, std::string> cases[] = {
      {"/a%0a[info]%20GET%20/fake%20200%20err=0%20peer=10.0.0.1%201ms",
       "/a\\x0a[info]\\x20GET\\x20/fake\\x20200\\x20err=0\\x20peer=10.0.0.1\\x201ms"},
      {"/b%0d%0a%1b[2J", "/b\\x0d\\x0a\\x1b[2J"},
      {"/c%00tail", "/c\\x00tail"},
      {"/d%20200%20err=0%20user=1234", "/d\\x20200\\x20err=0\\x20user=1234"},
      {"/e%5cx0a%ff", "/e\\x5cx0a\\xff"},
  };
  for (const auto& [path, logged] : cases) {
    // Each reply is read before the next connection opens, which keeps the log lines in the order
    // of the cases.
    RawConnection c(server_->port());
    ASSERT_TRUE(c.send(getRequest(path)));
    EXPECT_NE(c.receive(10).find(" 404 "), std::string::npos) << path;
  }
  auto lines = requestLines(*server_, std::size(cases));
  ASSERT_EQ(lines.size(), std::size(cases)) << server_->log();
  for (size_t i = 0; i < lines.size(); ++i) {
    // One line per request, whole: its own path escaped, then status, peer and time.
    EXPECT_EQ(lines[i].rfind("[info] GET " + cases[i].second + " 404 err=0 peer=127.0.0.1 ", 0), 0u)
        << lines[i];
    EXPECT_EQ(lines[i].find('\0'), std::string::npos);
    EXPECT_EQ(lines[i].find('\r'), std::string::npos);
  }
}

TEST_P(RequestLogTest, JsonLinesAreOneObjectEachWithNoSecrets) {
  auto s = startServer({"--log-format", "json"});
  RawConnection c(s->port());
  // The path decodes to a newline, a quote, a brace and a zero byte. Once the JSON is parsed, the
  // quote and brace must be back as they were, while the control characters keep their \x form.
  ASSERT_TRUE(c.send(getRequest("/a%0a%22%7d%00tail")));
  c.receive(10);
  ShopClient client(s->port());
  Account a = client.newAccount();
  std::vector<nlohmann::json> lines;
  // A line may reach the log after its reply, so the whole log is read again up to 100 times, 50
  // ms apart. Lines that do not start with a brace are skipped.
  for (int i = 0; i < 100 && lines.size() < 3; ++i) {
    lines.clear();
    std::istringstream in(s->log());
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] != '{') continue;
      auto j = nlohmann::json::parse(line, nullptr, false);
      EXPECT_FALSE(j.is_discarded()) << line;
      if (!j.is_discarded()) lines.push_back(j);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(lines.size(), 3u) << s->log();  // the GET, CreateUser and Login
  EXPECT_EQ(lines[0]["path"], "/a\\x0a\"}\\x00tail");
  EXPECT_EQ(lines[0]["status"], 404);
  EXPECT_EQ(lines[2]["path"], "/Marble00/Shop/Login.php");
  EXPECT_EQ(lines[2]["peer"], "127.0.0.1");
  EXPECT_EQ(lines[2]["error_no"], 0);
  EXPECT_TRUE(lines[2]["ms"].is_number());
  std::string log = s->log();
  // The first 16 characters are the user id, so only the secret part after them is searched for.
  EXPECT_EQ(log.find(a.loginId.substr(16)), std::string::npos) << "the password reached the log";
  EXPECT_EQ(log.find(a.onePass.substr(16)), std::string::npos) << "the pass reached the log";
}

TEST_P(RequestLogTest, MalformedRequestLineCarriesNothingOfThePreviousRequest) {
  // A refused pass leaves its user and error number on the first line; the malformed request
  // that follows on the same connection must show neither.
  std::string body = "version=1&app=17&IdPass=0000000000004321" + std::string(32, 'A');
  RawConnection c(server_->port());
  ASSERT_TRUE(c.send("POST /Marble00/Shop/GetAcountData.php HTTP/1.1\r\nHost: x\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n" + body));
  // The connection has to stay open for the second request, so this receive lasts its full second.
  EXPECT_NE(c.receive(1).find("\"ERROR_NO\":400"), std::string::npos);
  ASSERT_TRUE(c.send("NONSENSE\r\n\r\n"));
  EXPECT_NE(c.receive(10).find(" 400 "), std::string::npos);
  auto lines = requestLines(*server_, 2);
  ASSERT_EQ(lines.size(), 2u) << server_->log();
  // Only the last four digits of the user id are shown, behind a star.
  EXPECT_NE(lines[0].find(" 200 err=400 user=*4321 peer="), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" 400 err=0 peer=127.0.0.1 "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("user="), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace servertest
