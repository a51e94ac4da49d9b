// Runs wardrobe-server as a real process on a free loopback port, over a fresh database of
// either engine, and talks HTTP to it the way the game does (form posts to the shop service).
#pragma once

#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/server_process.h"

namespace servertest {

using wardrobe_test::ProcessResult;
using wardrobe_test::runProcess;
using wardrobe_test::serverBinary;
using wardrobe_test::ServerProcess;

enum class Backend { Sqlite, Postgres };
std::string backendName(const testing::TestParamInfo<Backend>& info);

std::string sourceDir();

// A database of its own for one test, dropped at the end.
class TestDatabase {
 public:
  TestDatabase(Backend backend, const std::filesystem::path& dir);
  ~TestDatabase();
  const std::string& url() const { return url_; }
  // Every value of every row of a table, as text (blobs raw), for checks on what is stored.
  std::string dumpTable(const std::string& table) const;
  std::vector<std::string> column(const std::string& sql) const;

 private:
  Backend backend_;
  std::string url_, adminUrl_, name_;
};

struct Account {
  std::string loginId;  // 48 characters
  std::string onePass;  // the first 16 of loginId + "pass"
  int64_t userId = 0;
};

// A client of one server, keeping its connection alive between calls.
class ShopClient {
 public:
  explicit ShopClient(int port);
  // POST <endpoint>.php with "version" = 1 and "app" = 17 added unless given; the reply parsed.
  nlohmann::json call(const std::string& endpoint,
                      std::vector<std::pair<std::string, std::string>> fields = {});
  httplib::Result raw(const std::string& endpoint, const std::string& body,
                      const std::string& type = "application/x-www-form-urlencoded");
  httplib::Result multipart(const std::string& endpoint, const httplib::MultipartFormDataItems& items);
  httplib::Result get(const std::string& path);
  Account newAccount();  // CreateUser, then Login
  void login(Account& a);

 private:
  std::unique_ptr<httplib::Client> http_;
};

int errorNo(const nlohmann::json& reply);  // 0 when "ERROR_NO" is absent

// A bare TCP connection to the server, for requests no HTTP client would send.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // False once the server no longer takes bytes (it closed the connection).
  bool send(const std::string& bytes);
  // What arrives until the server closes the connection or `seconds` pass; closedBy() tells
  // which.
  std::string receive(double seconds);
  bool closedBy() const { return closed_; }

 private:
  int fd_ = -1;
  bool closed_ = false;
};

// Produces a request piece by piece; an empty piece ends it.
using Producer = std::function<std::string()>;
Producer once(std::string bytes);
// `bytes` one at a time, `gap` apart.
Producer trickle(std::string bytes, std::chrono::milliseconds gap);

struct Answer {
  std::string reply;
  bool closed = false;  // the server closed the connection within the wait
};
// Sends the request on a thread of its own while the reply is read for up to `seconds`, so
// that a server that answers before it has read everything is seen answering.
Answer exchange(int port, Producer produce, double seconds = 10);
int replyStatus(const Answer& a);  // the HTTP status, -1 when no reply came

// The request lines of the server's log (those naming a peer) once `count` of them are
// there, or what there is after ten seconds.
std::vector<std::string> requestLines(const ServerProcess& server, size_t count);

// One server over a fresh database of the test's engine, seeded with content/server/seed.json.
class ServerTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts (another) server over the same database.
  std::unique_ptr<ServerProcess> startServer(std::vector<std::string> extra = {});
  ProcessResult admin(std::vector<std::string> args);
  // The settings every test server gets unless it overrides them: no rate limits in the way.
  virtual std::vector<std::string> serverFlags() const;

  std::filesystem::path dir_;
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<ShopClient> client_;
};

#define SERVER_TEST_SUITE(Suite)                                                       \
  INSTANTIATE_TEST_SUITE_P(server, Suite,                                             \
                           testing::Values(servertest::Backend::Sqlite,                \
                                           servertest::Backend::Postgres),             \
                           servertest::backendName)

}  // namespace servertest
