// Brings a database to the newest schema. Each migration runs once, in its own transaction,
// and is recorded in schema_migrations; several processes starting at once are safe, because
// the loser of the race finds the version recorded and moves on.
#pragma once

#include "engine/core/result.h"
#include "server/store/database.h"

namespace server {

struct Migration {
  int version;
  const char* sql;
};

// The migrations of one dialect, oldest first (generated from server/migrations/<dialect>/).
const std::vector<Migration>& migrationsFor(const std::string& dialect);

engine::Status migrate(Database& db);

}  // namespace server
