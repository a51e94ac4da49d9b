// Constants shared with GlobalData. The shop service address and its request builder live
// with the request component (src/net).
#pragma once

#include <string>
#include <string_view>

class TevForm;
class TevHttp;

class GLOBAL_DATA_CONST {
 public:
  GLOBAL_DATA_CONST() = delete;

  static constexpr std::string_view SAVE_DATA_FILE_NAME = "save.bin";
  static constexpr std::string_view KIGAE_SAVE_DATA_FILE_NAME = "kigaeSave.bin";
  static constexpr int FLAG_MAX = 160;         // bits in the progress-flag array
  static constexpr int KIGAE_FLAG_MAX = 1000000;  // bits in each outfit flag array
  // The store review page of this game.
  static constexpr std::string_view REVIEW_SITE = "https://wardrobe.example.com/review";

  // The shop service (defined in src/net/kigae_http.cpp): its base address,
  // TevHttp::HTTP_SERVER_URL() + "Marble00/Shop/", and the request builder that posts `www`
  // with "version" and "app" added to the endpoint `url` + ".php".
  static std::string KIGAE_HTTP();
  static void StartKigaeHttp(TevHttp& http, std::string_view url, TevForm www, bool isJson,
                             bool isBinary);
};
