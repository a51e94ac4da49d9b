// The HTTP library's server with our own connection loop: every request's head is read
// whole by a Wire (caps and a deadline) before the library parses it, its body is read under
// a byte budget and a deadline, and a connection whose request was refused as malformed or
// too large is closed after the reply rather than kept alive.
#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "server/api/tls_context.h"
#include "server/api/wire.h"

namespace server {

class GuardedServer : public httplib::Server {
 public:
  struct Hooks {
    std::function<void(const Wire&)> begin;  // a request's first byte has come
    // A request refused before the library saw it, with the status it was answered.
    std::function<void(const Wire&, int status)> refused;
  };
  // With a TLS context every connection speaks TLS; `wantsTls` with an empty context (the
  // files would not load) makes the server invalid.
  GuardedServer(WireLimits limits, Hooks hooks, bool wantsTls = false, TlsContext tls = {});

  bool is_valid() const override { return !wantsTls_ || tls_ != nullptr; }

  // Statuses after which the rest of the connection cannot be trusted to be a request.
  static bool closesConnection(int status);

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool serve(Wire& wire);  // the requests of one connection
  // Answers a request refused before the library saw it; the connection ends after.
  void refuse(Wire& wire, int status, const char* reason);
  // Counts the connection against its peer's cap; false when the cap is full.
  bool takeSlot(const std::string& peer);
  void giveSlot(const std::string& peer);

  WireLimits limits_;
  Hooks hooks_;
  bool wantsTls_;
  TlsContext tls_;
  std::mutex slotsMutex_;
  std::map<std::string, size_t> slots_;  // connections being served, per peer address
};

}  // namespace server
