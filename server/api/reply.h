// Reply conventions of the shop service: every answer is a JSON object; a failure carries
// "ERROR_NO" with one of the numbers below (shared with the game), success carries none.
// Failures still answer HTTP 200, because the game reads an HTTP error status as a database
// failure whatever the body says.
#pragma once

#include <nlohmann/json.hpp>

namespace server {

enum TEV_RESULT_ERROR_NO : int {
  RESULT_ERROR_NO_NETWORK = -1,
  RESULT_ERROR_NO_NON = 0,
  RESULT_ERROR_NO_DBERROR = 100,
  RESULT_ERROR_NO_VERSION = 200,
  RESULT_ERROR_NO_ARGUMENT = 300,
  RESULT_ERROR_NO_USER_ERROR = 400,
  RESULT_ERROR_NO_SERVER = 500,
  RESULT_ERROR_NO_CODE_COUNT = 600,
};

// What a handler produces: a JSON object, or raw bytes for the cloud-save download.
struct Reply {
  nlohmann::json json = nlohmann::json::object();
  bool binary = false;
  std::string bytes;
  int errorNo = RESULT_ERROR_NO_NON;

  void fail(TEV_RESULT_ERROR_NO no) {
    errorNo = no;
    binary = false;
    json = nlohmann::json::object({{"ERROR_NO", static_cast<int>(no)}});
  }
};

}  // namespace server
