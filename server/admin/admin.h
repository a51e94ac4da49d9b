// `wardrobe-server admin --db URL COMMAND ...`: the operator's commands for the catalogue,
// codes, campaign, banners and a player's coins, and loading a seed file.
#pragma once

#include <string>
#include <vector>

#include "server/core/settings.h"

namespace server {

// Runs one command; the exit status of the program.
int runAdmin(const Settings& settings, const std::vector<std::string>& args);

std::string adminHelp();

}  // namespace server
