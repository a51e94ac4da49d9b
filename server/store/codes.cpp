/*
 * Stores coin codes and redeems them. redeemCode runs as one transaction in which the use count,
 * the redemption record and the credit succeed or fail together. Refusals are ordinary results
 * with a status and the unchanged balance; only storage failures and a vanished account come back
 * as errors.
 */
#include "server/store/codes.h"

#include "server/core/clock.h"
#include "server/store/ledger.h"
#include "server/store/transaction.h"

namespace server {

DbResult<bool> upsertCode(Session& s, const Code& c) {
  DB_CHECK(s.query(
      "INSERT INTO codes (code, coins, uses_left, created_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (code) DO UPDATE SET coins = excluded.coins, uses_left = excluded.uses_left",
      {c.code, c.coins, c.uses, nowSeconds()}));
  return true;
}

// False means the code was already there and kept its coins and remaining uses.
DbResult<bool> addCodeIfNew(Session& s, const Code& c) {
  return s
      .query("INSERT INTO codes (code, coins, uses_left, created_at) VALUES ($1, $2, $3, $4) "
             "ON CONFLICT (code) DO NOTHING",
             {c.code, c.coins, c.uses, nowSeconds()})
      .map([](const Rows& r) { return r.affected == 1; });
}

DbResult<RedeemResult> redeemCode(Session& s, int64_t account, const std::string& code) {
  return transact<RedeemResult>(s, [&](Session& tx) -> DbResult<RedeemResult> {
    DB_TRY(coins, lockAccount(tx, account));
    if (!coins) return DbError{"account vanished"};
    // The status starts as Unknown, so the early return for a missing code needs no assignment.
    RedeemResult out;
    out.coins = *coins;

    std::string sql =
        std::string("SELECT coins, uses_left FROM codes WHERE code = $1") + tx.lockClause();
    DB_TRY(rows, tx.query(sql, {code}));
    if (rows.empty()) return out;  // Unknown
    int64_t gives = rows[0].integer(0), left = rows[0].integer(1);

    // Checked before the use count, so an account that took the last use of a code hears
    // AlreadyRedeemed on a second try, not Spent.
    DB_TRY(before, tx.query("SELECT 1 FROM redemptions WHERE account_id = $1 AND code = $2",
                            {account, code}));
    if (!before.empty()) {
      out.status = RedeemStatus::AlreadyRedeemed;
      return out;
    }
    if (left <= 0) {
      out.status = RedeemStatus::Spent;
      return out;
    }
    // The condition on uses_left repeats the check above inside the update, so the count cannot
    // drop below zero whatever the engine's locking does.
    DB_TRY(used, tx.query(
                     "UPDATE codes SET uses_left = uses_left - 1 WHERE code = $1 AND uses_left > 0",
                     {code}));
    if (used.affected != 1) {
      out.status = RedeemStatus::Spent;
      return out;
    }
    DB_CHECK(tx.query("INSERT INTO redemptions (account_id, code, redeemed_at) VALUES ($1, $2, $3)",
                      {account, code, nowSeconds()}));
    // A code worth 0 coins still costs one use and is recorded as redeemed, but writes no ledger
    // row; coins then stays at the balance read under the lock.
    if (gives > 0) {
      DB_TRY(after, credit(tx, account, gives, "code", code));
      out.coins = after;
    }
    out.granted = gives;
    out.status = RedeemStatus::Redeemed;
    return out;
  });
}

}  // namespace server
