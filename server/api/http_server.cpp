#include "server/api/http_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <utility>

#include "engine/core/log.h"
#include "server/api/banner_service.h"
#include "server/api/guarded_server.h"
#include "server/api/metrics.h"
#include "server/api/multipart.h"
#include "server/api/request_log.h"
#include "server/api/shop_service.h"
#include "server/core/secrets.h"
#include "src/net/protocol/protocol.h"

namespace server {
namespace {

const std::string kShopPrefix = std::string("/") + protocol::kShopPath;
const std::string kTitleBannerPrefix = kShopPrefix + "Banner/banner";
constexpr const char* kBannerPrefix = "/adv/kestrel/";
constexpr const char* kContentPrefix = "/content/";
// Where the request's own Content-Type is kept while the library reads the body (see setUp).
constexpr const char* kFormTypeHeader = "X-Wardrobe-Form-Type";

// What the request log line needs from the handler, on the worker thread serving it; taken
// and cleared by the line, so a request the library refuses before routing (malformed) logs
// nothing of the request before it.
thread_local RequestNote t_note;

bool startsWith(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}
bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void sendReply(const Reply& reply, httplib::Response& res, Metrics& metrics) {
  t_note.errorNo = reply.errorNo;
  if (reply.refusedBy) metrics.refused(reply.refusedBy);
  if (reply.coinsGranted > 0) metrics.coinsGranted(reply.grantedFor, reply.coinsGranted);
  if (reply.coinsSpent > 0) metrics.coinsSpent(reply.coinsSpent);
  res.status = 200;
  if (reply.retryAfter > 0) res.set_header("Retry-After", std::to_string(reply.retryAfter));
  if (reply.binary) {
    res.set_content(reply.bytes, "application/octet-stream");
  } else {
    res.set_content(reply.json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
  }
}

void sendPicture(const std::optional<Picture>& pic, bool failed, httplib::Response& res) {
  if (pic) {
    res.set_content(pic->bytes, pic->type.empty() ? pictureType(pic->bytes) : pic->type);
    res.set_header("Cache-Control", "public, max-age=300");
  } else {
    res.status = failed ? 503 : 404;
  }
}

engine::Result<Form> readForm(const httplib::Request& req) {
  std::string type = req.get_header_value(kFormTypeHeader);
  if (req.get_header_value_count(kFormTypeHeader) > 1) return engine::Error{"two content types"};
  if (startsWith(type, "multipart/")) {
    auto boundary = multipartBoundary(type);
    if (!boundary) return boundary.error();
    return parseMultipart(req.body, *boundary);
  }
  if (type.empty() || startsWith(type, "application/x-www-form-urlencoded")) {
    return parseUrlEncoded(req.body);
  }
  return engine::Error{"unsupported content type"};
}

// The library listens with a backlog of 5, so a burst of new connections overflows the accept
// queue and the kernel drops their handshakes. Calling listen() again on the bound socket
// raises the backlog; the socket is found by its port among our open descriptors.
void widenListenBacklog(int port) {
  for (int fd = 3; fd < 1024; ++fd) {
    int listening = 0;
    socklen_t len = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) continue;
    sockaddr_storage addr{};
    socklen_t alen = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) continue;
    int bound = addr.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port)
              : addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                          : -1;
    if (bound == port) listen(fd, SOMAXCONN);
  }
}

std::string clientAddress(const Settings& s, const httplib::Request& req) {
  if (!s.trustedProxy.empty() && req.remote_addr == s.trustedProxy &&
      req.has_header("X-Forwarded-For")) {
    // The proxy appends the address it saw; entries before it are the client's own claims.
    std::string chain = req.get_header_value("X-Forwarded-For");
    size_t comma = chain.rfind(',');
    std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
    size_t a = last.find_first_not_of(' '), b = last.find_last_not_of(' ');
    if (a != std::string::npos) return last.substr(a, b - a + 1);
  }
  return req.remote_addr;
}

