// Server reply bodies as the request component decodes them in JSON mode: any bytes give an
// error number, never a crash, and only a map can carry success or the server's own number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/net/tev_http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json parsed;
  TEV_RESULT_ERROR_NO errNo =
      TevHttp::DecodeJsonReply(std::string_view(reinterpret_cast<const char*>(data), size), parsed);
  if (errNo != RESULT_ERROR_NO_DBERROR && !parsed.is_object()) std::abort();
  if (parsed.is_discarded()) std::abort();  // a failed parse reads as null, not as a value
  return 0;
}
