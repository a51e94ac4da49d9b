#include "server/api/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

int millisUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, 1 << 30));
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
  while (true) {
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, millisUntil(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

std::string addressOf(const sockaddr_storage& a, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  port = 0;
  if (a.ss_family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (a.ss_family == AF_INET6) {
    auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    port = ntohs(in->sin6_port);
  }
  return text;
}

// The end of the head: just past the first empty line (CRLF or a bare LF), or npos.
size_t headEnd(const std::string& b) {
  for (size_t nl = b.find('\n'); nl != std::string::npos; nl = b.find('\n', nl + 1)) {
    if (nl + 1 < b.size() && b[nl + 1] == '\n') return nl + 2;
    if (nl + 2 < b.size() && b[nl + 1] == '\r' && b[nl + 2] == '\n') return nl + 3;
  }
  return std::string::npos;
}

}  // namespace

// What a TLS call that could not finish waits for; 0 when it failed for good.
short tlsWants(SSL* ssl, int ret) {
  switch (SSL_get_error(ssl, ret)) {
    case SSL_ERROR_WANT_READ: return POLLIN;
    case SSL_ERROR_WANT_WRITE: return POLLOUT;
    default: return 0;
  }
}

Wire::Wire(int fd, const WireLimits& limits, SSL_CTX* tls) : fd_(fd), limits_(limits) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  int port = 0;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) peer_ = addressOf(a, port);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (tls) {
    ssl_ = SSL_new(tls);
    if (ssl_) SSL_set_fd(ssl_, fd);
  }
}

Wire::~Wire() {
  if (!ssl_) return;
  SSL_shutdown(ssl_);  // one try, never waited for
  SSL_free(ssl_);
}

bool Wire::handshake() {
  if (!ssl_) return true;
  auto deadline = Clock::now() + limits_.headDeadline;
  while (true) {
    int r = SSL_accept(ssl_);
    if (r == 1) return true;
    short wants = tlsWants(ssl_, r);
    if (!wants || !waitFor(fd_, wants, deadline)) return false;
  }
}

Wire::Fill Wire::fill(Clock::time_point deadline) {
  char chunk[16384];
  short wants = POLLIN;
  while (true) {
    bool pending = ssl_ && SSL_pending(ssl_) > 0;
    if (!pending && !waitFor(fd_, wants, deadline)) return Fill::TimedOut;
    ssize_t n;
    if (ssl_) {
      int r = SSL_read(ssl_, chunk, sizeof chunk);
      if (r <= 0) {
        wants = tlsWants(ssl_, r);
        if (!wants) return Fill::Closed;
        continue;
      }
      n = r;
    } else {
      n = recv(fd_, chunk, sizeof chunk, 0);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n <= 0) return Fill::Closed;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return Fill::Data;
  }
}

bool Wire::awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& running) {
  // In slices, so that a stopping server does not wait out every idle connection.
  auto until = Clock::now() + idle;
  while (buffer_.empty()) {
    if (!running() || Clock::now() >= until) return false;
    auto slice = std::min(until, Clock::now() + std::chrono::milliseconds(200));
    if (fill(slice) == Fill::Closed) return false;
  }
  return true;
}

HeadStatus Wire::readHead() {
  auto deadline = Clock::now() + limits_.headDeadline;
  head_.clear();
  // Blank lines before a request line are allowed and skipped.
  while (true) {
    size_t lead = buffer_.find_first_not_of("\r\n");
    if (lead == std::string::npos) lead = buffer_.size();
    buffer_.erase(0, lead);
    size_t end = headEnd(buffer_);
    size_t upTo = std::min(end, buffer_.size());
    if (upTo > limits_.maxHeadBytes) return HeadStatus::TooLarge;
    // The request line and each header end in a line feed; the blank line is not counted.
    if (static_cast<size_t>(std::count(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(upTo), '\n')) >
        limits_.maxHeaders + (end == std::string::npos ? 1 : 2)) {
      return HeadStatus::TooManyHeaders;
    }
    if (end != std::string::npos) {
      head_ = buffer_.substr(0, end);
      buffer_.erase(0, end);
      return HeadStatus::Ok;
    }
    if (Clock::now() >= deadline) return HeadStatus::TimedOut;
    if (Fill f = fill(deadline); f != Fill::Data) {
      return f == Fill::TimedOut ? HeadStatus::TimedOut : HeadStatus::Closed;
    }
  }
}

