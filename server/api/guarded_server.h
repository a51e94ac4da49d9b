// The HTTP library's server with connections of our own: the library only accepts them and
// parses and answers whole requests that the connection loops (connection_loop.h) gathered
// under caps and deadlines; a pool of workers runs its request handling. A connection whose
// request was refused as malformed or too large is closed after the reply.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/api/connection_loop.h"
#include "server/api/tls_context.h"

namespace server {

class GuardedServer : public httplib::Server {
 public:
  struct Hooks {
    // A request reaches a worker, on that worker's thread.
    std::function<void(const std::string& peer, SteadyClock::time_point start)> begin;
    // A request refused before the library saw it, with the status it was answered.
    std::function<void(const std::string& requestLine, const std::string& peer, int status,
                       SteadyClock::time_point start)> refused;
  };
  // With a TLS context every connection speaks TLS; `wantsTls` with an empty context (the
  // files would not load) makes the server invalid.
  GuardedServer(LoopLimits limits, size_t workers, Hooks hooks, bool wantsTls = false,
                TlsContext tls = {});
  ~GuardedServer() override;

  bool is_valid() const override;
  // After listening ended: lets the requests in flight finish and send their replies, then
  // closes every connection.
  void finish();

  // Statuses after which the rest of the connection cannot be trusted to be a request.
  static bool closesConnection(int status);

 private:
  bool process_and_close_socket(socket_t sock) override;  // hands the socket to a loop
  ServedReply serveRequest(const GatheredRequest& request);

  LoopLimits limits_;
  Hooks hooks_;
  bool wantsTls_;
  TlsContext tls_;
  PeerSlots slots_;
  std::unique_ptr<httplib::ThreadPool> workers_;
  std::vector<std::unique_ptr<ConnectionLoop>> loops_;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> waiting_{0};  // requests scheduled that no worker has taken yet
  bool finished_ = false;
};

}  // namespace server
