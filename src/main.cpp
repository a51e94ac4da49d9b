// wardrobe: the game. Runs in a window, or headless under the automation harness.
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app.h"
#include "engine/assets/assets.h"
#include "src/frame/frame_state.h"
#include "src/state/table_assets.h"

namespace {

constexpr const char* kHelp = R"(wardrobe - an escape-room game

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
  --assets DIR       the built assets (default: ../assets beside the program)
  --root SCENE       the scene loaded first, for the whole run (default: MainScene)
  -h, --help         show this help

Automation script, one command per line ("#" starts a comment):
  frames N                    run N frames
  tap PATH                    press and release the primary pointer on a node's centre
  drag PATH DX DY             press on a node, move by DX, DY screen pixels, release
  key NAME                    press and release a key (Return, Backspace, Left, A, ...)
  type TEXT                   type text (quote it when it holds spaces)
  until CONDITION [within N]  run frames until CONDITION holds (at most N, default 600)
  expect CONDITION            fail unless CONDITION holds now
  screenshot FILE.png         save the last presented frame
  dump FILE.json              write the loaded scenes, the node tree and the game state
  quit [STATUS]               end the run

Conditions (each may start with "not"):
  exists PATH | active PATH | inactive PATH | scene NAME
  text PATH = "TEXT" | text PATH ~ "PART" | state /json/pointer = VALUE
PATH names nodes from a scene root separated by "/"; a single name finds the first active
node of that name. A failed expect, an until that runs out or a script error ends the run
with status 1 and names the line and the reason.
)";

}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine cl = engine::parseCommandLine(argc, argv, kHelp);
  if (cl.exit) return cl.exitStatus;
  if (cl.options.rootScene.empty()) cl.options.rootScene = "MainScene";
  engine::Engine* running = nullptr;
  return engine::runApp(
      cl.options,
      [&](engine::Engine& e) -> engine::Status {
        running = &e;
        // The string and outfit tables load by key through the asset service.
        if (auto* assets = e.service<engine::Assets>()) state::UseAssetsForTables(*assets);
        return e.scenes().loadRoot(cl.options.rootScene);
      },
      [&] { return frame::StateJson(running); });
}
