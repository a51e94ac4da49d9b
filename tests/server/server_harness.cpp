/*
 * Gives each server test its own folder, database and running wardrobe-server, and the means to
 * talk to them. SetUp builds these in order, seeding the database through the admin command before
 * the server starts, and TearDown releases them in reverse. ShopClient speaks to the shop
 * endpoints as a game client would and carries an account from CreateUser through Login to a
 * usable pass. RawConnection, with the producers and exchange, sends bytes exactly as given and at
 * a chosen pace. TestDatabase reads stored rows directly, so a test can compare them with what the
 * server answered.
 */
#include "tests/server/server_harness.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace servertest {

namespace fs = std::filesystem;

std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// The environment names the tree when the test runs under CTest; the build's own paths serve
// when it is run by hand.
std::string sourceDir() {
  const char* src = std::getenv("WARDROBE_SOURCE_DIR");
  return src ? src : WARDROBE_TREE_SOURCE_DIR;
}

namespace {

// Two random numbers in hex keep test processes that share one cluster from choosing the same
// name. Lower-case letters, digits and an underscore need no quoting in SQL.
std::string randomName(const char* prefix) {
  std::random_device rd;
  std::ostringstream out;
  out << prefix << std::hex << rd() << rd();
  return out.str();
}

// A missing file gives an empty string, which the TestDatabase constructor reports as a missing
// cluster.
std::string readPgUrl() {
  std::ifstream in(WARDROBE_PG_STATE_DIR "/url");
  std::string url;
  std::getline(in, url);
  return url;
}

// Replaces the database name of a "postgresql:///NAME?..." URL.
std::string withDatabase(const std::string& url, const std::string& name) {
  size_t start = url.find(":///") + 4;
  size_t end = url.find('?', start);
  return url.substr(0, start) + name + url.substr(end);
}

// Opens a connection for one statement and expects it to return no rows; a SELECT would be
// reported as a failure. The statement runs outside any transaction block, as CREATE DATABASE and
// DROP DATABASE require.
void pgExec(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  PGresult* r = PQexec(c, sql.c_str());
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(c);
}

}  // namespace

// For SQLite this only names a file in the test's folder. For PostgreSQL it creates a database
// through the cluster's own URL. If there is no cluster, url_ stays empty and SetUp stops on that.
TestDatabase::TestDatabase(Backend backend, const fs::path& dir) : backend_(backend) {
  if (backend == Backend::Sqlite) {
    url_ = "sqlite:" + (dir / "wardrobe.db").string();
    return;
  }
  adminUrl_ = readPgUrl();
  if (adminUrl_.empty()) {
    ADD_FAILURE() << "no PostgreSQL cluster: " WARDROBE_PG_STATE_DIR "/url is missing (the "
                     "server_pg_cluster_start fixture starts it)";
    return;
  }
  name_ = randomName("wt_");
  pgExec(adminUrl_, "CREATE DATABASE " + name_);
  url_ = withDatabase(adminUrl_, name_);
}

