/*
 * Changes balances and keeps the book of those changes. Callers first take the row lock with
 * lockAccount, then call credit in the same transaction, so that the balance and its ledger row
 * are committed together.
 */
#include "server/store/ledger.h"

#include <optional>

#include "server/core/clock.h"
#include "server/core/secrets.h"

namespace server {

DbResult<std::optional<int64_t>> lockAccount(Session& s, int64_t account) {
  std::string sql = std::string("SELECT coins FROM accounts WHERE id = $1") + s.lockClause();
  return s.query(sql, {account}).map([](const Rows& rows) {
    return rows.empty() ? std::optional<int64_t>{} : std::optional<int64_t>{rows[0].integer(0)};
  });
}

DbResult<int64_t> credit(Session& s, int64_t account, int64_t delta, const std::string& reason,
                         const std::string& ref) {
  // The guard sits in the UPDATE itself: with 50 coins, a delta of -50 leaves 0, while -60 matches
  // no row and RETURNING yields nothing. A missing account looks the same, hence the shared error.
  DB_TRY(rows, s.query("UPDATE accounts SET coins = coins + $2 WHERE id = $1 AND coins + $2 >= 0 "
                       "RETURNING coins",
                       {account, delta}));
  if (rows.empty()) return DbError{"balance would go below zero or the account is gone"};
  int64_t balance = rows[0].integer(0);
  DB_CHECK(s.query(
      "INSERT INTO coin_ledger (id, account_id, delta, balance, reason, ref, at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7)",
      {randomRowId(), account, delta, balance, reason, ref, nowSeconds()}));
  return balance;
}

}  // namespace server
