// (b) 100 texture loads by key through the asset service and the engine's frames, against
// reading and decoding the same files directly on the calling thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCount = 100;
constexpr int kSide = 256;

// 100 different 256 x 256 pictures with soft gradients and some noise, like sprite art.
struct PictureFolder {
  fs::path dir;
  std::vector<fs::path> files;
  PictureFolder() {
    dir = fs::temp_directory_path() / ("wardrobe-bench-assets-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "art");
    std::mt19937 rng(7);
    std::vector<fs::path> rel;
    for (int i = 0; i < kCount; ++i) {
      engine::Bitmap b(kSide, kSide);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          uint8_t* p = b.at(x, y);
          p[0] = static_cast<uint8_t>(x + i);
          p[1] = static_cast<uint8_t>(y * 2 + i);
          p[2] = static_cast<uint8_t>((x ^ y) + (rng() & 15));
          p[3] = (x - kSide / 2) * (x - kSide / 2) + (y - kSide / 2) * (y - kSide / 2) < 110 * 110 ? 255 : 0;
        }
      fs::path r = "art/pic" + std::to_string(i) + ".png";
      (void)engine::savePng(b, dir / r);
      rel.push_back(r);
      files.push_back(dir / r);
    }
    auto index = engine::AssetIndex::fromFiles(rel);
    std::ofstream(dir / "index.json") << index->toJson();
  }
  ~PictureFolder() { fs::remove_all(dir); }
};

PictureFolder& pictures() {
  static PictureFolder folder;
  return folder;
}

void BM_TextureLoadsDirect(benchmark::State& state) {
  auto& folder = pictures();
  for (auto _ : state) {
    for (const auto& f : folder.files) {
      auto t = engine::loadTexture(f);
      if (!t) state.SkipWithError(t.error().message.c_str());
      benchmark::DoNotOptimize(t);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TextureLoadsDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: worker threads of the engine's work queue.
void BM_TextureLoadsByKey(benchmark::State& state) {
  auto& folder = pictures();
  engine::Engine eng{engine::EngineConfig{folder.dir, static_cast<int>(state.range(0))}};
  engine::Assets assets(eng);
  std::vector<engine::AssetHandle> loads;
  for (auto _ : state) {
    loads.clear();
    for (int i = 0; i < kCount; ++i) loads.push_back(assets.loadTexture("pic" + std::to_string(i)));
    int done = 0;
    while (done < kCount) {
      eng.frame(1.0f / 60);
      done = 0;
      for (const auto& l : loads) done += l->done;
      // Frames 0.1 ms apart: the main thread idles between frames instead of spinning, which
      // would take the worker's core (hyper-threads) and measure the spin, not the loads.
      if (done < kCount) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (const auto& l : loads) {
      if (l->failed) state.SkipWithError(l->error.c_str());
      assets.release(l);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TextureLoadsByKey)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