std::string Wire::requestLine() const {
  const std::string& from = head_.empty() ? buffer_ : head_;
  size_t nl = from.find_first_of("\r\n");
  return from.substr(0, std::min<size_t>(nl == std::string::npos ? from.size() : nl, 512));
}

ssize_t Wire::read(char* ptr, size_t size, Clock::time_point deadline) {
  if (buffer_.empty() && fill(deadline) != Fill::Data) return -1;
  size_t n = std::min(size, buffer_.size());
  std::memcpy(ptr, buffer_.data(), n);
  buffer_.erase(0, n);
  return static_cast<ssize_t>(n);
}

bool Wire::readable(Clock::time_point deadline) {
  return !buffer_.empty() || (ssl_ && SSL_pending(ssl_) > 0) || waitFor(fd_, POLLIN, deadline);
}

ssize_t Wire::write(const char* ptr, size_t size) {
  auto deadline = Clock::now() + limits_.writeDeadline;
  size_t sent = 0;
  while (sent < size) {
    short wants = POLLOUT;
    ssize_t n = 0;
    if (ssl_) {
      int r = SSL_write(ssl_, ptr + sent, static_cast<int>(std::min<size_t>(size - sent, 1 << 20)));
      if (r > 0) {
        n = r;
      } else if (!(wants = tlsWants(ssl_, r))) {
        return -1;
      }
    } else {
      n = send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      n = std::max<ssize_t>(n, 0);
    }
    sent += static_cast<size_t>(n);
    if (n == 0 && !waitFor(fd_, wants, deadline)) return -1;
  }
  return static_cast<ssize_t>(sent);
}

void Wire::linger() {
  if (ssl_) SSL_shutdown(ssl_);
  shutdown(fd_, SHUT_WR);
  auto deadline = Clock::now() + std::chrono::seconds(1);
  size_t drained = 0;
  char chunk[16384];
  while (drained < (1u << 20) && waitFor(fd_, POLLIN, deadline)) {
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
}

RequestStream::RequestStream(Wire& wire)
    : wire_(wire), bodyDeadline_(Clock::now() + wire.limits().bodyDeadline) {}

bool RequestStream::is_readable() const {
  return headAt_ < wire_.head().size() || const_cast<Wire&>(wire_).readable(bodyDeadline_);
}

bool RequestStream::is_writable() const { return waitFor(wire_.fd(), POLLOUT, Clock::now() + wire_.limits().writeDeadline); }

ssize_t RequestStream::read(char* ptr, size_t size) {
  const std::string& head = wire_.head();
  if (headAt_ < head.size()) {
    size_t n = std::min(size, head.size() - headAt_);
    std::memcpy(ptr, head.data() + headAt_, n);
    headAt_ += n;
    return static_cast<ssize_t>(n);
  }
  if (bodyRead_ >= wire_.limits().maxBodyBytes) {
    overBudget_ = true;
    return -1;
  }
  ssize_t n = wire_.read(ptr, std::min(size, wire_.limits().maxBodyBytes - bodyRead_), bodyDeadline_);
  if (n > 0) bodyRead_ += static_cast<size_t>(n);
  return n;
}

ssize_t RequestStream::write(const char* ptr, size_t size) { return wire_.write(ptr, size); }

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  port = 0;
  if (getpeername(wire_.fd(), reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = addressOf(a, port);
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  port = 0;
  if (getsockname(wire_.fd(), reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = addressOf(a, port);
}

}  // namespace server
