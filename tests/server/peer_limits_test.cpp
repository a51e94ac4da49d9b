// What peers may hold: total deadlines for a request's head and body that a trickle of bytes
// does not reset, a cap on the connections of one address, and idle connections making room
// for new ones at the connection limit.
#include <thread>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class PeerLimitsTest : public ServerTest {};
SERVER_TEST_SUITE(PeerLimitsTest);

using std::chrono::milliseconds;

TEST_P(PeerLimitsTest, DeadlinesAreTotalsThatATrickleDoesNotReset) {
  auto s = startServer({"--read-timeout", "1", "--body-timeout", "1"});
  // Both trickles would take over ten seconds; each byte comes well within any per-read
  // timeout, so only a total deadline ends them early.
  std::string head = "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(60, 'a') + "\r\n\r\n";
  Answer slowHead = exchange(s->port(), trickle(head, milliseconds(150)), 5);
  EXPECT_EQ(replyStatus(slowHead), 408) << slowHead.reply;
  EXPECT_TRUE(slowHead.closed);

  std::string body = "version=1&app=17&x=" + std::string(60, 'a');
  std::string request = "POST /Marble00/Shop/CreateUser.php HTTP/1.1\r\nHost: x\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n";
  Producer headThenTrickle = [head = once(request), rest = trickle(body, milliseconds(150)),
                              headDone = false]() mutable {
    if (!headDone) {
      headDone = true;
      return head();
    }
    return rest();
  };
  Answer slowBody = exchange(s->port(), headThenTrickle, 5);
  EXPECT_EQ(replyStatus(slowBody), 400) << slowBody.reply;
  EXPECT_TRUE(slowBody.closed);
  EXPECT_TRUE(db_->column("SELECT id FROM accounts").empty());
}

TEST_P(PeerLimitsTest, ConnectionsOfOneAddressAreCapped) {
  auto s = startServer({"--max-connections-per-address", "3"});
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<RawConnection>(s->port()));
  std::this_thread::sleep_for(milliseconds(300));  // let the workers take them
  Answer fourth = exchange(s->port(), once("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"), 5);
  EXPECT_EQ(replyStatus(fourth), 503) << fourth.reply;
  EXPECT_TRUE(fourth.closed);
  // A slot given back is free again.
  idle.pop_back();
  int status = -1;
  for (int i = 0; i < 50 && status != 200; ++i) {
    std::this_thread::sleep_for(milliseconds(50));
    status = replyStatus(exchange(s->port(), once("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"), 5));
  }
  EXPECT_EQ(status, 200);
}

TEST_P(PeerLimitsTest, TheTrustedProxyHasNoConnectionCap) {
  auto s = startServer({"--max-connections-per-address", "1", "--trusted-proxy", "127.0.0.1"});
  RawConnection first(s->port());
  std::this_thread::sleep_for(milliseconds(300));
  Answer second = exchange(s->port(), once("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"), 5);
  EXPECT_EQ(replyStatus(second), 200) << second.reply;
}

TEST_P(PeerLimitsTest, BodiesBeingReadAreHeldWithinTheMemoryLimit) {
  auto s = startServer({"--max-request-memory", "1048576"});
  // Eight bodies of 200,000 declared bytes, each sent three quarters and held there: 1.2 MB.
  std::string head = "POST /Marble00/Shop/CreateUser.php HTTP/1.1\r\nHost: x\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 200000\r\n\r\n";
  std::vector<std::unique_ptr<RawConnection>> held;
  int refused = 0;
  for (int i = 0; i < 8; ++i) {
    held.push_back(std::make_unique<RawConnection>(s->port()));
    held.back()->send(head + std::string(150000, 'a'));
    std::string reply = held.back()->receive(0.3);
    if (reply.rfind("HTTP/1.1 503", 0) == 0) ++refused;
  }
  EXPECT_GE(refused, 1) << "1.2 MB held against a limit of 1 MB";
  Answer health = exchange(s->port(), once("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"), 5);
  EXPECT_EQ(replyStatus(health), 200) << health.reply;
  EXPECT_TRUE(db_->column("SELECT id FROM accounts").empty());
}

TEST_P(PeerLimitsTest, IdleConnectionsMakeRoomAtTheConnectionLimit) {
  auto s = startServer({"--max-connections", "16"});
  const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
  // Twice the limit, each idle after one request on it: the oldest are closed to make room.
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 32; ++i) {
    idle.push_back(std::make_unique<RawConnection>(s->port()));
    ASSERT_TRUE(idle.back()->send(health));
    EXPECT_EQ(idle.back()->receive(0.1).rfind("HTTP/1.1 200", 0), 0u) << i;
  }
  Answer fresh = exchange(s->port(), once("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"), 5);
  EXPECT_EQ(replyStatus(fresh), 200) << fresh.reply;
  idle.front()->receive(0.5);
  EXPECT_TRUE(idle.front()->closedBy()) << "the longest idle connection is still open";
  ASSERT_TRUE(idle.back()->send(health));
  EXPECT_EQ(idle.back()->receive(0.1).rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_FALSE(idle.back()->closedBy());
}

TEST_P(PeerLimitsTest, AKeptConnectionsNextRequestIsServedWholeOrLeftToTheDeadline) {
  // One worker: were it held by the kept connection, the other client would get no answer.
  auto s = startServer({"--threads", "1", "--read-timeout", "1"});
  const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
  auto answered = [](const std::string& replies) {
    size_t n = 0;
    for (size_t at = replies.find("HTTP/1.1 200"); at != std::string::npos; at = replies.find("HTTP/1.1 200", at + 1)) ++n;
    return n;
  };
  RawConnection kept(s->port());
  ASSERT_TRUE(kept.send(health));
  EXPECT_EQ(answered(kept.receive(0.2)), 1u);
  // Pipelined, and then a head that never ends.
  ASSERT_TRUE(kept.send(health + health + health + "GET /healthz HTTP/1.1\r\nHo"));
  EXPECT_EQ(answered(kept.receive(0.3)), 3u);
  Answer other = exchange(s->port(), once("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"), 1);
  EXPECT_EQ(replyStatus(other), 200) << other.reply;
  std::string late = kept.receive(3);
  EXPECT_EQ(late.rfind("HTTP/1.1 408", 0), 0u) << late;
  EXPECT_TRUE(kept.closedBy());
}

}  // namespace
}  // namespace servertest
