#include "server/api/guarded_server.h"

#include <unistd.h>

#include <algorithm>
#include <array>

namespace server {
namespace {

constexpr std::array<int, 5> kClosingStatuses = {400, 408, 413, 414, 431};
constexpr auto kStopGrace = std::chrono::seconds(10);

// The status the library answered, read back from the reply it wrote (for the close rule).
thread_local int t_lastStatus = 0;

// A few loop threads carry every connection; requests run on the workers.
size_t loopCount() { return std::clamp<size_t>(std::thread::hardware_concurrency() / 4, 1, 4); }

}  // namespace

GuardedServer::GuardedServer(LoopLimits limits, size_t workers, Hooks hooks, bool wantsTls, TlsContext tls)
    : limits_(std::move(limits)), hooks_(std::move(hooks)), wantsTls_(wantsTls), tls_(std::move(tls)),
      slots_(limits_), workers_(std::make_unique<httplib::ThreadPool>(std::max<size_t>(workers, 1))) {
  set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    t_lastStatus = res.status;
    if (closesConnection(res.status)) res.set_header("Connection", "close");
  });
  // The library's own queue only passes accepted sockets on to a loop.
  new_task_queue = [] { return new httplib::ThreadPool(1); };
  ConnectionLoop::Hooks loopHooks;
  loopHooks.schedule = [this](std::function<void()> job) {
    ++waiting_;
    workers_->enqueue([this, job = std::move(job)] {
      --waiting_;
      job();
    });
  };
  loopHooks.serve = [this](const GatheredRequest& r) { return serveRequest(r); };
  loopHooks.spareWorkers = [this] { return waiting_ == 0; };
  loopHooks.refused = hooks_.refused;
  size_t n = loopCount();
  for (size_t i = 0; i < n; ++i) {
    loops_.push_back(std::make_unique<ConnectionLoop>(limits_, n, tls_.get(), slots_, loopHooks));
  }
}

GuardedServer::~GuardedServer() { finish(); }

bool GuardedServer::is_valid() const {
  return (!wantsTls_ || tls_ != nullptr) &&
         std::all_of(loops_.begin(), loops_.end(), [](const auto& l) { return l->valid(); });
}

void GuardedServer::finish() {
  if (finished_) return;
  finished_ = true;
  // All loops wind down at once; each waits for its requests in flight.
  std::vector<std::thread> stops;
  for (auto& loop : loops_) stops.emplace_back([&loop] { loop->stop(kStopGrace); });
  for (auto& t : stops) t.join();
  workers_->shutdown();
}

bool GuardedServer::closesConnection(int status) {
  return std::find(kClosingStatuses.begin(), kClosingStatuses.end(), status) != kClosingStatuses.end();
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  loops_[next_++ % loops_.size()]->adopt(sock);
  return true;
}

ServedReply GuardedServer::serveRequest(const GatheredRequest& request) {
  if (hooks_.begin) hooks_.begin(request.peer, request.start);
  ServedReply out;
  RequestStream stream(request.bytes, request.cut, request.fd, out.bytes);
  bool closed = false;
  t_lastStatus = 0;
  bool ok = process_request(stream, request.last, closed, nullptr);
  out.linger = stream.cutShort() || closesConnection(t_lastStatus);
  out.close = out.linger || !ok || closed || request.last;
  return out;
}

}  // namespace server
