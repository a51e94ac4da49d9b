// The dress-up shop against the title, headless at 540 x 960 on the built assets and a real
// seeded wardrobe-server on SQLite:
//   BM_TitleStart  from loading the root scene to the title waiting for the player
//   BM_ShopEnter   from the title's shop button to the shop waiting with both characters
//                  dressed (content cached, account saved): version check, login, GetData
//   BM_TitleFrame  one frame of the title
//   BM_ShopFrame   one frame of the shop with both characters and the coin shop window open
// The two start figures are wall time including the fades (0.5 s of game time each, run as
// fast as the frames go) and the server's replies over loopback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "bench/support/headless_game.h"
#include "engine/platform/paths.h"
#include "src/dressup/kigae_scene.h"
#include "src/state/global_data.h"
#include "src/title/title_scene.h"
#include "tests/support/server_process.h"

namespace {

// One headless run of the game, talking to the server.
struct Game : wardrobe_bench::HeadlessGame {
  Game() : HeadlessGame(540, 960, true) {}
  template <class F>
  void Until(F done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) {
        TitleScene* title = Title();
        KigaeScene* shop = Shop();
        std::fprintf(stderr, "bench_dressup: the game did not get there within 30 s (title phase %d, shop phase %d)\n",
                     title ? title->m_phase : -1, shop ? shop->m_phase : -1);
        std::abort();
      }
      Frame();
      std::this_thread::yield();
    }
  }
  TitleScene* Title() { return Controller<TitleScene>("TitleScene", "Title"); }
  KigaeScene* Shop() { return Controller<KigaeScene>("KigaeScene", "Kigae"); }
  void UntilTitle() {
    Until([&] { return Title() && Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE && Title()->IsBWOIEnd(); });
  }
  // From the title into the shop; the first time also downloads the group and makes the account.
  void EnterShop() {
    Title()->ButtonClick(2);
    Until([&] {
      if (Shop()) return Shop()->m_phase == KIGAE_PARENT_SCENE_WAIT_PHASE;
      TitleScene* title = Title();
      if (!title) return false;
      auto* acount = dynamic_cast<TevAcount*>(title->GetTevAcount());
      engine::Node* window = eng->scenes().findNode("PurposeWindow");
      auto* purpose = window ? window->getComponent<PurposeWindow>() : nullptr;
      bool asking = purpose && purpose->m_status == PURPOSE_STATUS_BUTTON_WAIT;
      if (asking && title->m_phase == TITLE_SCENE_CHECK_DOWNLOAD_WAIT_PHASE) {
        Tap(*window->findDeep("Button2_0"));
      } else if (asking && title->m_phase == TITLE_SCENE_CHECK_DOWNLOAD_OK_PHASE) {
        Tap(*window->findDeep("WindowText"));
      } else if (acount && acount->IsLoginBG() && !acount->IsNet()) {
        acount->OnAccountBtn(0);
      }
      return false;
    });
  }
};

// The server, the data folder and the cache for the whole run.
struct World {
  TempDir data, cache;
  std::unique_ptr<wardrobe_test::SqliteServer> server;
  World() {
    setenv("WARDROBE_BIN_DIR", WARDROBE_BENCH_BIN_DIR, 0);  // the server helper's binary
    server = std::make_unique<wardrobe_test::SqliteServer>(
        std::vector<std::string>{"--content", std::string(WARDROBE_BENCH_ASSET_DIR) + "/groups"});
    auto seeded = wardrobe_test::runProcess({wardrobe_test::serverBinary(), "admin", "--db",
                                             server->dbUrl(), "seed",
                                             std::string(WARDROBE_BENCH_SOURCE_DIR) + "/content/server/seed.json"});
    if (seeded.status != 0 || server->port() == 0) std::abort();
    setenv("WARDROBE_SERVER_URL", server->url().c_str(), 1);
    engine::platform::setDataDir(data.path());
    engine::platform::setCacheDir(cache.path());
    // A cleared game, which the boot reads back.
    GlobalData::SetFlag(FLAG_ID_CLEAR);
    GlobalData::SetFlag(FLAG_ID_SCRIPT_001);
    std::vector<uint8_t> save = GlobalData::GetSaveBin();
    std::ofstream(data.path() / "save.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(save.data()), static_cast<std::streamsize>(save.size()));
    // One entry that downloads the group and makes the account, so that the figures below are
    // those of a returning player.
    Game first;
    first.UntilTitle();
    first.EnterShop();
  }
};
World& TheWorld() {
  static World world;
  return world;
}

void BM_TitleStart(benchmark::State& state) {
  TheWorld();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Game game;
    game.UntilTitle();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_TitleStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShopEnter(benchmark::State& state) {
  TheWorld();
  for (auto _ : state) {
    Game game;
    game.UntilTitle();
    auto t0 = std::chrono::steady_clock::now();
    game.EnterShop();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_ShopEnter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TitleFrame(benchmark::State& state) {
  TheWorld();
  Game game;
  game.UntilTitle();
  for (auto _ : state) game.Frame();
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

void BM_ShopFrame(benchmark::State& state) {
  TheWorld();
  Game game;
  game.UntilTitle();
  game.EnterShop();
  game.Shop()->OnBuyBtn();
  for (auto _ : state) game.Frame();
}
BENCHMARK(BM_ShopFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
