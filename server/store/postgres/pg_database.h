// PostgreSQL (and PostgreSQL-compatible distributed engines) behind the storage interface, over
// libpq. Each session is one connection with its own cache of prepared statements.
#pragma once

#include <memory>
#include <string>

#include "engine/core/result.h"
#include "server/store/database.h"

namespace server {

engine::Result<std::shared_ptr<Database>> openPostgres(const std::string& url);

}  // namespace server
