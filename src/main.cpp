// wardrobe: the game. Runs in a window, or headless under the automation harness.
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/app/app.h"
#include "engine/harness/harness.h"
#include "engine/assets/assets.h"
#include "src/frame/frame_state.h"
#include "src/state/table_assets.h"

namespace {

// Printed for --help with the harness's own usage text added behind it. The defaults named here
// are only words, so a changed default has to be changed here as well.
const std::string kHelp = R"(wardrobe - an escape-room game

Usage: wardrobe [options]

Options:
  --headless         run without a window or audio device: fixed frame time, software
                     rendering into an offscreen framebuffer (for tests and automation)
  --script FILE      drive the game with an automation script ("-" reads standard input);
                     works headless and in a window
  --frames N         stop after N frames (headless runs need --script or --frames)
  --data-dir DIR     keep this run's save files in DIR instead of the user's data folder
  --screen WxH       the screen size in pixels the game fits itself to (default 540x960)
  --vsync N          present every N-th vertical blank, 1 to 4 (headless: N/60 s a frame)
  --renderer R       how the window draws: gpu (default; at the window's own pixels, software
                     where there is no GPU) or software (stretched); headless is software
  --assets DIR       the built assets (default: ../assets beside the program)
  --root SCENE       the scene loaded first, for the whole run (default: MainScene)
  -h, --help         show this help

)";

}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine cl = engine::parseCommandLine(argc, argv, kHelp + engine::Harness::usage());
  if (cl.exit) return cl.exitStatus;
  // Filled in before the start-up callback reads it, so loadRoot gets a scene name even when
  // --root is not given.
  if (cl.options.rootScene.empty()) cl.options.rootScene = "MainScene";
  // Null until the start-up callback has run. The state callback captures the variable by
  // reference, so it sees the engine once that is set, and passes null to StateJson if it is
  // called earlier.
  engine::Engine* running = nullptr;
  return engine::runApp(
      cl.options,
      [&](engine::Engine& e) -> engine::Status {
        running = &e;
        // The string and outfit tables load by key through the asset service.
        if (auto* assets = e.service<engine::Assets>()) state::UseAssetsForTables(*assets);
        // The tables are hooked up before this call, so code that runs while the root scene loads
        // can already look up strings and outfits. The load's status is handed back to runApp as
        // the result of start-up.
        return e.scenes().loadRoot(cl.options.rootScene);
      },
      [&] { return frame::StateJson(running); });
}
