#include "server/store/migrate.h"

#include "engine/core/log.h"
#include "server/core/clock.h"
#include "server/store/transaction.h"

namespace server {
namespace {

bool applied(Session& s, int version) {
  auto r = s.query("SELECT 1 FROM schema_migrations WHERE version = $1", {int64_t{version}});
  auto* rows = std::get_if<Rows>(&r);
  return rows && !rows->empty();
}

}  // namespace

engine::Status migrate(Database& db) {
  auto session = db.open();
  if (!session) return engine::Error{"cannot open the database to migrate it"};
  Session& s = *session;
  auto made = s.script(
      "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
      "applied_at BIGINT NOT NULL)");
  if (auto* e = std::get_if<DbError>(&made)) {
    // A concurrent creator may have won; the table is there either way if the next read works.
    if (!std::holds_alternative<Rows>(s.query("SELECT 1 FROM schema_migrations", {}))) {
      return engine::Error{e->message};
    }
  }
  for (const Migration& m : migrationsFor(db.dialect())) {
    if (applied(s, m.version)) continue;
    auto r = transact<Rows>(s, [&](Session& tx) -> DbResult<Rows> {
      auto done = tx.query("SELECT 1 FROM schema_migrations WHERE version = $1",
                           {int64_t{m.version}});
      if (auto* e = std::get_if<DbError>(&done)) return *e;
      if (!std::get<Rows>(done).empty()) return Rows{};
      auto ran = tx.script(m.sql);
      if (auto* e = std::get_if<DbError>(&ran)) return *e;
      return tx.query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                      {int64_t{m.version}, nowSeconds()});
    });
    if (auto* e = std::get_if<DbError>(&r)) {
      if (applied(s, m.version)) continue;
      return engine::Error{"migration " + std::to_string(m.version) + " failed: " + e->message};
    }
    engine::log::info("database migrated to version ", m.version);
  }
  return engine::Status::success();
}

}  // namespace server
