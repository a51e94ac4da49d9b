// The program around the engine: picks a backend, wires input, framebuffer and harness, and
// drives frames from outside in the app-callback style mobile platforms use (init once, then
// one iterate per frame until quit).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/result.h"
#include "engine/platform/backend.h"
#include "engine/render/bitmap.h"

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Input;

// The framebuffer that cameras without a render texture draw into; the backend presents it.
struct Display {
  Bitmap framebuffer;
};


struct AppOptions {
  bool headless = false;
  std::filesystem::path assetDir;
  std::filesystem::path dataDir;  // empty: the platform default
  std::string script;             // harness script file, "-" for standard input, empty for none
  std::optional<int> frames;      // headless: stop after this many frames
  std::string rootScene;          // the first scene, loaded for the whole run (--root)
  BackendConfig backend;
};

// The parsed command line of a game program; prints help or errors itself.
struct CommandLine {
  AppOptions options;
  bool exit = false;  // --help was shown or the arguments were wrong
  int exitStatus = 0;
};
CommandLine parseCommandLine(int argc, char** argv, const std::string& programHelp);

// Runs the program: `init` loads the first scene and sets up the game's services, then frames
// run until the window closes, the game quits or the harness script ends. Returns the process
// exit status (1 after a failed expectation or a start-up error).
int runApp(const AppOptions& options, const std::function<Status(Engine&)>& init,
           const std::function<nlohmann::json()>& state = {});

// Where the built assets are: $WARDROBE_ASSET_DIR, else ../assets beside the executable.
std::filesystem::path defaultAssetDir(const char* argv0);

}  // namespace engine
