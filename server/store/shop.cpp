/*
 * Keeps the outfit catalogue and what each account owns or likes. Most calls are a single
 * statement whose rows are mapped to plain values. Buying is the exception: it locks the account,
 * checks ownership and price, takes the coins through the ledger and records the outfit, all in
 * one transaction. Refusals come back as a status in an ordinary result, while database failures
 * come back as errors.
 */
#include "server/store/shop.h"

#include "server/core/clock.h"
#include "server/store/ledger.h"
#include "server/store/transaction.h"

namespace server {
Statement outfitsOfAccountQuery(int64_t account) {
  // The list column tells the two halves apart after the union, and outfitsOfAccountFrom relies on
  // it being first. Rows (0, 7) and (1, 7) mean that outfit 7 is both owned and a favourite.
  return {"SELECT 0 AS list, outfit_id FROM owned_outfits WHERE account_id = $1 UNION ALL "
          "SELECT 1 AS list, outfit_id FROM favourites WHERE account_id = $1 ORDER BY 1, 2",
          {account}};
}

void outfitsOfAccountFrom(const Rows& rows, std::vector<int64_t>& owned,
                          std::vector<int64_t>& favourites) {
  for (const Row& row : rows.rows) (row.integer(0) == 0 ? owned : favourites).push_back(row.integer(1));
}

namespace {

DbResult<std::vector<int64_t>> ids(Session& s, const char* sql, int64_t account) {
  return s.query(sql, {account}).map([](const Rows& rows) {
    std::vector<int64_t> out;
    for (const Row& row : rows.rows) out.push_back(row.integer(0));
    return out;
  });
}

}  // namespace

DbResult<std::vector<Outfit>> listOutfits(Session& s) {
  return s.query("SELECT id, kind, no, coin FROM outfits ORDER BY kind, no, id", {})
      .map([](const Rows& rows) {
        std::vector<Outfit> out;
        for (const Row& row : rows.rows) {
          out.push_back({row.integer(0), static_cast<int>(row.integer(1)),
                         static_cast<int>(row.integer(2)), row.integer(3)});
        }
        return out;
      });
}

DbResult<bool> upsertOutfit(Session& s, const Outfit& o) {
  DB_CHECK(s.query(
      "INSERT INTO outfits (id, kind, no, coin) VALUES ($1, $2, $3, $4) ON CONFLICT (id) "
      "DO UPDATE SET kind = excluded.kind, no = excluded.no, coin = excluded.coin",
      {o.id, int64_t{o.kind}, int64_t{o.no}, o.coin}));
  return true;
}

DbResult<bool> removeOutfit(Session& s, int64_t id) {
  // An id that matches no row is not an error; it gives false.
  return s.query("DELETE FROM outfits WHERE id = $1", {id}).map([](const Rows& r) {
    return r.affected == 1;
  });
}

DbResult<BuyResult> buyOutfit(Session& s, int64_t account, int64_t outfit) {
  return transact<BuyResult>(s, [&](Session& tx) -> DbResult<BuyResult> {
    // The lock must come before the reads below. Otherwise two parallel purchases could both see
    // the outfit as not owned and the same coins as available.
    DB_TRY(coins, lockAccount(tx, account));
    if (!coins) return DbError{"account vanished"};
    BuyResult out;
    out.coins = *coins;

    DB_TRY(price, tx.query("SELECT coin FROM outfits WHERE id = $1", {outfit}));
    DB_TRY(owned, tx.query("SELECT 1 FROM owned_outfits WHERE account_id = $1 AND outfit_id = $2",
                           {account, outfit}));
    // Ownership is tested before the price, so an owner of an outfit since removed from the
    // catalogue still gets AlreadyOwned rather than NotForSale.
    if (!owned.empty()) {
      out.status = BuyStatus::AlreadyOwned;
      return out;
    }
    if (price.empty() || price[0].integer(0) <= 0) return out;  // NotForSale
    out.price = price[0].integer(0);
    if (*coins < out.price) {
      out.status = BuyStatus::NotEnoughCoins;
      return out;
    }
    // The price goes in as a negative credit: a price of 30 is passed as -30. If the insert below
    // fails, its error leaves the unit, so the charge is not kept without the outfit.
    DB_TRY(after, credit(tx, account, -out.price, "buy", "outfit:" + std::to_string(outfit)));
    DB_CHECK(tx.query(
        "INSERT INTO owned_outfits (account_id, outfit_id, acquired_at) VALUES ($1, $2, $3)",
        {account, outfit, nowSeconds()}));
    out.coins = after;
    out.status = BuyStatus::Bought;
    return out;
  });
}

DbResult<std::vector<int64_t>> ownedOutfits(Session& s, int64_t account) {
  return ids(s, "SELECT outfit_id FROM owned_outfits WHERE account_id = $1 ORDER BY outfit_id",
             account);
}

DbResult<std::vector<int64_t>> favouriteOutfits(Session& s, int64_t account) {
  return ids(s, "SELECT outfit_id FROM favourites WHERE account_id = $1 ORDER BY outfit_id",
             account);
}

DbResult<bool> setFavourite(Session& s, int64_t account, int64_t outfit, bool on) {
  DB_TRY(known, s.query("SELECT 1 FROM outfits WHERE id = $1", {outfit}));
  if (known.empty()) return false;
  // Both branches can be repeated: a second insert hits the conflict clause and a second delete
  // matches no row, and either way the result is true.
  DB_CHECK(on ? s.query("INSERT INTO favourites (account_id, outfit_id) VALUES ($1, $2) "
                        "ON CONFLICT (account_id, outfit_id) DO NOTHING",
                        {account, outfit})
              : s.query("DELETE FROM favourites WHERE account_id = $1 AND outfit_id = $2",
                        {account, outfit}));
  return true;
}

}  // namespace server
