// Reply conventions of the shop service: every answer is a JSON object; a failure carries
// "ERROR_NO" with one of the protocol's error numbers, success carries none.
// Failures still answer HTTP 200, because the game reads an HTTP error status as a database
// failure whatever the body says.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "src/net/protocol/protocol.h"

namespace server {

// What a handler produces: a JSON object, or raw bytes for the cloud-save download.
struct Reply {
  nlohmann::json json = nlohmann::json::object();
  bool binary = false;
  std::string bytes;
  int errorNo = RESULT_ERROR_NO_NON;
  int64_t retryAfter = 0;  // seconds, sent as Retry-After beside a rate-limit refusal
  // What the call did, for the metrics: the limit that refused it, the coins it moved.
  const char* refusedBy = nullptr;  // "create", "login", "code"
  int64_t coinsSpent = 0;
  int64_t coinsGranted = 0;
  const char* grantedFor = nullptr;  // "code", "goal"

  void fail(TEV_RESULT_ERROR_NO no) {
    errorNo = no;
    binary = false;
    json = nlohmann::json::object({{protocol::kErrorNoKey, static_cast<int>(no)}});
  }
};

}  // namespace server