TestDatabase::~TestDatabase() {
  // The name is empty for SQLite and when no cluster was found, so nothing is dropped then. FORCE
  // ends sessions that are still connected, which would otherwise make the drop fail.
  if (!name_.empty()) pgExec(adminUrl_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

// Returns the values of all columns, row after row, in one flat list: two rows of three columns
// give six strings. NULL comes back as an empty string and cannot be told from one.
std::vector<std::string> TestDatabase::column(const std::string& sql) const {
  std::vector<std::string> out;
  if (backend_ == Backend::Sqlite) {
    sqlite3* db = nullptr;
    // Skips the seven characters of "sqlite:".
    sqlite3_open(url_.substr(7).c_str(), &db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          // SQLite turns numbers into their digits here. The length is asked for after the blob
          // call, because that call may convert the value, and it keeps zero bytes inside the
          // data.
          const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
          out.emplace_back(p ? p : "", sqlite3_column_bytes(st, c));
        }
      }
    } else {
      ADD_FAILURE() << sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  PGconn* c = PQconnectdb(url_.c_str());
  PGresult* r = PQexec(c, sql.c_str());
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
  for (int i = 0; i < PQntuples(r); ++i) {
    // PQexec delivers values in text form, so a bytea arrives as escaped text, not as the raw
    // bytes SQLite gives.
    for (int j = 0; j < PQnfields(r); ++j) out.emplace_back(PQgetvalue(r, i, j), PQgetlength(r, i, j));
  }
  PQclear(r);
  PQfinish(c);
  return out;
}

std::string TestDatabase::dumpTable(const std::string& table) const {
  std::string all;
  for (const std::string& v : column("SELECT * FROM " + table)) all += v + "\n";
  return all;
}

ShopClient::ShopClient(int port) : http_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
  http_->set_keep_alive(true);
  http_->set_read_timeout(30, 0);
}

httplib::Result ShopClient::raw(const std::string& endpoint, const std::string& body,
                                const std::string& type) {
  return http_->Post(("/Marble00/Shop/" + endpoint + ".php?t=638400000000000000").c_str(), body,
                     type.c_str());
}

httplib::Result ShopClient::multipart(const std::string& endpoint,
                                      const httplib::MultipartFormDataItems& items) {
  return http_->Post(("/Marble00/Shop/" + endpoint + ".php").c_str(), items);
}

httplib::Result ShopClient::get(const std::string& path) { return http_->Get(path.c_str()); }

nlohmann::json ShopClient::call(const std::string& endpoint,
                                std::vector<std::pair<std::string, std::string>> fields) {
  // version and app are added only when absent, so a test can send values of its own for them.
  auto has = [&](const char* n) {
    for (auto& f : fields) {
      if (f.first == n) return true;
    }
    return false;
  };
  if (!has("version")) fields.emplace_back("version", "1");
  if (!has("app")) fields.emplace_back("app", "17");
  // Params is a multimap: fields go out sorted by name, and repeated names are all kept.
  httplib::Params params(fields.begin(), fields.end());
  std::string body = httplib::detail::params_to_query_str(params);
  auto res = raw(endpoint, body);
  if (!res) {
    ADD_FAILURE() << endpoint << ": no reply (" << httplib::to_string(res.error()) << ")";
    return nlohmann::json();
  }
  EXPECT_EQ(res->status, 200) << endpoint;
  return nlohmann::json::parse(res->body, nullptr, false);
}

// A reply without ERROR_NO counts as 0, and so does anything that is not an object, including the
// null value call() returns when no reply came. Zero alone therefore does not prove that a reply
// arrived.
int errorNo(const nlohmann::json& reply) {
  if (!reply.is_object() || !reply.contains("ERROR_NO")) return 0;
  return reply["ERROR_NO"].get<int>();
}

RawConnection::RawConnection(int port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // After a failed connect fd_ is -1, which makes send return false and receive return nothing.
  if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // The kernel may accept only part of the bytes, so the rest is sent in further rounds.
    // MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it SIGPIPE
    // would end the test process.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

// Collects bytes until the peer closes or the time is up; it does not look for the end of a reply.
// On a connection kept alive it therefore takes the full time given.
std::string RawConnection::receive(double seconds) {
  std::string got;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buf[65536];
  while (fd_ >= 0 && !closed_) {
    // Worked out anew in each round, so a peer that sends slowly cannot stretch the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) break;
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      // Remembered across calls: a later receive returns at once, and exchange reports it as
      // closed.
      closed_ = true;
      break;
    }
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// A producer returns the next piece to send, and an empty string when it has no more. This one
// gives everything in its first piece.
Producer once(std::string bytes) {
  return [bytes = std::move(bytes), sent = false]() mutable {
    if (sent) return std::string();
    sent = true;
    return bytes;
  };
}

Producer trickle(std::string bytes, std::chrono::milliseconds gap) {
  return [bytes = std::move(bytes), gap, at = size_t{0}]() mutable {
    if (at >= bytes.size()) return std::string();
    // There is no pause before the first byte, so five bytes with a gap of 100 ms take about 400
    // ms.
    if (at > 0) std::this_thread::sleep_for(gap);
    return bytes.substr(at++, 1);
  };
}

Answer exchange(int port, Producer produce, double seconds) {
  RawConnection c(port);
  // Sending has a thread of its own, so an answer or a close that comes before the request is
  // complete is still seen. The thread ends when the producer runs dry or a send fails.
  std::thread sender([&] {
    for (std::string piece = produce(); !piece.empty() && c.send(piece); piece = produce()) {
    }
  });
  Answer a;
  a.reply = c.receive(seconds);
  a.closed = c.closedBy();
  // The thread uses c and produce by reference, so it must end before this function returns. A
  // slow producer can make the call last longer than the seconds given.
  sender.join();
  return a;
}

int replyStatus(const Answer& a) {
  // The prefix is nine characters long, so "HTTP/1.1 404 Not Found" gives 404. An empty reply, or
  // one that starts otherwise, gives -1.
  if (a.reply.rfind("HTTP/1.1 ", 0) != 0) return -1;
  return std::atoi(a.reply.c_str() + 9);
}

// Reads the whole log again every 50 ms, for about ten seconds at most, because a line may be
// written after its reply was sent. The result can hold fewer or more lines than count, so callers
// check the size.
std::vector<std::string> requestLines(const ServerProcess& server, size_t count) {
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) {
    lines.clear();
    std::istringstream in(server.log());
    for (std::string line; std::getline(in, line);) {
      if (line.find(" peer=") != std::string::npos) lines.push_back(line);
    }
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lines;
}

Account ShopClient::newAccount() {
  Account a;
  auto made = call("CreateUser");
  EXPECT_EQ(errorNo(made), 0) << made.dump();
  if (!made.contains("UserId")) return a;
  a.userId = made["UserId"].get<int64_t>();
  char digits[17];
  // User 1234 becomes "0000000000001234", and the password follows directly. The buffer holds 16
  // digits and the closing zero.
  std::snprintf(digits, sizeof digits, "%016lld", static_cast<long long>(a.userId));
  a.loginId = digits + made["Pass"].get<std::string>();
  login(a);
  return a;
}

void ShopClient::login(Account& a) {
  auto r = call("Login", {{"IdPass", a.loginId}});
  EXPECT_EQ(errorNo(r), 0) << r.dump();
  // Keeps the 16 digits of the user id and puts the pass from the reply in place of the password.
  // If the login fails, onePass stays as it was.
  if (r.contains("pass")) a.onePass = a.loginId.substr(0, 16) + r["pass"].get<std::string>();
}

std::vector<std::string> ServerTest::serverFlags() const {
  std::string content = sourceDir() + "/content/groups";
  // Falls back to the pack SetUp writes, which is why SetUp creates those files before it starts a
  // server.
  if (!fs::is_directory(content + "/okigae")) content = (dir_ / "content").string();
  // Rate-limit windows start on the clock; a day-long one keeps a minute boundary from
  // splitting the count of a test that sets a limit.
  return {"--content",     content, "--limit-create", "0",  "--limit-login", "0",
          "--limit-code",  "0",     "--db-sessions",  "12", "--threads",     "96",
          "--rate-window", "86400", "--login-delay-after", "0", "--max-connections-per-address", "0"};
}

// A failed ASSERT here skips the test body, but TearDown still runs and copes with members that
// were never set.
void ServerTest::SetUp() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    // Parameterized names contain slashes, which would create nested folders: "server/ProxyTest"
    // becomes "server_ProxyTest". The process id in the folder name keeps parallel runs apart.
    if (c == '/') c = '_';
  }
  dir_ = fs::path(testing::TempDir()) / ("wardrobe_server_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "content" / "okigae");
  // A small pack of our own for when the game's okigae group is not in the tree.
  std::ofstream(dir_ / "content" / "okigae" / "HeadBtnServerGroup.json") << "{\"pieces\":[7,8]}\n";
  // The eight bytes of the PNG signature followed by plain text: enough to recognise the type, but
  // not an image that can be decoded.
  std::ofstream(dir_ / "content" / "okigae" / "head7.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "pixels";
  db_ = std::make_unique<TestDatabase>(GetParam(), dir_);
  ASSERT_FALSE(db_->url().empty());
  auto seeded = admin({"seed", sourceDir() + "/content/server/seed.json"});
  ASSERT_EQ(seeded.status, 0) << seeded.out;
  server_ = startServer();
  ASSERT_NE(server_->port(), 0);
  client_ = std::make_unique<ShopClient>(server_->port());
}

void ServerTest::TearDown() {
  // The server is released before the database it works on. After a failure the folder stays, with
  // the server logs in it.
  client_.reset();
  server_.reset();
  db_.reset();
  if (!HasFailure()) fs::remove_all(dir_);
}

std::unique_ptr<ServerProcess> ServerTest::startServer(std::vector<std::string> extra) {
  std::vector<std::string> flags = serverFlags();
  flags.insert(flags.end(), extra.begin(), extra.end());
  static int count = 0;
  // The counter gives every server a log file of its own, so several can run in one test. A server
  // that did not start is reported here but still returned, with port 0.
  auto server = std::make_unique<ServerProcess>(db_->url(), flags,
                                                dir_ / ("server" + std::to_string(count++) + ".log"));
  if (server->port() == 0) ADD_FAILURE() << "wardrobe-server did not start:\n" << server->log();
  return server;
}

ProcessResult ServerTest::admin(std::vector<std::string> args) {
  // Puts the program, "admin" and this test's database in front, so callers pass only the command
  // and its arguments.
  args.insert(args.begin(), {serverBinary(), "admin", "--db", db_->url()});
  return runProcess(args);
}

}  // namespace servertest
