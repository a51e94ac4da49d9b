/*
 * Decides whether a login may have its password checked, from hit counts kept in the database.
 * loginGate reads the counts before the check, and countWrongLogin adds to them after a refused
 * password. Both build their bucket names with the same helpers, so what one writes the other
 * reads.
 */
#include "server/api/login_guard.h"

#include <algorithm>

#include "server/store/rate_limits.h"

namespace server {
namespace {

std::string addressBucket(const std::string& address) { return "LoginFail:addr:" + address; }
std::string accountBucket(int64_t account) { return "LoginFail:user:" + std::to_string(account); }
std::string pairBucket(int64_t account, const std::string& address) {
  return "LoginFail:pair:" + std::to_string(account) + ":" + address;
}

bool limited(const Settings& s) { return s.limitLogin > 0 || s.loginDelayAfter > 0; }

}  // namespace

// With loginDelayAfter 5, 5 failures give 1 s, 6 give 2 s and 8 give 8 s, until rateWindow caps
// the wait.
int64_t loginDelaySeconds(const Settings& settings, int64_t failures) {
  int64_t start = settings.loginDelayAfter;
  if (start <= 0 || failures < start) return 0;
  // Stopping at 30 doublings keeps the shift within 64 bits however many failures there are.
  int64_t doublings = std::min<int64_t>(failures - start, 30);
  return std::min<int64_t>(int64_t{1} << doublings, settings.rateWindow);
}

DbResult<LoginGate> loginGate(Session& s, const Settings& settings, int64_t account,
                              const std::string& address, int64_t now) {
  if (!limited(settings)) return LoginGate{};
  // The indexes into b below follow this order: address, account, pair.
  std::vector<std::string> buckets = {addressBucket(address), accountBucket(account),
                                      pairBucket(account, address)};
  DB_TRY(b, readBuckets(s, buckets, settings.rateWindow, now));
  LoginGate gate;
  if (settings.limitLogin > 0 && b[0].hits >= settings.limitLogin) {
    // The wait runs to the next multiple of rateWindow: with 3600 and now at 7300 it is 3500 s.
    gate = {false, settings.rateWindow - now % settings.rateWindow};
  } else if (int64_t wait = loginDelaySeconds(settings, b[1].hits);
             wait > 0 && b[2].hits > 0 && now < b[1].lastAt + wait) {
    gate = {false, b[1].lastAt + wait - now};
  }
  // Only the address count rises, so retries during a wait do not lengthen the account's wait.
  if (!gate.open) DB_CHECK(countHit(s, addressBucket(address), settings.rateWindow, now));
  return gate;
}

DbResult<int64_t> countWrongLogin(Session& s, const Settings& settings, int64_t account,
                                  const std::string& address, int64_t now) {
  if (!limited(settings)) return int64_t{0};
  DB_CHECK(countHit(s, addressBucket(address), settings.rateWindow, now));
  DB_CHECK(countHit(s, pairBucket(account, address), settings.rateWindow, now));
  return countHit(s, accountBucket(account), settings.rateWindow, now);
}

}  // namespace server
