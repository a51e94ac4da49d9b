/*
 * Moves bytes between a non-blocking socket and the caller's strings, through OpenSSL when the
 * connection has a session. A call runs until it finishes or the socket would block, then names
 * the readiness to wait for, and the caller repeats it; handshake() must reach Done before TLS
 * data can flow. RequestStream moves no socket data: it replays a gathered request and collects
 * the reply in memory, and both buffers must outlive it.
 */
#include "server/api/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace server {
namespace {

std::string addressOf(const sockaddr_storage& a, int& port) {
  // Stays empty, with port 0, for any family other than IPv4 and IPv6.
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

template <class Get>
std::string endpoint(int fd, int& port, Get get) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  port = 0;
  if (get(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
  return addressOf(a, port);
}

// An interrupted call counts as blocked, so it is tried again later instead of ending the
// connection.
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

Wire::Wire(int fd, SSL_CTX* tls) : fd_(fd) {
  int port = 0;
  peer_ = endpoint(fd, port, getpeername);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // Without TCP_NODELAY a keep-alive reply waits on the peer's delayed ACK (about 40 ms).
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (tls) {
    ssl_ = SSL_new(tls);
    if (ssl_) {
      SSL_set_fd(ssl_, fd);
      // The reply buffer may move between tries of one write.
      SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    }
  }
}

Wire::~Wire() {
  if (!ssl_) return;
  SSL_shutdown(ssl_);  // one try, never waited for
  SSL_free(ssl_);
}

// `ret` must come from the call just made on this session. A TLS read can want a write and the
// reverse, so wait for what the result names.
Wire::Io Wire::tlsWants(int ret) const {
  switch (SSL_get_error(ssl_, ret)) {
    case SSL_ERROR_WANT_READ: return Io::WantRead;
    case SSL_ERROR_WANT_WRITE: return Io::WantWrite;
    default: return Io::Closed;
  }
}

Wire::Io Wire::handshake() {
  if (!ssl_) return Io::Done;
  int r = SSL_accept(ssl_);
  return r == 1 ? Io::Done : tlsWants(r);
}

// Bytes appended before a WantRead or Closed stay in `into`. Done means `max` was reached and more
// may be waiting: with max 20000, full reads take 16384 and then 3616 bytes.
Wire::Io Wire::receive(std::string& into, size_t max) {
  char chunk[16384];
  size_t got = 0;
  while (got < max) {
    size_t want = std::min(sizeof chunk, max - got);
    ssize_t n;
    if (ssl_) {
      int r = SSL_read(ssl_, chunk, static_cast<int>(want));
      if (r <= 0) return tlsWants(r);
      n = r;
    } else {
      n = recv(fd_, chunk, want, 0);
      if (n < 0 && wouldBlock()) return Io::WantRead;
      if (n <= 0) return Io::Closed;
    }
    into.append(chunk, static_cast<size_t>(n));
    got += static_cast<size_t>(n);
  }
  return Io::Done;
}

// `sent` carries the progress between calls, so a retry must pass the same bytes and the same
// counter.
Wire::Io Wire::send(std::string_view bytes, size_t& sent) {
  while (sent < bytes.size()) {
    size_t left = bytes.size() - sent;
    if (ssl_) {
      int r = SSL_write(ssl_, bytes.data() + sent, static_cast<int>(std::min<size_t>(left, 1 << 20)));
      if (r <= 0) return tlsWants(r);
      sent += static_cast<size_t>(r);
    } else {
      ssize_t n = ::send(fd_, bytes.data() + sent, left, MSG_NOSIGNAL);
      if (n < 0 && wouldBlock()) return Io::WantWrite;
      if (n <= 0) return Io::Closed;
      sent += static_cast<size_t>(n);
    }
  }
  return Io::Done;
}

void Wire::shutdownWrite() {
  // The close notice has to go out first, as nothing can be sent after SHUT_WR.
  if (ssl_) SSL_shutdown(ssl_);
  shutdown(fd_, SHUT_WR);
}

ssize_t RequestStream::read(char* ptr, size_t size) {
  // A cut request is marked only when the reader asks for more than was gathered; one answered
  // from the bytes at hand stays unmarked.
  if (at_ >= request_.size()) {
    cutShort_ = cutShort_ || cut_;
    return -1;
  }
  size_t n = std::min(size, request_.size() - at_);
  std::memcpy(ptr, request_.data() + at_, n);
  at_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t RequestStream::write(const char* ptr, size_t size) {
  reply_.append(ptr, size);
  return static_cast<ssize_t>(size);
}

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  ip = endpoint(fd_, port, getpeername);
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
  ip = endpoint(fd_, port, getsockname);
}

}  // namespace server
