// One client connection below HTTP: reads a request's head whole, under a cap on its bytes
// and its lines and a total deadline, before the HTTP library sees any of it, and feeds the
// library the head and then at most a budget of body bytes, under a second total deadline.
// So a peer can neither make the process buffer an unbounded head nor hold a worker by
// trickling bytes that each reset a per-read timeout.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace server {

struct WireLimits {
  size_t maxHeadBytes = 16384;  // request line and headers together
  size_t maxHeaders = 64;
  size_t maxBodyBytes = 0;      // raw bytes after the head (framing included)
  std::chrono::milliseconds headDeadline{5000};
  std::chrono::milliseconds bodyDeadline{30000};
  std::chrono::milliseconds writeDeadline{10000};
  // Connections served at once for one peer address (0: no cap), the trusted proxy's
  // excepted: the clients behind it share its address.
  size_t maxConnectionsPerPeer = 0;
  std::string uncappedPeer;
};

enum class HeadStatus { Ok, Closed, TooLarge, TooManyHeaders, TimedOut };

class Wire {
 public:
  // With `tls` the connection speaks TLS on a session of that context. The socket is made
  // non-blocking: every wait is a poll under a deadline, TLS records included.
  Wire(int fd, const WireLimits& limits, SSL_CTX* tls = nullptr);
  ~Wire();
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;

  // The TLS handshake under the head deadline; true at once without TLS.
  bool handshake();

  // Waits up to `idle` for the first byte of a request; false when none came, the peer
  // closed, or `running` turned false.
  bool awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& running);
  // Reads up to the blank line ending the head; the head is kept for the request stream.
  HeadStatus readHead();
  const std::string& head() const { return head_; }
  // The first line of the head as far as it came, for the log of a refused head.
  std::string requestLine() const;
  const std::string& peer() const { return peer_; }

  // Reads into ptr from the buffered bytes, then the socket, until `deadline`; -1 on
  // timeout, error or end.
  ssize_t read(char* ptr, size_t size, std::chrono::steady_clock::time_point deadline);
  bool readable(std::chrono::steady_clock::time_point deadline);
  ssize_t write(const char* ptr, size_t size);
  // Before closing on a request whose rest is unread: ends our side and reads a little more
  // of the peer's, so that the kernel does not answer the unread bytes with a reset that
  // would destroy the reply before the peer reads it.
  void linger();
  int fd() const { return fd_; }
  const WireLimits& limits() const { return limits_; }

 private:
  enum class Fill { Data, TimedOut, Closed };
  Fill fill(std::chrono::steady_clock::time_point deadline);

  int fd_;
  SSL* ssl_ = nullptr;
  const WireLimits& limits_;
  std::string buffer_;  // read from the socket, not yet consumed
  std::string head_;
  std::string peer_;
};

// What the HTTP library reads one request from: the head, then body bytes up to the budget
// before the body deadline. Past the budget reads fail and overBudget() says so.
class RequestStream : public httplib::Stream {
 public:
  explicit RequestStream(Wire& wire);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return wire_.fd(); }

  bool overBudget() const { return overBudget_; }

 private:
  Wire& wire_;
  size_t headAt_ = 0;
  size_t bodyRead_ = 0;
  bool overBudget_ = false;
  std::chrono::steady_clock::time_point bodyDeadline_;
};

}  // namespace server
