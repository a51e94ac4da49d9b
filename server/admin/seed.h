// A seed file: the shop catalogue, the campaign, coin codes and banners in one JSON file.
// Loading is idempotent: rows are added or updated, codes already present keep their counts.
// Picture paths in the file are relative to the file's folder.
#pragma once

#include <string>

#include "engine/core/result.h"
#include "server/store/database.h"

namespace server {

engine::Status loadSeed(Session& s, const std::string& path);
engine::Result<std::string> readFile(const std::string& path);

}  // namespace server
