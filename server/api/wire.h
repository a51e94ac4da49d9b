// One client connection below HTTP, non-blocking, plain or TLS: bytes in and out as far as
// the socket takes them without waiting, so one loop thread can serve many connections (see
// connection_loop.h). And the stream the HTTP library reads one whole request from.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

class Wire {
 public:
  // What a call did not finish for: the socket must become readable or writable first, or
  // the connection is over (the peer closed it, or it failed).
  enum class Io { Done, WantRead, WantWrite, Closed };

  // With `tls` the connection speaks TLS on a session of that context. Makes the socket
  // non-blocking; the socket stays the caller's to close.
  Wire(int fd, SSL_CTX* tls = nullptr);
  ~Wire();
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;

  Io handshake();  // a step of the TLS handshake; Done at once without TLS
  // Appends what has arrived, up to `max` bytes; WantRead once nothing more is there.
  Io receive(std::string& into, size_t max);
  // Sends from `bytes` past `sent`, advancing it; Done once all is sent.
  Io send(std::string_view bytes, size_t& sent);
  // TLS bytes already decrypted and not yet received, which no readiness event announces.
  bool holdsInput() const { return ssl_ && SSL_has_pending(ssl_); }
  // Ends our side (after a TLS close notice), leaving the peer's side to be read.
  void shutdownWrite();

  int fd() const { return fd_; }
  const std::string& peer() const { return peer_; }

 private:
  Io tlsWants(int ret) const;

  int fd_;
  SSL* ssl_ = nullptr;
  std::string peer_;
};

// What the HTTP library reads one request from: the bytes the loop gathered for it. Reads
// past them fail; when the request was cut short (over its budget, out of time, malformed)
// such a read marks the stream cutShort(). What the library writes is gathered in `reply`.
class RequestStream : public httplib::Stream {
 public:
  RequestStream(std::string_view request, bool cut, int fd, std::string& reply)
      : request_(request), cut_(cut), fd_(fd), reply_(reply) {}

  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return fd_; }

  bool cutShort() const { return cutShort_; }

 private:
  std::string_view request_;
  bool cut_;
  int fd_;
  std::string& reply_;
  size_t at_ = 0;
  bool cutShort_ = false;
};

}  // namespace server
