// The server's settings. Every one can be given as a flag (--pass-ttl 600) or in the
// environment (WARDROBE_PASS_TTL=600); a flag wins over the environment, which wins over the
// default. One table (settings.cpp) lists them with their help texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace server {

struct Settings {
  std::string listen = "127.0.0.1:8080";
  std::string db;
  std::string content;        // folder holding okigae/
  std::string tlsCert, tlsKey;
  int64_t passTtl = 3600;     // seconds a one-time pass stays valid
  int64_t app = 17;           // the "app" number the game sends
  int64_t gameVersion = 1;    // answered by "Version"
  int64_t threads = 128;      // worker threads running whole requests
  int64_t dbSessions = 32;    // database connections shared by the workers
  int64_t maxBody = 262144;   // request body limit in bytes
  int64_t maxHeaderBytes = 16384;  // request line and headers together
  int64_t maxHeaders = 64;
  int64_t maxConnections = 10000;  // open at once; the longest idle make room for new ones
  int64_t maxRequestMemory = 256 << 20;  // bytes of requests being read, all connections together
  int64_t maxConnectionsPerAddress = 32;  // served at once; the trusted proxy has no cap
  int64_t keepAlive = 30;     // seconds an idle keep-alive connection is kept
  int64_t keepAliveRequests = 100000;
  int64_t readTimeout = 5;    // seconds a client may take to send a request's head
  int64_t bodyTimeout = 30;   // seconds a client may take to send a request's body
  int64_t rateWindow = 60;    // seconds of one rate-limit window
  int64_t limitCreate = 10;   // "CreateUser" per address per window (0: no limit)
  int64_t limitLogin = 60;    // wrong "Login" passwords per address per window
  int64_t loginDelayAfter = 5;  // wrong logins of one account before its growing waits
  int64_t limitCode = 30;     // "Code" per address per window, and per account
  std::string trustedProxy;   // peer whose X-Forwarded-For names the client
  bool logRequests = true;
  bool logJson = false;       // request log lines as JSON objects
  // Who may read /metrics: peers listed here (comma-separated), or a request carrying
  // "Authorization: Bearer <token>"; with neither set /metrics is off (404).
  std::string metricsAllow;
  std::string metricsToken;
};

// Reads the flags in args (everything after the subcommand) and the environment; arguments
// that are not settings are returned in `rest` for the subcommand.
engine::Result<Settings> parseSettings(const std::vector<std::string>& args,
                                       std::vector<std::string>& rest);

std::string settingsHelp();

}  // namespace server
