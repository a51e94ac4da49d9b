// The line between the HTTP client and the network stack. The curl-backed transport lives in a
// module of its own (libwardrobe_net_stack.so) that the client loads when it first needs it, so
// the game's start does not pay for the TLS and resolver libraries behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/http.h"

namespace engine {

// Runs transfers on behalf of an HttpClient; everything is called on the client's thread.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Starts `request`; its outcome goes into `reply` when perform() reports it. Returns an
  // error text, and starts nothing, when the request cannot start. The address is http or
  // https, and a POST without multipart parts carries its bytes in `body` and `contentType`.
  virtual std::string start(HttpRequest request, HttpHandle reply) = 0;
  // Stops the transfer of `reply`; false when it has none.
  virtual bool cancel(const HttpHandle& reply) = 0;
  // Advances every transfer without blocking; appends those that ended, their replies done.
  virtual void perform(std::vector<HttpHandle>& finished) = 0;
  // Waits up to `timeoutMs` for network activity on the running transfers.
  virtual void wait(int timeoutMs) = 0;
  virtual size_t running() const = 0;
};

// How the module writes to the engine's log: it links nothing of the engine, so that the game,
// which carries the engine inside its program, has one log and one set of registries.
using HttpTransportLog = void (*)(log::Level level, const char* text, size_t size);

// The module's one entry point: creates a transport that logs through `log`, or writes why not
// into `error` (of `errorSize` bytes) and returns null. `abi` is kHttpTransportAbi as the
// caller was built; the sizes in it catch a module built against other headers.
inline constexpr char kHttpTransportEntry[] = "wardrobe_http_transport_create";
inline constexpr uint32_t kHttpTransportAbi =
    (2u << 24) | (static_cast<uint32_t>(sizeof(HttpRequest)) << 12) | static_cast<uint32_t>(sizeof(HttpReply));
using HttpTransportCreate = HttpTransport* (*)(uint32_t abi, HttpTransportLog log, char* error, size_t errorSize);

}  // namespace engine
