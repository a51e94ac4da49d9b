// The program around the engine: picks a backend, wires input, framebuffer, services and the
// harness, and runs frames as callbacks driven from outside (init, event, iterate, quit).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/result.h"
#include "engine/platform/backend.h"
#include "engine/render/bitmap.h"

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct InputEvent;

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

// The program as callbacks, the way phone and browser platforms drive it: init once, event for
// each input event the platform delivers, iterate once a frame until it says Exit, then quit.
// The desktop and headless drivers (runApp) poll their event sources (the window or the
// headless backend, then the harness script) inside iterate instead.
class App {
 public:
  enum class Next { Continue, Exit };

  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Reads the harness script, opens the backend, creates the engine and its services and runs
  // `init` (which loads the first scene and sets up the game's services). `state` is the
  // "state" object of harness dumps. Exit after a start-up error (logged).
  Next init(const std::function<Status(Engine&)>& init, std::function<nlohmann::json()> state = {});
  // One input event from the platform, for the next frame.
  void event(const InputEvent& e);
  // One frame: polls the event sources, runs the frame, presents it. Exit when the window
  // closed, the game quit, the script ended the run or --frames ran out.
  Next iterate();
  // The platform is sending the app to the background or may end it without another frame:
  // finishes the queued writes now (bounded; logged when they cannot finish).
  void background();
  // Finishes the queued writes (as background() does), then tears the services and the engine
  // down; returns the process exit status (1 after a failed expectation or a start-up error).
  int quit();

 private:
  struct Running;
  void finishWrites(const char* when);
  AppOptions options_;
  std::unique_ptr<Running> running_;
  int status_ = 0;
  int frames_ = 0;
};

// The desktop and headless driver: init, iterate until Exit, quit. Returns the exit status.
int runApp(const AppOptions& options, const std::function<Status(Engine&)>& init,
           const std::function<nlohmann::json()>& state = {});

// Where the built assets are: $WARDROBE_ASSET_DIR, else ../assets beside the executable.
std::filesystem::path defaultAssetDir(const char* argv0);

}  // namespace engine
