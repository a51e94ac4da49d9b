#include "server/api/connection_loop.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace server {
namespace {

constexpr size_t kReadSlice = 65536;  // read between two looks at the caps
constexpr size_t kLingerBytes = 1 << 20;
constexpr auto kLingerTime = std::chrono::seconds(1);
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
constexpr const char* kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// How long a worker that has just answered waits for the same connection's next request
// before giving the connection back to its loop: a client that asks again at once is served
// without two thread hand-overs, and a slow or silent one holds the worker no longer.
constexpr int kNextRequestWaitMs = 2;

}  // namespace

bool PeerSlots::take(const std::string& peer) {
  if (limits_.maxPerPeer == 0 || peer == limits_.uncappedPeer) return true;
  std::lock_guard lock(mutex_);
  size_t& n = open_[peer];
  if (n >= limits_.maxPerPeer) return false;
  ++n;
  return true;
}

void PeerSlots::give(const std::string& peer) {
  if (limits_.maxPerPeer == 0 || peer == limits_.uncappedPeer) return;
  std::lock_guard lock(mutex_);
  if (auto it = open_.find(peer); it != open_.end() && --it->second == 0) open_.erase(it);
}

struct ConnectionLoop::Connection {
  int fd = -1;
  std::unique_ptr<Wire> wire;  // reset before the socket closes, so a TLS session ends first
  std::string peer;
  Phase phase = Phase::Handshake;
  std::string in;   // read, not yet handed to a worker
  std::string out;  // the reply being sent
  size_t sent = 0;
  size_t headEnd = 0;  // of the request at the front of `in`
  size_t bodyFed = 0;  // body bytes after it that the framing has taken
  std::optional<BodyFraming> body;
  bool started = false;  // the request at the front of `in` has begun
  SteadyClock::time_point start, deadline;
  size_t served = 0;
  bool closeAfter = false, lingerAfter = false;
  bool mustClose = false;  // the request was cut short in its body: nothing after it is trusted
  size_t lingered = 0;
  int refusal = 0;  // a status to answer once the TLS handshake is done
  bool counted = false;  // holds a slot of its peer
  uint32_t events = 0;
  bool watched = false;
  bool idle = false;
  std::list<Connection*>::iterator idleAt;
  bool gone = false;  // closed; freed at the end of the loop's turn
  size_t held = 0;    // bytes of `in` counted in the loop's held_
};

ConnectionLoop::ConnectionLoop(const LoopLimits& limits, size_t share, SSL_CTX* tls, PeerSlots& slots,
                               Hooks hooks)
    : limits_(limits),
      maxConnections_(std::max<size_t>(limits.maxConnections / share, 1)),
      maxHeld_(std::max<size_t>(limits.maxHeldBytes / share, 1)),
      tls_(tls),
      slots_(slots),
      hooks_(std::move(hooks)) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (!valid()) return;
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.ptr = nullptr;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
  thread_ = std::thread([this] { run(); });
}

ConnectionLoop::~ConnectionLoop() {
  if (thread_.joinable()) stop(std::chrono::milliseconds(0));
  for (auto& [fd, c] : open_) {
    c->wire.reset();
    ::close(fd);
  }
  for (int fd : incoming_) ::close(fd);
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
}

void ConnectionLoop::wake() {
  uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
}

void ConnectionLoop::adopt(int fd) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      incoming_.push_back(fd);
      fd = -1;
    }
  }
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  wake();
}