// Connections are capped below the descriptors the process may open, leaving room for the
// database, the log and the listening socket.
size_t connectionCap(const Settings& s) {
  rlimit files{};
  size_t cap = static_cast<size_t>(s.maxConnections);
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    size_t reserve = static_cast<size_t>(s.dbSessions) * 2 + 64;
    size_t room = files.rlim_cur > reserve ? static_cast<size_t>(files.rlim_cur) - reserve : 16;
    if (room < cap) {
      engine::log::warn("--max-connections ", cap, " is more than the descriptor limit allows; using ", room);
      cap = room;
    }
  }
  return cap;
}

LoopLimits loopLimits(const Settings& s) {
  LoopLimits l;
  l.head.maxBytes = static_cast<size_t>(s.maxHeaderBytes);
  l.head.maxHeaders = static_cast<size_t>(s.maxHeaders);
  l.maxBody = static_cast<size_t>(s.maxBody);
  // Room for the framing of a chunked body around the cap; the decoded bytes are counted
  // against the cap itself as they arrive (see the body intake in setUp).
  l.maxRawBody = static_cast<size_t>(s.maxBody) * 8 + 65536;
  l.headDeadline = std::chrono::seconds(s.readTimeout);
  l.bodyDeadline = std::chrono::seconds(s.bodyTimeout);
  l.idle = std::chrono::seconds(s.keepAlive);
  l.keepAliveRequests = static_cast<size_t>(std::max<int64_t>(s.keepAliveRequests, 1));
  l.maxConnections = connectionCap(s);
  l.maxHeldBytes = static_cast<size_t>(s.maxRequestMemory);
  l.maxPerPeer = static_cast<size_t>(s.maxConnectionsPerAddress);
  l.uncappedPeer = s.trustedProxy;
  return l;
}

double secondsSince(std::optional<SteadyClock::time_point> start) {
  return start ? std::chrono::duration<double>(SteadyClock::now() - *start).count() : 0;
}

LogFormat logFormat(const Settings& s) { return s.logJson ? LogFormat::Json : LogFormat::Text; }

GuardedServer::Hooks wireHooks(const Settings& s, Metrics& metrics) {
  GuardedServer::Hooks hooks;
  hooks.begin = [](const std::string& peer, SteadyClock::time_point start) {
    t_note = RequestNote{start, 0, {}, peer};
  };
  hooks.refused = [&s, &metrics](const std::string& line, const std::string& peer, int status,
                                 SteadyClock::time_point start) {
    RequestNote note{start, 0, {}, peer, "refused"};
    metrics.request(note.endpoint, status, 0, secondsSince(note.start));
    if (!s.logRequests) return;
    // "METHOD TARGET ..." as far as it came; the query stays out like on every other line.
    size_t sp = line.find(' ');
    std::string method = line.substr(0, sp);
    std::string target = sp == std::string::npos ? "" : line.substr(sp + 1);
    target = target.substr(0, target.find_first_of(" ?"));
    logRequest(logFormat(s), method, target, status, note, peer);
  };
  return hooks;
}

// /metrics is off unless a peer list or a token is set; then only those may read it.
bool mayReadMetrics(const Settings& s, const httplib::Request& req) {
  std::string_view allowed = s.metricsAllow;
  while (!allowed.empty()) {
    size_t comma = allowed.find(',');
    std::string_view entry = allowed.substr(0, comma);
    size_t a = entry.find_first_not_of(' '), b = entry.find_last_not_of(' ');
    if (a != std::string_view::npos && entry.substr(a, b - a + 1) == req.remote_addr) return true;
    allowed = comma == std::string_view::npos ? std::string_view() : allowed.substr(comma + 1);
  }
  return !s.metricsToken.empty() && req.get_header_value_count("Authorization") == 1 &&
         constantTimeEqual(req.get_header_value("Authorization"), "Bearer " + s.metricsToken);
}

}  // namespace

