// The cost of one game frame in free play, in room 10 with a drawer open and the detail window
// animating, at 540 x 960 and 1080 x 1920, and in the rooms that draw the most (a room number
// and a play; the counter says how many drawables the frame drew), against the title scene's
// frame at the same sizes (the baseline); and the time from "New game" to the first room on
// screen with story skip on.
// Everything runs headless on the built assets, as the program does: the root scene, the real
// screen scenes, the software renderer into a framebuffer of the screen's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "bench/game/game_run.h"
#include "engine/platform/paths.h"
#include "src/game/detail_window.h"
#include "src/game/drawer_rooms.h"
#include "src/game/game_main_scene.h"
#include "src/game/quiz_bg.h"
#include "src/game/quiz_data.h"
#include "src/state/global_data.h"

namespace {

using wardrobe_bench::Run;

void BM_TitleFrame(benchmark::State& state) {
  GlobalData::ResetSaveData();
  Run run(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) run.Frame();
}

void BM_GameFrameDrawerOpenDetailAnimating(benchmark::State& state) {
  GlobalData::ResetSaveData();
  Run run(int(state.range(0)), int(state.range(1)));
  run.EnterRoom10DrawerOpen();
  DetailWindow* window = run.Game()->m_detailWindow.get();
  for (auto _ : state) {
    // Keep the window sliding: open it, and close it again as soon as it is open.
    if (window->m_status == DETAIL_STATUS_NON) run.Game()->StartDetailWindow(GameMainScene::ITEM_ID_ZUBON1);
    else if (window->IsDraw()) run.Game()->CloseDetailWindow(false);
    run.Frame();
  }
  state.counters["drawerOpen"] = run.Game()->m_quiz->GetBG()->node().findChild("Drawer0/Open")->activeSelf();
}

// A room in free play at 540 x 960, in the first play (0) or the second (1) with every card of
// room 11 taken, so that its tie shows as well.
void BM_RoomFrame(benchmark::State& state) {
  GlobalData::ResetSaveData();
  if (state.range(1)) {
    GlobalData::SetFlag(FLAG_ID_CLEAR);
    GlobalData::SetFlag(FLAG_ID_SCRIPT_SP_001);
    GlobalData::SetFlag(FLAG_ID_BG011_ITEM);
  }
  Run run(540, 960);
  GlobalData::SetFlag(FLAG_ID_SCRIPT_001);
  run.EnterGame();
  run.Game()->ChangeBG(int(state.range(0)));
  run.Frames(60);
  for (auto _ : state) run.Frame();
  state.counters["drawn"] = run.render->drawnLastFrame();
}

void BM_NewGameToFirstRoom(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    GlobalData::ResetSaveData();
    auto run = std::make_unique<Run>(540, 960);
    state.ResumeTiming();
    int frames = run->EnterGame();
    state.PauseTiming();
    state.counters["frames"] = frames;
    run.reset();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_TitleFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameDrawerOpenDetailAnimating)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomFrame)->Args({8, 1})->Args({63, 1})->Args({71, 0})->Args({34, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewGameToFirstRoom)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