void ConnectionLoop::stop(std::chrono::milliseconds grace) {
  {
    std::lock_guard lock(mutex_);
    stopBy_ = SteadyClock::now() + grace;
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
}

void ConnectionLoop::run() {
  epoll_event events[256];
  auto lastSweep = SteadyClock::now();
  bool wound = false;  // the stop has closed the connections with no request begun
  while (true) {
    int n = epoll_wait(epoll_, events, 256, static_cast<int>(kSweepEvery.count()));
    // Connections handed back first: an event may be the next request of one of them.
    takeIncoming();
    for (int i = 0; i < n; ++i) {
      if (!events[i].data.ptr) {
        uint64_t count;
        (void)!read(wake_, &count, sizeof count);
        continue;
      }
      auto* c = static_cast<Connection*>(events[i].data.ptr);
      if (!c->gone) step(*c);
    }
    auto now = SteadyClock::now();
    if (now - lastSweep >= kSweepEvery) {
      expire(now);
      lastSweep = now;
    }
    if (stopping_) {
      if (!wound) {
        wound = true;
        std::vector<Connection*> quiet;
        // Requests begun go on (within the grace); connections with none are closed.
        for (auto& [fd, c] : open_) {
          bool begun = c->phase == Phase::Body || c->phase == Phase::Serving ||
                       c->phase == Phase::Writing || (c->phase == Phase::Head && c->started);
          if (!begun) quiet.push_back(c.get());
        }
        for (Connection* c : quiet) close(*c);
      }
      if (open_.empty() || now >= stopBy_) break;
    }
    dead_.clear();
  }
  dead_.clear();
}

void ConnectionLoop::takeIncoming() {
  std::vector<int> incoming;
  std::vector<Served> served;
  {
    std::lock_guard lock(mutex_);
    incoming.swap(incoming_);
    served.swap(served_);
  }
  for (Served& s : served) {
    // Its worker may have read the start of the next request.
    hold(*s.connection);
    if (s.io != Wire::Io::Closed && s.connection->held > 0 && held_ > maxHeld_) {
      refuse(*s.connection, 503, "Service Unavailable");
    } else {
      answer(s);
    }
  }
  for (int fd : incoming) admit(fd);
}

void ConnectionLoop::admit(int fd) {
  if (open_.size() >= maxConnections_ && !idle_.empty()) close(*idle_.front());
  auto owned = std::make_unique<Connection>();
  Connection& c = *owned;
  c.fd = fd;
  c.wire = std::make_unique<Wire>(fd, tls_);
  c.peer = c.wire->peer();
  c.deadline = SteadyClock::now() + limits_.headDeadline;
  if (open_.size() >= maxConnections_) {
    c.refusal = 503;
  } else if (!(c.counted = slots_.take(c.peer))) {
    c.refusal = 503;
  }
  open_[fd] = std::move(owned);
  step(c);
}

void ConnectionLoop::step(Connection& c) {
  switch (c.phase) {
    case Phase::Handshake:
      switch (c.wire->handshake()) {
        case Wire::Io::Done:
          if (c.refusal) return refuse(c, c.refusal, "Service Unavailable");
          return awaitRequest(c);
        case Wire::Io::WantRead: return watch(c, EPOLLIN);
        case Wire::Io::WantWrite: return watch(c, EPOLLOUT);
        case Wire::Io::Closed: return close(c);
      }
      return;
    case Phase::Head:
    case Phase::Body: return readRequest(c);
    case Phase::Writing: return flush(c);
    case Phase::Lingering: return drain(c);
    case Phase::Serving: return;
  }
}

void ConnectionLoop::awaitRequest(Connection& c) {
  c.phase = Phase::Head;
  c.started = false;
  c.body.reset();
  c.headEnd = c.bodyFed = 0;
  c.deadline = SteadyClock::now() + limits_.idle;
  if (stopping_) return close(c);
  watch(c, EPOLLIN);
  parse(c);  // a pipelined request may be here already
}

void ConnectionLoop::readRequest(Connection& c) {
  Wire::Io io;
  // Slice by slice until the socket has no more: a TLS session may hold decrypted bytes that
  // no readiness event would announce. The caps end the request long before memory runs out.
  do {
    io = c.wire->receive(c.in, kReadSlice);
    hold(c);
    if (held_ > maxHeld_) return refuse(c, 503, "Service Unavailable");
    if (!c.in.empty()) parse(c);
    if (c.gone || (c.phase != Phase::Head && c.phase != Phase::Body)) return;  // handed over or refused
  } while (io == Wire::Io::Done);
  switch (io) {
    case Wire::Io::Closed:
      // A body cut off by the peer still goes to the library, which answers and logs it.
      if (c.phase == Phase::Body) return dispatch(c, c.headEnd + c.bodyFed, true);
      return close(c);
    case Wire::Io::WantWrite: return watch(c, EPOLLOUT);
    default: return watch(c, EPOLLIN);
  }
}

void ConnectionLoop::parse(Connection& c) {
  auto now = SteadyClock::now();
  if (c.phase == Phase::Head) {
    if (c.in.empty()) return setIdle(c, true);
    setIdle(c, false);
    if (!c.started) {
      c.started = true;
      c.start = now;
      c.deadline = now + limits_.headDeadline;
    }
    size_t lead = 0, end = 0;
    switch (scanHead(c.in, limits_.head, lead, end)) {
      case HeadScan::Incomplete:
        c.in.erase(0, lead);  // blank lines before a request are dropped as they come
        return;
      case HeadScan::TooLarge:
      case HeadScan::TooManyHeaders: return refuse(c, 431, "Request Header Fields Too Large");
      case HeadScan::Ok: break;
    }
    c.in.erase(0, lead);
    c.headEnd = end - lead;
    // The loop answers "Expect: 100-continue" itself, as only it knows whether the body is
    // wanted; the library must not answer it a second time.
    HeaderLine expect;
    bool continues = findHeader(std::string_view(c.in).substr(0, c.headEnd), "Expect", expect) &&
                     sameWord(expect.value, "100-continue");
    if (continues) {
      c.in.erase(expect.from, expect.to - expect.from);
      c.headEnd -= expect.to - expect.from;
    }
    c.body.emplace(std::string_view(c.in).substr(0, c.headEnd));
    c.bodyFed = 0;
    c.phase = Phase::Body;
    c.deadline = now + limits_.bodyDeadline;
    const BodyFraming& b = *c.body;
    if (b.kind() == BodyFraming::Kind::Length && b.declaredLength() > limits_.maxBody) {
      return dispatch(c, c.headEnd, true);  // refused unread
    }
    if (continues && !b.complete() && c.in.size() == c.headEnd) {
      size_t sent = 0;
      (void)c.wire->send(kContinue, sent);
    }
  }
  if (c.phase != Phase::Body) return;
  BodyFraming& b = *c.body;
  c.bodyFed += b.feed(std::string_view(c.in).substr(c.headEnd + c.bodyFed));
  size_t length = c.headEnd + c.bodyFed;
  if (b.complete()) return dispatch(c, length, false);
  if (b.kind() == BodyFraming::Kind::Unframed || b.malformed() || b.decoded() > limits_.maxBody ||
      c.bodyFed > limits_.maxRawBody) {
    return dispatch(c, length, true);
  }
}

void ConnectionLoop::dispatch(Connection& c, size_t length, bool cut) {
  setIdle(c, false);
  GatheredRequest r;
  r.bytes = c.in.substr(0, length);
  c.in.erase(0, length);
  if (c.in.capacity() > 4 * kReadSlice) c.in.shrink_to_fit();  // a big body's room goes back
  hold(c);
  r.cut = cut;
  r.last = stopping_ || ++c.served >= limits_.keepAliveRequests;
  r.fd = c.fd;
  r.peer = c.peer;
  r.start = c.start;
  c.mustClose = cut && c.body && c.body->kind() != BodyFraming::Kind::Unframed;
  c.phase = Phase::Serving;
  watch(c, 0);
  Connection* p = &c;
  hooks_.schedule([this, p, r = std::move(r)]() mutable { work(*p, std::move(r)); });
}

// The connection is the worker's until it is handed back. It sends the reply itself, so the
// peer need not wait for the loop to wake, and serves the next request itself when it is
// complete at once (or within a moment, while no request waits for a worker); anything else,
// a part of a request included, goes back to the loop, which reads it under the usual caps
// and deadlines.
void ConnectionLoop::work(Connection& c, GatheredRequest r) {
  while (true) {
    Served served{&c, hooks_.serve(r), 0, Wire::Io::Done};
    served.io = c.wire->send(served.reply.bytes, served.sent);
    bool kept = served.io == Wire::Io::Done && !served.reply.close && !c.mustClose && !stopping_;
    if (kept && nextAtHand(c, r)) continue;
    // A keep-alive reply sent whole with nothing read wakes nobody: the socket is watched for
    // the next request and the loop takes the connection back on its next turn, at the latest
    // when that request's bytes arrive (or within a sweep).
    bool quiet = kept && c.in.empty() && !c.wire->holdsInput();
    if (quiet) served.reply.bytes = {}, served.sent = 0;  // nothing left to send: free it now
    {
      std::lock_guard lock(mutex_);
      if (quiet) watch(c, EPOLLIN);
      served_.push_back(std::move(served));
    }
    if (!quiet) wake();
    return;
  }
}

// Reads what has come for the connection without waiting (or for a moment when workers are
// spare) and takes it as the next request when it is whole within the caps.
bool ConnectionLoop::nextAtHand(Connection& c, GatheredRequest& r) {
  if (c.in.empty() && !c.wire->holdsInput()) {
    pollfd p{c.fd, POLLIN, 0};
    int waitMs = hooks_.spareWorkers && hooks_.spareWorkers() ? kNextRequestWaitMs : 0;
    if (poll(&p, 1, waitMs) != 1) return false;
  }
  if (c.wire->receive(c.in, kReadSlice) == Wire::Io::Closed || c.in.empty()) return false;
  size_t length = wholeRequest(c.in);
  if (length == 0) return false;
  r.bytes = c.in.substr(0, length);
  c.in.erase(0, length);
  r.cut = false;
  r.last = stopping_ || ++c.served >= limits_.keepAliveRequests;
  r.start = SteadyClock::now();
  return true;
}

// The length of the complete request at the front of `in` when the loop would hand it over
// as it stands (no "Expect", head and body within their caps, framing sound); else 0.
size_t ConnectionLoop::wholeRequest(std::string& in) const {
  size_t lead = 0, end = 0;
  if (scanHead(in, limits_.head, lead, end) != HeadScan::Ok) return 0;
  in.erase(0, lead);
  end -= lead;
  std::string_view head = std::string_view(in).substr(0, end);
  HeaderLine expect;
  if (findHeader(head, "Expect", expect)) return 0;
  BodyFraming b(head);
  if (b.kind() == BodyFraming::Kind::Length && b.declaredLength() > limits_.maxBody) return 0;
  size_t fed = b.feed(std::string_view(in).substr(end));
  if (!b.complete() || b.decoded() > limits_.maxBody || fed > limits_.maxRawBody) return 0;
  return end + fed;
}

void ConnectionLoop::answer(Served& s) {
  Connection& c = *s.connection;
  if (s.io == Wire::Io::Closed) return close(c);

  c.out = std::move(s.reply.bytes);
  c.sent = s.sent;
  c.closeAfter = s.reply.close || c.mustClose;
  c.lingerAfter = s.reply.linger || c.mustClose;
  c.phase = Phase::Writing;
  c.deadline = SteadyClock::now() + limits_.writeDeadline;
  flush(c);
}

void ConnectionLoop::flush(Connection& c) {
  switch (c.wire->send(c.out, c.sent)) {
    case Wire::Io::Done: break;
    case Wire::Io::WantWrite: return watch(c, EPOLLOUT);
    case Wire::Io::WantRead: return watch(c, EPOLLIN);
    case Wire::Io::Closed: return close(c);
  }
  c.out.clear();
  if (!c.closeAfter) return awaitRequest(c);
  if (!c.lingerAfter) return close(c);
  c.wire->shutdownWrite();
  c.phase = Phase::Lingering;
  c.lingered = 0;
  c.deadline = SteadyClock::now() + kLingerTime;
  watch(c, EPOLLIN);
}

// Reads away what the peer still sends after a refused request, so that the kernel does not
// answer unread bytes with a reset that would destroy the reply before the peer reads it.
void ConnectionLoop::drain(Connection& c) {
  char sink[16384];
  while (c.lingered < kLingerBytes) {
    ssize_t n = recv(c.fd, sink, sizeof sink, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) break;
    c.lingered += static_cast<size_t>(n);
  }
  close(c);
}

void ConnectionLoop::refuse(Connection& c, int status, const char* reason) {
  std::string code = std::to_string(status);
  if (hooks_.refused) {
    size_t nl = c.in.find_first_of("\r\n");
    std::string line = c.in.substr(0, std::min<size_t>(nl == std::string::npos ? c.in.size() : nl, 512));
    hooks_.refused(line, c.peer, status, c.started ? c.start : SteadyClock::now());
  }
  setIdle(c, false);
  c.in.clear();
  hold(c);
  Served refusal{&c, {"HTTP/1.1 " + code + " " + reason +
                          "\r\nConnection: close\r\nContent-Type: text/plain\r\nContent-Length: " +
                          std::to_string(code.size()) + "\r\n\r\n" + code,
                      true, true},
                 0, Wire::Io::Done};
  answer(refusal);
}

void ConnectionLoop::expire(SteadyClock::time_point now) {
  std::vector<Connection*> due;
  for (auto& [fd, c] : open_) {
    if (c->phase != Phase::Serving && c->deadline <= now) due.push_back(c.get());
  }
  for (Connection* c : due) {
    switch (c->phase) {
      case Phase::Head:
        if (c->started) {
          refuse(*c, 408, "Request Timeout");
        } else {
          close(*c);  // idle: no request begun
        }
        break;
      case Phase::Body: dispatch(*c, c->headEnd + c->bodyFed, true); break;
      default: close(*c); break;
    }
  }
}

void ConnectionLoop::setIdle(Connection& c, bool idle) {
  if (c.idle == idle) return;
  c.idle = idle;
  if (idle) {
    c.idleAt = idle_.insert(idle_.end(), &c);
  } else {
    idle_.erase(c.idleAt);
  }
}

void ConnectionLoop::watch(Connection& c, uint32_t events) {
  if (events == 0) {
    if (c.watched) epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    c.watched = false;
    return;
  }
  if (c.watched && c.events == events) return;
  epoll_event e{};
  e.events = events;
  e.data.ptr = &c;
  epoll_ctl(epoll_, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &e);
  c.watched = true;
  c.events = events;
}

void ConnectionLoop::hold(Connection& c) {
  held_ = held_ - c.held + c.in.size();
  c.held = c.in.size();
}

void ConnectionLoop::close(Connection& c) {
  c.gone = true;
  c.in.clear();
  hold(c);
  setIdle(c, false);
  watch(c, 0);
  if (c.counted) slots_.give(c.peer);
  c.wire.reset();
  ::close(c.fd);
  auto it = open_.find(c.fd);
  dead_.push_back(std::move(it->second));  // freed after this turn: events may still name it
  open_.erase(it);
}

}  // namespace server
