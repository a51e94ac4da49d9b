// Limits on wrong logins that slow guessing without handing strangers a way to lock an owner
// out. Wrong logins are counted per address, per account and per account and address:
// - an address past its allowance of wrong logins in a window is refused outright;
// - an account past a few wrong logins gets growing waits (1 s, 2 s, 4 s ... after each
//   further one) during which only the addresses that guessed wrong on it are refused; any
//   other address, the owner's, still has its password checked.
#pragma once

#include <cstdint>
#include <string>

#include "server/core/settings.h"
#include "server/store/database.h"

namespace server {

struct LoginGate {
  bool open = true;
  int64_t retryAfter = 0;  // seconds until a refused address may try again
};

// Whether a login for `account` from `address` may have its password checked now; a refusal
// counts against the address.
DbResult<LoginGate> loginGate(Session& s, const Settings& settings, int64_t account,
                              const std::string& address, int64_t now);

// Records a refused password.
DbResult<int64_t> countWrongLogin(Session& s, const Settings& settings, int64_t account,
                                  const std::string& address, int64_t now);

// The wait after an account's `failures` wrong logins in a window; 0 while below the start.
int64_t loginDelaySeconds(const Settings& settings, int64_t failures);

}  // namespace server
