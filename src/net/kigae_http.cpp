/*
 * Builds and sends a shop request: the form, taken by value, gains the two common fields, and the
 * address is joined from server, shop path, endpoint name and suffix.
 */
#include "src/net/kigae_http.h"

#include <string>

std::string GLOBAL_DATA_CONST::KIGAE_HTTP() {
  return TevHttp::HTTP_SERVER_URL() + protocol::kShopPath;
}

void GLOBAL_DATA_CONST::StartKigaeHttp(TevHttp& http, std::string_view url, TevForm www,
                                       bool isJson, bool isBinary) {
  www.AddField(protocol::field::kVersion, kKigaeVersion);
  www.AddField(protocol::field::kApp, kKigaeApp);
  http.HttpRequest(KIGAE_HTTP() + std::string(url) + protocol::kEndpointSuffix, std::move(www),
                   isJson, isBinary);
}