HttpServer::HttpServer(const Settings& settings, SessionPool& pool, std::optional<ContentPack> pack)
    : settings_(settings), pool_(pool), pack_(std::move(pack)) {
  bool tls = !settings.tlsCert.empty();
  http_ = std::make_unique<GuardedServer>(
      loopLimits(settings), static_cast<size_t>(settings.threads), wireHooks(settings, metrics_), tls,
      tls ? makeTlsContext(settings.tlsCert, settings.tlsKey) : TlsContext{});
  setUp();
}

HttpServer::~HttpServer() = default;

void HttpServer::setUp() {
  httplib::Server& h = *http_;
  h.set_payload_max_length(static_cast<size_t>(settings_.maxBody));

  // The library would parse form bodies itself (multipart parts unbounded in number); the
  // request's Content-Type is set aside under a private name so that the body arrives raw and
  // goes through the bounded parsers of server/api instead. The Request object the library
  // hands out as const is its own non-const local, so changing it here is sound.
  h.set_pre_routing_handler([](const httplib::Request& creq, httplib::Response&) {
    if (!t_note.start) t_note.start = std::chrono::steady_clock::now();
    auto& req = const_cast<httplib::Request&>(creq);
    req.headers.erase(kFormTypeHeader);
    std::vector<std::string> types;
    for (auto [it, end] = req.headers.equal_range("Content-Type"); it != end; ++it) {
      types.push_back(it->second);
    }
    req.headers.erase("Content-Type");
    for (auto& t : types) req.headers.emplace(kFormTypeHeader, std::move(t));
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // The path only: the query of the banner service holds nothing secret, but form bodies
  // (ids, passwords, passes) are never logged.
  h.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    RequestNote note = std::exchange(t_note, {});
    metrics_.request(note.endpoint, res.status, note.errorNo, secondsSince(note.start));
    if (!settings_.logRequests) return;
    logRequest(logFormat(settings_), req.method, req.path, res.status, note,
               req.remote_addr.empty() ? note.peer : req.remote_addr);
  });

  h.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(std::to_string(res.status), "text/plain");
  });

  h.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
    t_note.endpoint = "healthz";
    res.set_content("ok", "text/plain");
  });

  h.Get("/metrics", [this](const httplib::Request& req, httplib::Response& res) {
    t_note.endpoint = "metrics";
    if (settings_.metricsAllow.empty() && settings_.metricsToken.empty()) {
      res.status = 404;
    } else if (!mayReadMetrics(settings_, req)) {
      res.status = 403;
    } else {
      res.set_content(metrics_.render(pool_.stats()), "text/plain; version=0.0.4");
    }
  });

  auto content = [this](const httplib::Request& req, httplib::Response& res) {
    t_note.endpoint = "content";
    std::string rest = req.path.substr(std::strlen(kContentPrefix));
    size_t slash = rest.find('/');
    if (!pack_ || slash == std::string::npos || rest.substr(0, slash) != pack_->group()) {
      res.status = 404;
      return;
    }
    std::string name = rest.substr(slash + 1);
    if (name == "manifest.json") {
      res.set_content(pack_->manifest(), "application/json");
    } else if (const std::string* bytes = protocol::isSafePackName(name) ? pack_->file(name) : nullptr) {
      res.set_content(*bytes, "application/octet-stream");
    } else {
      res.status = 404;
    }
  };

  auto banner = [this](const httplib::Request& req, httplib::Response& res) {
    t_note.endpoint = "banner";
    std::string name = req.path.substr(std::strlen(kBannerPrefix));
    if (name.empty()) {
      Reply reply;
      answerBanner(pool_, {req.get_param_value("TYPE"), req.get_param_value("ID"),
                           req.get_param_value("LANG")},
                   reply);
      return sendReply(reply, res, metrics_);
    }
    bool failed = false;
    auto pic = bannerImage(pool_, name, failed);
    sendPicture(pic, failed, res);
  };

  h.Get(".*", [this, content, banner](const httplib::Request& req, httplib::Response& res) {
    const std::string& p = req.path;
    if (startsWith(p, kContentPrefix)) return content(req, res);
    if (startsWith(p, kBannerPrefix)) return banner(req, res);
    if (startsWith(p, kTitleBannerPrefix) && endsWith(p, ".jpg")) {
      size_t from = kTitleBannerPrefix.size();
      t_note.endpoint = "title_banner";
      bool failed = false;
      auto pic = titleBannerImage(pool_, p.substr(from, p.size() - from - 4), failed);
      return sendPicture(pic, failed, res);
    }
    res.status = 404;
  });

  auto post = [this, banner](const httplib::Request& req, httplib::Response& res) {
    const std::string& p = req.path;
    if (p == kBannerPrefix) return banner(req, res);
    if (!startsWith(p, kShopPrefix) || !endsWith(p, protocol::kEndpointSuffix)) {
      res.status = 404;
      return;
    }
    size_t from = kShopPrefix.size();
    std::string endpoint = p.substr(from, p.size() - from - std::strlen(protocol::kEndpointSuffix));
    Reply reply;
    auto form = readForm(req);
    if (!form) {
      reply.fail(RESULT_ERROR_NO_ARGUMENT);
      return sendReply(reply, res, metrics_);
    }
    ShopCall call{endpoint, *form, clientAddress(settings_, req), {}, {}};
    if (!handleShopCall(settings_, pool_, call, reply)) {
      res.status = 404;
      return;
    }
    t_note.user = call.logUser;
    t_note.endpoint = call.known;
    sendReply(reply, res, metrics_);
  };

  // Every method with a body takes it through here, so the cap holds for each framing: a
  // declared length over it is refused unread, and chunked (or compressed) bytes are counted
  // as they arrive and refused the moment they pass it.
  size_t maxBody = static_cast<size_t>(settings_.maxBody);
  auto intake = [maxBody, post](const httplib::Request& creq, httplib::Response& res,
                                const httplib::ContentReader& read) {
    auto& req = const_cast<httplib::Request&>(creq);
    if (req.has_header("Content-Length") &&
        req.get_header_value<uint64_t>("Content-Length") > maxBody) {
      res.status = 413;
      return;
    }
    if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) {
      bool over = false;
      bool whole = read([&](const char* data, size_t n) {
        if (req.body.size() + n > maxBody) {
          over = true;
          return false;
        }
        req.body.append(data, n);
        return true;
      });
      if (!whole) {
        res.status = over ? 413 : 400;
        return;
      }
    }
    if (req.method != "POST") {
      res.status = 404;
      return;
    }
    post(req, res);
  };
  h.Post(".*", intake);
  h.Put(".*", intake);
  h.Patch(".*", intake);
  h.Delete(".*", intake);
}

engine::Status HttpServer::bind() {
  size_t colon = settings_.listen.rfind(':');
  if (colon == std::string::npos) return engine::Error{"--listen wants HOST:PORT"};
  std::string host = settings_.listen.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  int port = std::atoi(settings_.listen.substr(colon + 1).c_str());
  if (port < 0 || port > 65535) return engine::Error{"bad port in --listen"};
  if (!http_->is_valid()) return engine::Error{"cannot set up the server (TLS certificate or key?)"};
  if (port == 0) {
    port_ = http_->bind_to_any_port(host);
    if (port_ <= 0) return engine::Error{"cannot listen on " + settings_.listen};
  } else {
    if (!http_->bind_to_port(host, port)) return engine::Error{"cannot listen on " + settings_.listen};
    port_ = port;
  }
  widenListenBacklog(port_);
  return engine::Status::success();
}

void HttpServer::run() {
  http_->listen_after_bind();
  http_->finish();
}

void HttpServer::stop() { http_->stop(); }

}  // namespace server
