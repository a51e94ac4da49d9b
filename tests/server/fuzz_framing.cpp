// Request framing: any bytes scan to a head or a refusal within the caps, and a body is
// framed alike whether its bytes come at once or in pieces (as the loop reads them).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/api/framing.h"

namespace {

struct Framed {
  size_t taken = 0;
  bool complete = false, malformed = false;
  uint64_t decoded = 0;
};

Framed frame(std::string_view head, std::string_view body, size_t piece) {
  server::BodyFraming b(head);
  Framed f;
  while (f.taken < body.size() && !b.complete() && !b.malformed()) {
    std::string_view next = body.substr(f.taken, piece);
    size_t n = b.feed(next);
    if (n > next.size()) std::abort();
    f.taken += n;
    if (n < next.size() && !b.complete() && !b.malformed()) std::abort();  // stopped early for nothing
  }
  f.complete = b.complete();
  f.malformed = b.malformed();
  f.decoded = b.decoded();
  if (f.decoded > f.taken) std::abort();
  if (b.kind() == server::BodyFraming::Kind::Length && f.decoded != f.taken) std::abort();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t piece = 1 + data[0] % 7;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  server::HeadLimits limits{1024, 16};
  size_t lead = 0, end = 0;
  if (server::scanHead(bytes, limits, lead, end) != server::HeadScan::Ok) return 0;
  if (end <= lead || end > bytes.size() || end - lead > limits.maxBytes) std::abort();
  std::string_view head = bytes.substr(lead, end - lead);
  std::string_view body = bytes.substr(end);
  Framed whole = frame(head, body, body.size() + 1);
  Framed pieces = frame(head, body, piece);
  if (whole.taken != pieces.taken || whole.complete != pieces.complete ||
      whole.malformed != pieces.malformed || whole.decoded != pieces.decoded) {
    std::abort();
  }
  return 0;
}
