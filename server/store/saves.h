// The cloud copy of a player's progress: the last blob sent, whole.
#pragma once

#include <optional>
#include <string>

#include "server/store/database.h"

namespace server {

DbResult<bool> putSave(Session& s, int64_t account, const std::string& blob);
DbResult<std::optional<std::string>> getSave(Session& s, int64_t account);

}  // namespace server
