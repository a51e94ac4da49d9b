#include "server/store/codes.h"

#include "server/core/clock.h"
#include "server/store/ledger.h"
#include "server/store/transaction.h"

namespace server {

DbResult<bool> upsertCode(Session& s, const Code& c) {
  auto r = s.query(
      "INSERT INTO codes (code, coins, uses_left, created_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (code) DO UPDATE SET coins = excluded.coins, uses_left = excluded.uses_left",
      {c.code, c.coins, c.uses, nowSeconds()});
  if (auto* e = std::get_if<DbError>(&r)) return *e;
  return true;
}

DbResult<bool> addCodeIfNew(Session& s, const Code& c) {
  auto r = s.query(
      "INSERT INTO codes (code, coins, uses_left, created_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (code) DO NOTHING",
      {c.code, c.coins, c.uses, nowSeconds()});
  if (auto* e = std::get_if<DbError>(&r)) return *e;
  return std::get<Rows>(r).affected == 1;
}

DbResult<RedeemResult> redeemCode(Session& s, int64_t account, const std::string& code) {
  return transact<RedeemResult>(s, [&](Session& tx) -> DbResult<RedeemResult> {
    auto locked = lockAccount(tx, account);
    if (auto* e = std::get_if<DbError>(&locked)) return *e;
    auto coins = std::get<std::optional<int64_t>>(locked);
    if (!coins) return DbError{"account vanished"};
    RedeemResult out;
    out.coins = *coins;

    std::string sql =
        std::string("SELECT coins, uses_left FROM codes WHERE code = $1") + tx.lockClause();
    auto found = tx.query(sql, {code});
    if (auto* e = std::get_if<DbError>(&found)) return *e;
    const Rows& rows = std::get<Rows>(found);
    if (rows.empty()) return out;  // Unknown
    int64_t gives = rows[0].integer(0), left = rows[0].integer(1);

    auto before = tx.query("SELECT 1 FROM redemptions WHERE account_id = $1 AND code = $2",
                           {account, code});
    if (auto* e = std::get_if<DbError>(&before)) return *e;
    if (!std::get<Rows>(before).empty()) {
      out.status = RedeemStatus::AlreadyRedeemed;
      return out;
    }
    if (left <= 0) {
      out.status = RedeemStatus::Spent;
      return out;
    }
    auto used = tx.query("UPDATE codes SET uses_left = uses_left - 1 WHERE code = $1 AND uses_left > 0",
                         {code});
    if (auto* e = std::get_if<DbError>(&used)) return *e;
    if (std::get<Rows>(used).affected != 1) {
      out.status = RedeemStatus::Spent;
      return out;
    }
    auto mark = tx.query(
        "INSERT INTO redemptions (account_id, code, redeemed_at) VALUES ($1, $2, $3)",
        {account, code, nowSeconds()});
    if (auto* e = std::get_if<DbError>(&mark)) return *e;
    if (gives > 0) {
      auto after = credit(tx, account, gives, "code", code);
      if (auto* e = std::get_if<DbError>(&after)) return *e;
      out.coins = std::get<int64_t>(after);
    }
    out.granted = gives;
    out.status = RedeemStatus::Redeemed;
    return out;
  });
}

}  // namespace server
