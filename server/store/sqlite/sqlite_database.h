// SQLite behind the storage interface: one database file in WAL mode, one connection per
// session. Writers take the write lock at BEGIN (BEGIN IMMEDIATE), so write transactions are
// serial and never fail half-way on a lock upgrade.
#pragma once

#include <memory>
#include <string>

#include "engine/core/result.h"
#include "server/store/database.h"

namespace server {

engine::Result<std::shared_ptr<Database>> openSqlite(const std::string& path);

}  // namespace server
