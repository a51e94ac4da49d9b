// The dress-up shop service: the endpoints the game posts to at "Marble00/Shop/<name>.php"
// (protocol::kShopPath).
// Every call carries "version" and "app"; all but "CreateUser", "Login" and "Version" carry
// the one-time pass as "IdPass". Handlers keep nothing between calls.
#pragma once

#include <string>
#include <string_view>

#include "server/api/form.h"
#include "server/api/reply.h"
#include "server/core/settings.h"
#include "server/store/pool.h"

namespace server {

struct ShopCall {
  std::string_view endpoint;  // "Login", "GetData", ...
  const Form& form;
  std::string peer;           // client address, for rate limits
  std::string logUser;        // set by the service: the masked user id, for the request log
  std::string_view known;     // set by the service: the endpoint's own name (static text)
};

// Answers one call; false when the endpoint does not exist.
bool handleShopCall(const Settings& settings, SessionPool& pool, ShopCall& call, Reply& reply);

}  // namespace server
