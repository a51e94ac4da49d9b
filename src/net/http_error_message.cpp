#include "src/net/http_error_message.h"

#include <climits>

#include "src/state/tev_main.h"

namespace {

struct ErrorRange {
  int low, high;  // inclusive
  int message;
};

// First match wins; anything else (success, 100, 1 to 199, below -1) reads as message 1.
constexpr ErrorRange kErrorMessages[] = {
    {-1, -1, 3},        // no connection
    {500, INT_MAX, 4},  // server failure, spent code
    {400, 499, 5},      // refused id or pass
    {300, 399, 1},      // bad arguments
    {200, 299, 2},      // version mismatch
};
constexpr int kDefaultMessage = 1;

}  // namespace

int HttpErrorMessageNo(int erroNo, int componentErrNo) {
  if (erroNo > 0) return erroNo;
  for (const ErrorRange& range : kErrorMessages) {
    if (componentErrNo >= range.low && componentErrNo <= range.high) return range.message;
  }
  return kDefaultMessage;
}

std::string HttpErrorMessageId(int erroNo, int componentErrNo) {
  return "ST_ERROR" + TevMain::TevNumberString(HttpErrorMessageNo(erroNo, componentErrNo), 3, 10);
}
