// The server under a siege of slow and silent peers: 200 connections trickling their heads,
// 200 trickling their bodies and 1,000 that never send a byte, each reconnecting whenever the
// server drops it, spread over many loopback addresses so that the per-address cap alone
// does not turn them away. A normal client's /healthz and "Login" must all be answered; the
// latencies are printed (p50, p99, worst), not asserted, as they depend on the machine.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Kind { SlowHead, SlowBody, Silent };

struct Attacker {
  Kind kind;
  in_addr_t source;
  int fd = -1;
  size_t at = 0;  // bytes of its request sent
  Clock::time_point next;
};

const std::string kSlowHead = "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(4000, 'a');
const std::string kSlowBodyHead =
    "POST /Marble00/Shop/Login.php HTTP/1.1\r\nHost: x\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n";

// Opens, feeds and reopens the attackers on one thread until `stop`.
class Siege {
 public:
  Siege(int port, size_t slowHeads, size_t slowBodies, size_t silent) : port_(port) {
    // 25 per address, under the default cap of 32; the normal client is 127.0.0.1.
    size_t i = 0;
    auto add = [&](Kind k, size_t n) {
      for (size_t j = 0; j < n; ++j, ++i) {
        attackers_.push_back({k, htonl(0x7f010000u + 1 + static_cast<in_addr_t>(i / 25)), -1, 0, {}});
      }
    };
    add(Kind::SlowHead, slowHeads);
    add(Kind::SlowBody, slowBodies);
    add(Kind::Silent, silent);
    for (Attacker& a : attackers_) open(a);
    thread_ = std::thread([this] { run(); });
  }
  ~Siege() {
    stop_ = true;
    thread_.join();
    for (Attacker& a : attackers_) {
      if (a.fd >= 0) close(a.fd);
    }
  }
  size_t connected() const { return connected_; }
  size_t reopened() const { return reopened_; }

 private:
  void open(Attacker& a) {
    a.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    from.sin_addr.s_addr = a.source;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port_));
    if (a.fd < 0 || bind(a.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(a.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      if (a.fd >= 0) close(a.fd);
      a.fd = -1;
      return;
    }
    fcntl(a.fd, F_SETFL, O_NONBLOCK);
    a.at = 0;
    a.next = Clock::now();
    if (a.kind == Kind::SlowBody) {
      ::send(a.fd, kSlowBodyHead.data(), kSlowBodyHead.size(), MSG_NOSIGNAL);
    }
    ++connected_;
  }

  void run() {
    while (!stop_) {
      auto now = Clock::now();
      for (Attacker& a : attackers_) {
        if (a.fd < 0) {
          open(a);
          ++reopened_;
          continue;
        }
        char sink[4096];
        ssize_t n = recv(a.fd, sink, sizeof sink, 0);
        bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        if (!gone && a.kind != Kind::Silent && now >= a.next) {
          const char byte = a.kind == Kind::SlowHead ? kSlowHead[a.at % kSlowHead.size()] : 'a';
          gone = ::send(a.fd, &byte, 1, MSG_NOSIGNAL) != 1;
          ++a.at;
          a.next = now + milliseconds(1000);
        }
        if (gone || n > 0) {  // answered (408, 400) or dropped: come back
          close(a.fd);
          a.fd = -1;
          --connected_;
        }
      }
      std::this_thread::sleep_for(milliseconds(50));
    }
  }

  int port_;
  std::vector<Attacker> attackers_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> connected_{0}, reopened_{0};
  std::thread thread_;
};

void raiseOwnDescriptorLimit() {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

class SiegeTest : public ServerTest {};
SERVER_TEST_SUITE(SiegeTest);

TEST_P(SiegeTest, SlowAndSilentPeersDoNotStarveANormalClient) {
  raiseOwnDescriptorLimit();
  // The production defaults for the peer limits, not the test's relaxed ones.
  auto s = startServer({"--max-connections-per-address", "32", "--threads", "128"});
  Account account = ShopClient(s->port()).newAccount();
  Siege siege(s->port(), 200, 200, 1000);
  std::this_thread::sleep_for(milliseconds(2000));  // every attacker in place
  EXPECT_GE(siege.connected(), 1300u) << "the siege did not get its connections open";

  std::vector<double> health, login;
  int unanswered = 0;
  for (int i = 0; i < 100; ++i) {
    // A fresh connection each time: accepting must keep up too.
    auto t0 = Clock::now();
    httplib::Client c("127.0.0.1", s->port());
    c.set_read_timeout(10, 0);
    auto r = c.Get("/healthz");
    health.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (!r || r->status != 200) ++unanswered;

    t0 = Clock::now();
    auto reply = ShopClient(s->port()).call("Login", {{"IdPass", account.loginId}});
    login.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (!reply.contains("pass")) ++unanswered;
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(unanswered, 0);
  EXPECT_GE(siege.connected(), 1300u);
  for (auto& [name, v] : {std::pair{"/healthz", &health}, std::pair{"Login", &login}}) {
    std::printf("siege (%s): %s p50 %.1f ms, p99 %.1f ms, worst %.1f ms over %zu requests; "
                "%zu attackers open, %zu reconnects\n",
                backendName({GetParam(), 0}).c_str(), name, percentile(*v, 0.5), percentile(*v, 0.99),
                percentile(*v, 1.0), v->size(), siege.connected(), siege.reopened());
  }
}

}  // namespace
}  // namespace servertest
