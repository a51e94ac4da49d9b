// "GetData" and "Code" replies as the shop takes them in: any bytes the request component
// decodes give a value, never a crash or a stuck frame, and every outfit id kept is a valid
// flag number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/dressup/shop_reply.h"
#include "src/net/tev_http.h"
#include "src/state/global_data_const.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json reply;
  TevHttp::DecodeJsonReply(std::string_view(reinterpret_cast<const char*>(data), size), reply);
  ShopData shop = ParseGetData(reply, [](int) { return std::string(); });
  for (int id : shop.owned)
    if (id < 0 || id >= GLOBAL_DATA_CONST::KIGAE_FLAG_MAX) std::abort();
  size_t keys = reply.is_object() ? reply.size() : 0;
  if (shop.titles.size() > keys + 1 || shop.owned.size() > keys + 1) std::abort();
  ParseCodeGoals(reply);
  ReachLocalGoals(shop.titles);
  return 0;
}
