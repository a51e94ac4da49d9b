#include "src/net/kigae_http.h"

#include <string>

std::string GLOBAL_DATA_CONST::KIGAE_HTTP() {
  return TevHttp::HTTP_SERVER_URL() + "Marble00/Shop/";
}

void GLOBAL_DATA_CONST::StartKigaeHttp(TevHttp& http, std::string_view url, TevForm www,
                                       bool isJson, bool isBinary) {
  www.AddField("version", kKigaeVersion);
  www.AddField("app", kKigaeApp);
  http.HttpRequest(KIGAE_HTTP() + std::string(url) + ".php", std::move(www), isJson, isBinary);
}
