#include "server/api/wire.h"

#include <arpa/inet.h>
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

Wire::Wire(int fd, const WireLimits& limits) : fd_(fd), limits_(limits) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  int port = 0;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) peer_ = addressOf(a, port);
}

Wire::Fill Wire::fill(Clock::time_point deadline) {
  if (!waitFor(fd_, POLLIN, deadline)) return Fill::TimedOut;
  char chunk[16384];
  ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
  if (n <= 0) return Fill::Closed;
  buffer_.append(chunk, static_cast<size_t>(n));
  return Fill::Data;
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
  return !buffer_.empty() || waitFor(fd_, POLLIN, deadline);
}

ssize_t Wire::write(const char* ptr, size_t size) {
  auto deadline = Clock::now() + limits_.writeDeadline;
  size_t sent = 0;
  while (sent < size) {
    if (!waitFor(fd_, POLLOUT, deadline)) return -1;
    ssize_t n = send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    sent += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(sent);
}

void Wire::linger() {
  shutdown(fd_, SHUT_WR);
  auto deadline = Clock::now() + std::chrono::seconds(1);
  size_t drained = 0;
  char chunk[16384];
  while (drained < (1u << 20) && waitFor(fd_, POLLIN, deadline)) {
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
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
