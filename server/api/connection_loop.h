// The connections of the server, read and written by a few event-loop threads rather than a
// worker each: a request is gathered whole (head and body, under their caps and total
// deadlines) before a worker sees it. The worker sends the reply and serves the connection's
// next request too when it comes whole at once; otherwise the connection goes back to its
// loop. So slow, silent and idle peers hold a little memory and a descriptor, never a worker.
// At the connection limit the longest-idle connection (keep-alive, or never sent a byte) is
// closed to make room; past the limit of bytes held for requests being read, the connection
// whose read crossed it is answered 503.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/api/framing.h"
#include "server/api/wire.h"

namespace server {

using SteadyClock = std::chrono::steady_clock;

struct LoopLimits {
  HeadLimits head;
  size_t maxBody = 262144;          // decoded body bytes; past them the library answers 413
  size_t maxRawBody = 2162688;      // body bytes as sent, chunk framing included
  std::chrono::milliseconds headDeadline{5000};
  std::chrono::milliseconds bodyDeadline{30000};
  std::chrono::milliseconds writeDeadline{10000};
  std::chrono::milliseconds idle{30000};  // keep-alive, and a new connection's first byte
  size_t keepAliveRequests = 100000;
  size_t maxConnections = 10000;   // open at once, over all peers
  size_t maxHeldBytes = 256u << 20;  // of requests being read, over all connections
  size_t maxPerPeer = 0;           // open at once for one address (0: no cap)
  std::string uncappedPeer;        // the trusted proxy: its clients share its address
};

// A whole request as the loop gathered it, for a worker.
struct GatheredRequest {
  std::string bytes;
  bool cut = false;  // the request goes on past `bytes` (see RequestStream)
  bool last = false;  // no further request on this connection
  int fd = -1;
  std::string peer;
  SteadyClock::time_point start;  // its first byte came
};

struct ServedReply {
  std::string bytes;
  bool close = false;   // end the connection after the reply
  bool linger = false;  // and read away what the peer still sends, so the reply is not reset
};

// Connections counted per peer address, over all loops.
class PeerSlots {
 public:
  explicit PeerSlots(const LoopLimits& limits) : limits_(limits) {}
  bool take(const std::string& peer);  // false when the peer's cap is full
  void give(const std::string& peer);

 private:
  const LoopLimits& limits_;
  std::mutex mutex_;
  std::map<std::string, size_t> open_;
};

class ConnectionLoop {
 public:
  struct Hooks {
    // Runs `job` on a worker thread.
    std::function<void(std::function<void()> job)> schedule;
    // Answers a request, on the worker thread it runs on; the reply is sent from there.
    std::function<ServedReply(const GatheredRequest&)> serve;
    // No request is waiting for a worker, so one that has just answered may stay a moment
    // for its connection's next request.
    std::function<bool()> spareWorkers;
    // A request the loop refused itself, on the loop's thread.
    std::function<void(const std::string& requestLine, const std::string& peer, int status,
                       SteadyClock::time_point start)> refused;
  };

  // A loop takes its share of the connections and of the held bytes the limits allow.
  ConnectionLoop(const LoopLimits& limits, size_t share, SSL_CTX* tls, PeerSlots& slots, Hooks hooks);
  ~ConnectionLoop();
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  bool valid() const { return epoll_ >= 0 && wake_ >= 0; }
  void adopt(int fd);  // from any thread: the loop owns and closes the socket from now on
  // Closes the connections with no request begun, lets the requests begun arrive, run and
  // send their replies (up to `grace`), then closes the rest; returns once the loop's thread
  // has ended.
  void stop(std::chrono::milliseconds grace);

 private:
  struct Connection;
  struct Served {  // a reply, as far as its worker could send it
    Connection* connection;
    ServedReply reply;
    size_t sent;
    Wire::Io io;
  };
  enum class Phase { Handshake, Head, Body, Serving, Writing, Lingering };

  void run();
  void wake();
  void takeIncoming();
  void admit(int fd);
  void step(Connection& c);
  void readRequest(Connection& c);
  void parse(Connection& c);
  void dispatch(Connection& c, size_t length, bool cut);
  void work(Connection& c, GatheredRequest r);  // on the worker that serves `c`
  bool nextAtHand(Connection& c, GatheredRequest& r);
  size_t wholeRequest(std::string& in) const;
  void answer(Served& served);
  void flush(Connection& c);
  void drain(Connection& c);
  void refuse(Connection& c, int status, const char* reason);
  void expire(SteadyClock::time_point now);
  void awaitRequest(Connection& c);
  void setIdle(Connection& c, bool idle);
  void watch(Connection& c, uint32_t events);
  void close(Connection& c);
  void hold(Connection& c);  // counts what `c` holds of requests being read


  const LoopLimits& limits_;
  size_t maxConnections_;
  size_t maxHeld_;
  size_t held_ = 0;
  SSL_CTX* tls_;
  PeerSlots& slots_;
  Hooks hooks_;
  int epoll_ = -1;
  int wake_ = -1;  // eventfd
  std::atomic<bool> stopping_{false};
  SteadyClock::time_point stopBy_;

  // Guards the two hand-over lists, and a handed-back connection's watch set by its worker.
  std::mutex mutex_;
  std::vector<int> incoming_;
  std::vector<Served> served_;

  // Loop thread only.
  std::unordered_map<int, std::unique_ptr<Connection>> open_;
  std::list<Connection*> idle_;  // longest idle first
  std::vector<std::unique_ptr<Connection>> dead_;  // closed this turn, freed at its end
  std::thread thread_;
};

}  // namespace server
