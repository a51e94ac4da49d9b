// A real HTTP server on a free local port, run on its own thread for the life of the object.
// Handlers are registered on `server` before start().
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/engine.h"

namespace wardrobe_test {

class LocalServer {
 public:
  LocalServer() {
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);  // small replies go out at once, not after a delayed ACK
  }
  ~LocalServer() { stop(); }

  // Binds a free port and serves in the background; returns once the server accepts.
  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void stop() {
    if (thread_.joinable()) {
      server.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
};

// A port on which nothing listens (bound once, then released).
inline int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Runs engine frames until `done()` or `seconds` of wall time; returns the frames run.
template <class Done>
int runFramesUntil(engine::Engine& engine, Done done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int frames = 0;
  while (!done() && std::chrono::steady_clock::now() < end) {
    engine.frame(1.0f / 60);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return frames;
}

}  // namespace wardrobe_test
