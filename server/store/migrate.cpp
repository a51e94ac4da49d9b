/*
 * Brings the database schema up to date at startup. Each migration runs in its own transaction
 * together with the row that records its version, so a failure leaves the earlier ones in place
 * and the next start resumes after them.
 */
#include "server/store/migrate.h"

#include "engine/core/log.h"
#include "server/core/clock.h"
#include "server/store/transaction.h"

namespace server {
namespace {

// A failed read counts as not applied; the migration is then attempted and reports its own error.
bool applied(Session& s, int version) {
  auto r = s.query("SELECT 1 FROM schema_migrations WHERE version = $1", {int64_t{version}});
  return r.ok() && !r.value().empty();
}

}  // namespace

engine::Status migrate(Database& db) {
  auto session = db.open();
  if (!session) return engine::Error{"cannot open the database to migrate it"};
  Session& s = *session;
  auto made = s.script(
      "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
      "applied_at BIGINT NOT NULL)");
  if (!made.ok()) {
    // A concurrent creator may have won; the table is there either way if the next read works.
    if (!s.query("SELECT 1 FROM schema_migrations", {}).ok()) {
      return engine::Error{made.error().message};
    }
  }
  for (const Migration& m : migrationsFor(db.dialect())) {
    if (applied(s, m.version)) continue;
    auto r = transact<Rows>(s, [&](Session& tx) -> DbResult<Rows> {
      // Looks again inside the transaction, because another server process may have applied this
      // version since the check above. An empty result then ends the unit without running the
      // script a second time.
      DB_TRY(done, tx.query("SELECT 1 FROM schema_migrations WHERE version = $1",
                            {int64_t{m.version}}));
      if (!done.empty()) return Rows{};
      DB_CHECK(tx.script(m.sql));
      return tx.query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                      {int64_t{m.version}, nowSeconds()});
    });
    if (!r.ok()) {
      // A failure is harmless if another process completed this version meanwhile, so the loop
      // moves on; otherwise it stops, since later versions may build on this one.
      if (applied(s, m.version)) continue;
      return engine::Error{"migration " + std::to_string(m.version) + " failed: " + r.error().message};
    }
    engine::log::info("database migrated to version ", m.version);
  }
  return engine::Status::success();
}

}  // namespace server
