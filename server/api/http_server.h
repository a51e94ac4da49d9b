// The HTTP front of the server: routes, body intake and limits, the request log, keep-alive
// and the worker pool. It holds no state between requests besides the settings, the content
// pack read at start-up and the pool of database connections.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/result.h"
#include "server/api/content_pack.h"
#include "server/api/metrics.h"
#include "server/core/settings.h"
#include "server/store/pool.h"

namespace server {

class GuardedServer;

class HttpServer {
 public:
  HttpServer(const Settings& settings, SessionPool& pool, std::optional<ContentPack> pack);
  ~HttpServer();

  // Binds the listen address; the port is known afterwards (also for port 0).
  engine::Status bind();
  int port() const { return port_; }
  // Serves until stop() is called from another thread.
  void run();
  void stop();

 private:
  void setUp();

  const Settings& settings_;
  SessionPool& pool_;
  std::optional<ContentPack> pack_;
  Metrics metrics_;
  std::unique_ptr<GuardedServer> http_;
  int port_ = 0;
};

}  // namespace server
