// Coin codes: a code gives its coins to each account that redeems it, once per account, until
// its use count is spent.
#pragma once

#include <cstdint>
#include <string>

#include "server/store/database.h"

namespace server {

struct Code {
  std::string code;
  int64_t coins = 0;
  int64_t uses = 0;
};

// Adds the code, or changes its coins and remaining uses.
DbResult<bool> upsertCode(Session& s, const Code& c);
// Adds the code only when it is new, so that re-seeding keeps the counts used up so far.
DbResult<bool> addCodeIfNew(Session& s, const Code& c);

enum class RedeemStatus { Redeemed, AlreadyRedeemed, Unknown, Spent };

struct RedeemResult {
  RedeemStatus status = RedeemStatus::Unknown;
  int64_t coins = 0;    // balance afterwards
  int64_t granted = 0;
};

// One transaction; the account row is locked before the code row.
DbResult<RedeemResult> redeemCode(Session& s, int64_t account, const std::string& code);

}  // namespace server
