// The production layout on one machine: nginx with the repository's proxy settings in front of
// three wardrobe-server processes on one PostgreSQL database. Purchases, coin codes and saves
// run through nginx while one server is killed with SIGKILL; afterwards no acknowledged write
// is missing, nothing is spent twice, every ledger adds up to its balance, and the only
// requests that failed were in flight when the server died.
#include <sys/socket.h>
#include <netinet/in.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "src/net/protocol/protocol.h"
#include "tests/server/server_harness.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Leaves sin_port at zero so the kernel picks an unused port, then reads the choice back with
// getsockname. The port is released again on close, so another process may take it before nginx
// binds it; the Nginx constructor retries with a new one for that reason. Returns 0 if the bind
// fails.
int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

// nginx unprivileged in a folder of its own, plain HTTP, with the shipped proxy settings.
class Nginx {
 public:
  // Each attempt writes the whole configuration again with a new port, and the loop ends as soon
  // as the pid file names a live process. nginx puts itself in the background by default, so the
  // pid file, not the started command, tells whether it is up. After five failed attempts
  // running() stays false and the test must check it.
  Nginx(const fs::path& dir, const std::vector<int>& upstreams) : dir_(dir) {
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "logs");
    for (int attempt = 0; attempt < 5 && !running(); ++attempt) {
      port_ = freePort();
      std::ofstream conf(dir / "nginx.conf");
      // When started as root, nginx would switch its workers to an unprivileged account; naming
      // root keeps them on the account that owns this folder.
      conf << "worker_processes 2;\npid " << (dir / "nginx.pid").string() << ";\nerror_log "
           << (dir / "error.log").string() << ";\n" << (geteuid() == 0 ? "user root;\n" : "")
           << "events { worker_connections 1024; }\nhttp {\n  access_log off;\n";
      // The built-in temp paths usually lie in system folders an ordinary user cannot write, so
      // all five are moved here.
      for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        conf << "  " << t << "_temp_path " << (dir / "tmp" / t).string() << ";\n";
      }
      conf << "  upstream wardrobe_servers {\n";
      // One failed attempt takes a server out of rotation for five seconds, longer than the 2.5
      // seconds of traffic after the kill. The upstream has no shared zone, so each of the two
      // workers has to find out about the dead server for itself.
      for (int p : upstreams) conf << "    server 127.0.0.1:" << p << " max_fails=1 fail_timeout=5s;\n";
      conf << "    keepalive 16;\n  }\n  server {\n    listen 127.0.0.1:" << port_ << ";\n    include "
           << sourceDir() << "/server/deploy/nginx/wardrobe-proxy.conf;\n  }\n}\n";
      conf.close();
      runProcess({"/usr/sbin/nginx", "-c", (dir / "nginx.conf").string(), "-p", dir.string()});
    }
  }
  // Signal 0 only asks whether the master still exists, and the wait for it ends after 50 rounds
  // of 100 ms, about five seconds. It has to be gone before TearDown removes the folder it writes
  // to.
  ~Nginx() {
    if (pid_t pid = masterPid(); pid > 0) {
      kill(pid, SIGTERM);
      for (int i = 0; i < 50 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(milliseconds(100));
    }
  }
  int port() const { return port_; }
  bool running() const { return masterPid() > 0; }

 private:
  // A missing or unreadable pid file leaves pid at 0, and a file left by a dead process fails the
  // signal 0 check, so both count as not running.
  pid_t masterPid() const {
    std::ifstream in(dir_ / "nginx.pid");
    pid_t pid = 0;
    in >> pid;
    return pid > 0 && kill(pid, 0) == 0 ? pid : 0;
  }
  fs::path dir_;
  int port_ = 0;
};

// One request as its client thread saw it. The threads only record these; the checks run after all
// of them have been joined.
struct Outcome {
  enum Op { Buy, Code, Save } op;
  Clock::time_point start, end;
  bool answered = false;  // HTTP 200 from a server
  nlohmann::json reply;
  int64_t ref = 0;  // the outfit bought, or the save's sequence number
};

