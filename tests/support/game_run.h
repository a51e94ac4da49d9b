// Runs the real game binary headless on a harness script: the way the tests play as a player
// would, through the program a device starts.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace wardrobe_test {

struct GameRun {
  int status = -1;  // the exit status; -1 when the program did not end by itself
  std::string err;  // what it wrote to stderr
};

// `env` is put before the command as NAME=VALUE words. Stderr goes to the script's name + ".err".
inline GameRun runGame(const std::filesystem::path& dataDir, const std::filesystem::path& script,
                       const std::string& env = "") {
  const std::string errFile = script.string() + ".err";
  const std::string cmd = (env.empty() ? "" : env + " ") + std::getenv("WARDROBE_BIN_DIR") +
                          "/wardrobe --headless --data-dir " + dataDir.string() + " --script " + script.string() +
                          " 2>" + errFile;
  const int raw = std::system(cmd.c_str());
  GameRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::stringstream err;
  err << std::ifstream(errFile).rdbuf();
  run.err = err.str();
  return run;
}

}  // namespace wardrobe_test
