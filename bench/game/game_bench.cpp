// The cost of one game frame in free play, in room 10 with a drawer open and the detail window
// animating, at 540 x 960 and 1080 x 1920, against the title scene's frame at the same sizes
// (the baseline); and the time from "New game" to the first room on screen with story skip on.
// Everything runs headless on the built assets, as the program does: the root scene, the real
// screen scenes, the software renderer into a framebuffer of the screen's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/assets/assets.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "engine/platform/paths.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include "src/frame/main_scene_class.h"
#include "src/game/detail_window.h"
#include "src/game/drawer_rooms.h"
#include "src/game/game_main_scene.h"
#include "src/game/quiz_bg.h"
#include "src/game/quiz_data.h"
#include "src/state/global_data.h"
#include "src/state/table_assets.h"

namespace {

constexpr float kDt = 1.0f / 60;

class Run {
 public:
  Run(int width, int height) : framebuffer_(width, height) {
    dir_ = std::filesystem::temp_directory_path() / ("wardrobe_game_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::platform::setDataDir(dir_);
    engine::BackendConfig config;
    config.width = width;
    config.height = height;
    backend_ = engine::createHeadlessBackend(config);
    input_.setScreenSize({float(width), float(height)});
    const char* assets = std::getenv("WARDROBE_ASSET_DIR");
    eng_ = std::make_unique<engine::Engine>(engine::EngineConfig{assets ? assets : WARDROBE_BENCH_ASSET_DIR});
    eng_->provide(&input_);
    eng_->provide(backend_.get());
    render_ = std::make_unique<engine::RenderSystem>(*eng_, framebuffer_);
    events_ = std::make_unique<engine::EventSystem>(*eng_);
    assets_ = std::make_unique<engine::Assets>(*eng_);
    state::UseAssetsForTables(*assets_);
    if (!eng_->scenes().loadRoot("MainScene").ok()) std::abort();
    Until([&] { return Root() && Root()->m_scene == "TitleScene"; });
    Frames(60);
  }
  ~Run() {
    events_.reset();
    render_.reset();
    assets_.reset();
    eng_.reset();
    std::filesystem::remove_all(dir_);
  }
  void Frame() {
    input_.beginFrame();
    eng_->frame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  template <class F>
  int Until(F done, int limit = 3000) {
    int n = 0;
    for (; n < limit && !done(); ++n) Frame();
    return n;
  }
  MainSceneClass* Root() {
    engine::Node* n = eng_->scenes().findNode("MainSceneCamera");
    return n ? n->getComponent<MainSceneClass>() : nullptr;
  }
  GameMainScene* Game() {
    engine::Scene* scene = eng_->scenes().find("GameMainScene");
    engine::Node* n = scene ? scene->findPath("Game") : nullptr;
    return n ? n->getComponent<GameMainScene>() : nullptr;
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

 private:
  std::filesystem::path dir_;
  engine::Input input_;
  engine::Bitmap framebuffer_;
  std::unique_ptr<engine::Backend> backend_;
  std::unique_ptr<engine::Engine> eng_;
  std::unique_ptr<engine::RenderSystem> render_;
  std::unique_ptr<engine::EventSystem> events_;
  std::unique_ptr<engine::Assets> assets_;
};

void BM_TitleFrame(benchmark::State& state) {
  GlobalData::ResetSaveData();
  Run run(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) run.Frame();
}

void BM_GameFrameDrawerOpenDetailAnimating(benchmark::State& state) {
  GlobalData::ResetSaveData();
  Run run(int(state.range(0)), int(state.range(1)));
  GlobalData::SetFlag(FLAG_ID_SCRIPT_001);
  GlobalData::SetFlag(FLAG_ID_BG052_CLEAR);  // the top drawer of room 10 opens by itself
  run.EnterGame();
  run.Game()->ChangeBG(10);
  run.Frames(60);
  auto* room = dynamic_cast<DrawerRoom*>(run.Game()->m_quiz->GetBG());
  if (!room->m_hikidashiData[0].IsOpen()) room->OnClick(0);
  DetailWindow* window = run.Game()->m_detailWindow.get();
  for (auto _ : state) {
    // Keep the window sliding: open it, and close it again as soon as it is open.
    if (window->m_status == DETAIL_STATUS_NON) run.Game()->StartDetailWindow(GameMainScene::ITEM_ID_ZUBON1);
    else if (window->IsDraw()) run.Game()->CloseDetailWindow(false);
    run.Frame();
  }
  state.counters["drawerOpen"] = run.Game()->m_quiz->GetBG()->node().findChild("Drawer0/Open")->activeSelf();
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
BENCHMARK(BM_NewGameToFirstRoom)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
