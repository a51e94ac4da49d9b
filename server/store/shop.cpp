#include "server/store/shop.h"

#include "server/core/clock.h"
#include "server/store/ledger.h"
#include "server/store/transaction.h"

namespace server {
Statement outfitsOfAccountQuery(int64_t account) {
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
  auto r = s.query(sql, {account});
  if (auto* e = std::get_if<DbError>(&r)) return *e;
  std::vector<int64_t> out;
  for (const Row& row : std::get<Rows>(r).rows) out.push_back(row.integer(0));
  return out;
}

}  // namespace

DbResult<std::vector<Outfit>> listOutfits(Session& s) {
  auto r = s.query("SELECT id, kind, no, coin FROM outfits ORDER BY kind, no, id", {});
  if (auto* e = std::get_if<DbError>(&r)) return *e;
  std::vector<Outfit> out;
  for (const Row& row : std::get<Rows>(r).rows) {
    out.push_back({row.integer(0), static_cast<int>(row.integer(1)),
                   static_cast<int>(row.integer(2)), row.integer(3)});
  }
  return out;
}

DbResult<bool> upsertOutfit(Session& s, const Outfit& o) {
  auto r = s.query(
      "INSERT INTO outfits (id, kind, no, coin) VALUES ($1, $2, $3, $4) ON CONFLICT (id) "
      "DO UPDATE SET kind = excluded.kind, no = excluded.no, coin = excluded.coin",
      {o.id, int64_t{o.kind}, int64_t{o.no}, o.coin});
  if (auto* e = std::get_if<DbError>(&r)) return *e;
  return true;
}

DbResult<bool> removeOutfit(Session& s, int64_t id) {
  auto r = s.query("DELETE FROM outfits WHERE id = $1", {id});
  if (auto* e = std::get_if<DbError>(&r)) return *e;
  return std::get<Rows>(r).affected == 1;
}

DbResult<BuyResult> buyOutfit(Session& s, int64_t account, int64_t outfit) {
  return transact<BuyResult>(s, [&](Session& tx) -> DbResult<BuyResult> {
    auto locked = lockAccount(tx, account);
    if (auto* e = std::get_if<DbError>(&locked)) return *e;
    auto coins = std::get<std::optional<int64_t>>(locked);
    if (!coins) return DbError{"account vanished"};
    BuyResult out;
    out.coins = *coins;

    auto price = tx.query("SELECT coin FROM outfits WHERE id = $1", {outfit});
    if (auto* e = std::get_if<DbError>(&price)) return *e;
    const Rows& p = std::get<Rows>(price);
    auto owned = tx.query("SELECT 1 FROM owned_outfits WHERE account_id = $1 AND outfit_id = $2",
                          {account, outfit});
    if (auto* e = std::get_if<DbError>(&owned)) return *e;
    if (!std::get<Rows>(owned).empty()) {
      out.status = BuyStatus::AlreadyOwned;
      return out;
    }
    if (p.empty() || p[0].integer(0) <= 0) return out;  // NotForSale
    out.price = p[0].integer(0);
    if (*coins < out.price) {
      out.status = BuyStatus::NotEnoughCoins;
      return out;
    }
    auto after = credit(tx, account, -out.price, "buy", "outfit:" + std::to_string(outfit));
    if (auto* e = std::get_if<DbError>(&after)) return *e;
    auto add = tx.query(
        "INSERT INTO owned_outfits (account_id, outfit_id, acquired_at) VALUES ($1, $2, $3)",
        {account, outfit, nowSeconds()});
    if (auto* e = std::get_if<DbError>(&add)) return *e;
    out.coins = std::get<int64_t>(after);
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
  auto known = s.query("SELECT 1 FROM outfits WHERE id = $1", {outfit});
  if (auto* e = std::get_if<DbError>(&known)) return *e;
  if (std::get<Rows>(known).empty()) return false;
  auto r = on ? s.query("INSERT INTO favourites (account_id, outfit_id) VALUES ($1, $2) "
                        "ON CONFLICT (account_id, outfit_id) DO NOTHING",
                        {account, outfit})
              : s.query("DELETE FROM favourites WHERE account_id = $1 AND outfit_id = $2",
                        {account, outfit});
  if (auto* e = std::get_if<DbError>(&r)) return *e;
  return true;
}

}  // namespace server
