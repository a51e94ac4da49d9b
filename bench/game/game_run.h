// The game on the built assets in a data folder of the run's own, waited until the title is up,
// for the game benchmarks.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/support/headless_game.h"
#include "engine/platform/paths.h"
#include "src/game/drawer_rooms.h"
#include "src/game/game_main_scene.h"
#include "src/game/quiz_bg.h"
#include "src/game/quiz_data.h"
#include "src/state/global_data.h"

namespace wardrobe_bench {

// A data folder of the run's own, made before the game and removed after it.
struct DataDir {
  DataDir() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    engine::platform::setDataDir(path);
  }
  ~DataDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("wardrobe_game_bench_" + std::to_string(::getpid()));
};

// The game in its own data folder, waited until the title is up.
class Run : private DataDir, public wardrobe_bench::HeadlessGame {
 public:
  Run(int width, int height) : HeadlessGame(width, height) {
    Until([&] { return Root() && Root()->m_scene == "TitleScene"; });
    Frames(60);
  }
  template <class F>
  int Until(F done, int limit = 3000) {
    int n = 0;
    for (; n < limit && !done(); ++n) Frame();
    return n;
  }
  GameMainScene* Game() { return Controller<GameMainScene>("GameMainScene", "Game"); }
  // Free play in room 10 with its top drawer open (it opens by itself once its lock is solved).
  void EnterRoom10DrawerOpen() {
    GlobalData::SetFlag(FLAG_ID_SCRIPT_001);
    GlobalData::SetFlag(FLAG_ID_BG052_CLEAR);
    EnterGame();
    Game()->ChangeBG(10);
    Frames(60);
    auto* room = dynamic_cast<DrawerRoom*>(Game()->m_quiz->GetBG());
    if (room && !room->m_hikidashiData[0].IsOpen()) room->OnClick(0);
  }
  // "New game" as the title does it, with story skip on; returns the frames until room 1 shows.
  int EnterGame() {
    GlobalData::SetScriptSkipFlag(true);
    Root()->NextScene("GameMainScene");
    return Until([&] {
      GameMainScene* g = Game();
      return g && g->m_phase == GAME_PARENT_SCENE_WAIT_PHASE && g->m_quiz->GetBgNo() > 0;
    });
  }
};

}  // namespace wardrobe_bench
