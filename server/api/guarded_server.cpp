#include "server/api/guarded_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace server {
namespace {

struct Refusal {
  HeadStatus head;
  int status;
  const char* reason;
};
constexpr Refusal kRefusals[] = {
    {HeadStatus::TooLarge, 431, "Request Header Fields Too Large"},
    {HeadStatus::TooManyHeaders, 431, "Request Header Fields Too Large"},
    {HeadStatus::TimedOut, 408, "Request Timeout"},
};

constexpr std::array<int, 5> kClosingStatuses = {400, 408, 413, 414, 431};

// The status the library answered, read back from the reply it wrote (for the close rule).
thread_local int t_lastStatus = 0;

}  // namespace

GuardedServer::GuardedServer(WireLimits limits, Hooks hooks, bool wantsTls, TlsContext tls)
    : limits_(limits), hooks_(std::move(hooks)), wantsTls_(wantsTls), tls_(std::move(tls)) {
  set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    t_lastStatus = res.status;
    if (closesConnection(res.status)) res.set_header("Connection", "close");
  });
}

bool GuardedServer::closesConnection(int status) {
  return std::find(kClosingStatuses.begin(), kClosingStatuses.end(), status) != kClosingStatuses.end();
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  bool ok = false;
  {
    Wire wire(sock, limits_, tls_.get());  // its TLS session ends before the socket closes
    if (!takeSlot(wire.peer())) {
      if (wire.handshake()) refuse(wire, 503, "Service Unavailable");
    } else {
      ok = wire.handshake() && serve(wire);
      giveSlot(wire.peer());
    }
  }
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return ok;
}

bool GuardedServer::takeSlot(const std::string& peer) {
  if (limits_.maxConnectionsPerPeer == 0 || peer == limits_.uncappedPeer) return true;
  std::lock_guard lock(slotsMutex_);
  size_t& n = slots_[peer];
  if (n >= limits_.maxConnectionsPerPeer) return false;
  ++n;
  return true;
}

void GuardedServer::giveSlot(const std::string& peer) {
  if (limits_.maxConnectionsPerPeer == 0 || peer == limits_.uncappedPeer) return;
  std::lock_guard lock(slotsMutex_);
  if (auto it = slots_.find(peer); it != slots_.end() && --it->second == 0) slots_.erase(it);
}

bool GuardedServer::serve(Wire& wire) {
  bool ok = true;
  auto idle = std::chrono::seconds(keep_alive_timeout_sec_);
  for (size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!wire.awaitRequest(idle, [this] { return is_running(); })) break;
    if (hooks_.begin) hooks_.begin(wire);
    HeadStatus head = wire.readHead();
    if (head == HeadStatus::Closed) break;
    if (head != HeadStatus::Ok) {
      for (const Refusal& r : kRefusals) {
        if (r.head == head) refuse(wire, r.status, r.reason);
      }
      break;
    }
    RequestStream stream(wire);
    bool closed = false;
    t_lastStatus = 0;
    ok = process_request(stream, left == 1, closed, nullptr);
    if (stream.overBudget() || closesConnection(t_lastStatus)) {
      wire.linger();
      break;
    }
    if (!ok || closed) break;
  }
  return ok;
}

void GuardedServer::refuse(Wire& wire, int status, const char* reason) {
  std::string code = std::to_string(status);
  std::string reply = "HTTP/1.1 " + code + " " + reason +
                      "\r\nConnection: close\r\nContent-Type: text/plain\r\nContent-Length: " +
                      std::to_string(code.size()) + "\r\n\r\n" + code;
  wire.write(reply.data(), reply.size());
  if (hooks_.refused) hooks_.refused(wire, status);
  wire.linger();
}

}  // namespace server
