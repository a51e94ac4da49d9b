// The shop service's request conventions: every call carries "version" = kKigaeVersion and
// "app" = kKigaeApp, this game's number on the service (the build setting WARDROBE_KIGAE_APP).
// The address and the builder are GLOBAL_DATA_CONST::KIGAE_HTTP and StartKigaeHttp.
#pragma once

#include "src/net/protocol/protocol.h"
#include "src/net/tev_http.h"
#include "src/state/global_data_const.h"

#ifndef WARDROBE_KIGAE_APP
#error "WARDROBE_KIGAE_APP (the game's number on the shop service) comes from the build"
#endif

inline constexpr int kKigaeVersion = protocol::kShopVersion;
inline constexpr int kKigaeApp = WARDROBE_KIGAE_APP;