// Puts a readable label at the start of a full-size save: thread 3 with sequence 41 gives
// "t3-seq00000041". That is 14 characters for a one-digit thread, just what the SQL below cuts
// out; the zero byte snprintf writes after it could not be converted to PostgreSQL text.
std::string saveOf(size_t thread, int64_t seq) {
  std::string blob(protocol::kCloudSaveSize, 's');
  std::snprintf(blob.data(), 32, "t%zu-seq%08lld", thread, static_cast<long long>(seq));
  return blob;
}

// Instantiated for PostgreSQL alone, so the queries below may use its own functions such as
// convert_from.
class ProxyTest : public ServerTest {};
INSTANTIATE_TEST_SUITE_P(server, ProxyTest, testing::Values(Backend::Postgres), backendName);

TEST_P(ProxyTest, ThreeServersBehindNginxLoseNothingWhenOneIsKilled) {
  constexpr size_t kThreads = 8;
  constexpr int kCodeUses = 5;
  std::vector<std::unique_ptr<ServerProcess>> servers;
  std::vector<int> ports;
  // These three come on top of the server SetUp started. That one shares the database but is not
  // in the upstream list, so none of the load reaches it.
  for (int i = 0; i < 3; ++i) {
    servers.push_back(startServer({"--trusted-proxy", "127.0.0.1"}));
    ports.push_back(servers.back()->port());
  }
  Nginx nginx(dir_ / "nginx", ports);
  ASSERT_TRUE(nginx.running()) << "nginx did not start";

  {
    std::ofstream outfits(dir_ / "outfits.json");
    outfits << "{\"outfits\": [";
    // 400 outfits give each of the eight threads a starting block of 50.
    for (int i = 0; i < 400; ++i) outfits << (i ? "," : "") << "{\"id\": " << 20000 + i << ", \"kind\": 3, \"no\": " << 500 + i << ", \"coin\": 3}";
    outfits << "]}";
  }
  ASSERT_EQ(admin({"seed", (dir_ / "outfits.json").string()}).status, 0);
  // Eight accounts compete for five uses, so refusals with error 600 are expected.
  ASSERT_EQ(admin({"add-code", "KILLNINE", "7", std::to_string(kCodeUses)}).status, 0);
  std::vector<Account> accounts;
  for (size_t t = 0; t < kThreads; ++t) {
    accounts.push_back(ShopClient(nginx.port()).newAccount());
    ASSERT_EQ(admin({"grant-coins", std::to_string(accounts.back().userId), "1000"}).status, 0);
  }

  std::vector<std::vector<Outcome>> outcomes(kThreads);
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (size_t t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop variable moves on. Each thread
    // writes only to its own element of the already sized outcomes vector, so no lock is needed.
    clients.emplace_back([&, t] {
      ShopClient c(nginx.port());
      for (int64_t i = 0; !stop; ++i) {
        // The remainder walks through Buy, Code and Save in enum order, and the start time is
        // taken before anything is sent.
        Outcome o{static_cast<Outcome::Op>(i % 3), Clock::now(), {}, false, {}, 0};
        auto send = [&]() -> httplib::Result {
          const std::string pass = "version=1&app=17&IdPass=" + accounts[t].onePass;
          if (o.op == Outcome::Buy) {
            // Every third request buys the next id: request 9 of thread 2 asks for 20000 + 100 + 3
            // = 20103.
            o.ref = 20000 + static_cast<int64_t>(t) * 50 + i / 3;
            return c.raw("BuyOkigae", pass + "&Id=" + std::to_string(o.ref));
          }
          if (o.op == Outcome::Code) return c.raw("Code", pass + "&Code=KILLNINE");
          o.ref = i;
          return c.multipart("ServerSave", {{"version", "1", "", ""}, {"app", "17", "", ""},
                                            {"IdPass", accounts[t].onePass, "", ""},
                                            {"file", saveOf(t, i), "save", "application/octet-stream"}});
        };
        httplib::Result r = send();
        o.end = Clock::now();
        // An error page from nginx, such as a 502, counts as unanswered just like a broken
        // connection.
        o.answered = r && r->status == 200;
        if (o.answered) o.reply = nlohmann::json::parse(r->body, nullptr, false);
        outcomes[t].push_back(std::move(o));
      }
    });
  }
  std::this_thread::sleep_for(milliseconds(1500));
  // Taken before the signal, so a failure caused by the kill cannot end earlier than this time.
  auto killedAt = Clock::now();
  kill(servers[1]->pid(), SIGKILL);
  std::this_thread::sleep_for(milliseconds(2500));
  // The flag is read between requests, so each client finishes and records its last one before the
  // join returns.
  stop = true;
  for (auto& c : clients) c.join();

  size_t failed = 0, total = 0, bought = 0;
  for (size_t t = 0; t < kThreads; ++t) {
    const std::string id = std::to_string(accounts[t].userId);
    int64_t lastSave = -1;
    std::set<int64_t> saveTries;
    for (const Outcome& o : outcomes[t]) {
      ++total;
      if (!o.answered) {
        ++failed;
        // Only a request that was in flight on the killed server may fail.
        EXPECT_LE(o.start, killedAt + milliseconds(100)) << "a request sent after the kill failed";
        EXPECT_GE(o.end, killedAt) << "a request failed before the kill";
      } else if (o.op != Outcome::Code || errorNo(o.reply) != 600) {  // 600: its uses are spent
        EXPECT_EQ(errorNo(o.reply), 0) << o.reply.dump();
      }
      if (o.op == Outcome::Save) {
        // Unanswered saves are noted too, because the server may have stored one before its reply
        // was lost.
        saveTries.insert(o.ref);
        if (o.answered) lastSave = o.ref;
      }
      if (o.answered && o.op == Outcome::Buy && o.reply.value("useCoin", 0) > 0) {
        ++bought;
        EXPECT_EQ(db_->column("SELECT count(*) FROM owned_outfits WHERE account_id = " + id +
                              " AND outfit_id = " + std::to_string(o.ref)),
                  std::vector<std::string>{"1"}) << "an acknowledged purchase is missing";
      }
      if (o.answered && o.op == Outcome::Code && o.reply.value("getCoin", 0) > 0) {
        EXPECT_EQ(db_->column("SELECT count(*) FROM redemptions WHERE account_id = " + id),
                  std::vector<std::string>{"1"}) << "an acknowledged redemption is missing";
      }
    }
    // The ledger adds up to the balance; every purchase was charged once.
    EXPECT_EQ(db_->column("SELECT coins FROM accounts WHERE id = " + id),
              db_->column("SELECT sum(delta) FROM coin_ledger WHERE account_id = " + id));
    EXPECT_EQ(db_->column("SELECT count(*) FROM coin_ledger WHERE reason = 'buy' AND account_id = " + id),
              db_->column("SELECT count(*) FROM owned_outfits WHERE outfit_id >= 20000 AND account_id = " + id));
    // The save stored is the last acknowledged one, or one sent after it whose reply was lost.
    auto stored = db_->column("SELECT convert_from(substring(data from 1 for 14), 'UTF8') FROM saves "
                              "WHERE account_id = " + id);
    ASSERT_EQ(stored.size(), 1u);
    // Reads the number after "seq", so "t3-seq00000041" gives 41.
    int64_t seq = std::atoll(stored[0].c_str() + stored[0].find("seq") + 3);
    // If 41 was the last acknowledged save and 44 got no answer, both may be stored; 38 would mean
    // an acknowledged save was lost.
    EXPECT_TRUE(saveTries.count(seq) && seq >= lastSave) << "stored save " << seq << ", last acknowledged " << lastSave;
  }
  // The code's uses were never spent twice, and each one spent is a redemption.
  auto spent = db_->column("SELECT count(*) FROM redemptions WHERE code = 'KILLNINE'");
  EXPECT_LE(std::stoi(spent.at(0)), kCodeUses);
  // Uses left and redemptions must add up to five, even if the reply to a redemption was lost.
  EXPECT_EQ(db_->column("SELECT uses_left FROM codes WHERE code = 'KILLNINE'"),
            std::vector<std::string>{std::to_string(kCodeUses - std::stoi(spent.at(0)))});
  // A client waits for each reply before sending again, so at most eight requests can be open at
  // the kill.
  EXPECT_LE(failed, kThreads) << "more failures than requests in flight";
  EXPECT_GT(bought, 50u) << "too little traffic to show anything";
  std::printf("proxy: %zu requests, %zu purchases acknowledged, %zu failed at the kill\n", total, bought, failed);
}

}  // namespace
}  // namespace servertest
