/*
 * Creates player accounts and decides whether a caller is who it claims to be. login trades id and
 * password for a random pass with an expiry, and checkPass later tests that pass. The accounts row
 * keeps only SHA-256 digests, so the return value is the sole place to get either secret in plain
 * text. A caller that batches its reads sends passQuery itself and gives the same rows to
 * passMatches and passBalance.
 */
#include "server/store/accounts.h"

#include "server/core/clock.h"
#include "server/core/secrets.h"
#include "server/store/transaction.h"

namespace server {

DbResult<NewAccount> createAccount(Session& s) {
  // Ids are random; on the rare collision draw again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    NewAccount a{randomUserId(), randomSecret()};
    auto r = s.query(
        "INSERT INTO accounts (id, secret_hash, coins, created_at) VALUES ($1, $2, 0, $3)",
        {a.id, Blob{sha256(a.password)}, nowSeconds()});
    if (!r.ok()) {
      // Only a taken id earns another draw; with a different error a new id would not help.
      if (r.error().uniqueViolation) continue;
      return std::move(r).error();
    }
    return a;
  }
  return DbError{"no free account id after several draws"};
}

DbResult<std::optional<std::string>> login(Session& s, int64_t id, const std::string& password,
                                           int64_t ttlSeconds) {
  DB_TRY(rows, s.query("SELECT secret_hash FROM accounts WHERE id = $1", {id}));
  // Hash even for an unknown id so both refusals take the same time.
  std::string given = sha256(password);
  std::string stored = rows.empty() ? std::string(32, '\0') : rows[0].text(0);
  if (rows.empty() || !constantTimeEqual(given, stored)) return std::optional<std::string>{};
  std::string pass = randomSecret();
  DB_TRY(updated, s.query("UPDATE accounts SET pass_hash = $2, pass_expires = $3 WHERE id = $1",
                          {id, Blob{sha256(pass)}, nowMillis() + ttlSeconds * 1000}));
  // No row changed means the account went away after the read above, so no pass is handed out.
  if (updated.affected != 1) return std::optional<std::string>{};
  return std::optional<std::string>{pass};
}

Statement passQuery(int64_t id) {
  return {"SELECT pass_hash, pass_expires, coins FROM accounts WHERE id = $1", {id}};
}

// A missing account also reads as 0, so the balance means something only once passMatches has
// accepted the same rows.
int64_t passBalance(const Rows& rows) { return rows.empty() ? 0 : rows[0].integer(2); }

bool passMatches(const Rows& rows, const std::string& pass) {
  // pass_hash is NULL until the first login, and no pass can match then.
  if (rows.empty() || rows[0].isNull(0)) return false;
  // The end is exclusive: a pass issued at 1,000,000 ms for 60 seconds is refused from 1,060,000
  // ms on.
  if (rows[0].integer(1) <= nowMillis()) return false;
  return constantTimeEqual(sha256(pass), rows[0].text(0));
}

DbResult<bool> checkPass(Session& s, int64_t id, const std::string& pass) {
  Statement st = passQuery(id);
  return s.query(st.sql, st.params).map([&](const Rows& rows) { return passMatches(rows, pass); });
}

DbResult<bool> setMail(Session& s, int64_t id, const std::string& mail) {
  return transact<Rows>(s, [&](Session& tx) {
           return tx.query("UPDATE accounts SET mail = $2 WHERE id = $1", {id, mail});
         }).map([](const Rows& r) { return r.affected == 1; });
}

}  // namespace server
