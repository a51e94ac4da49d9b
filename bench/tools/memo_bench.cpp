// The memo pad's drawing cost on the pad's page (480 x 640): a 200-texel stroke with the
// 16-texel pen, cut into the frames a finger moving 10 texels a frame makes, each frame
// stamping its line and reloading the texture once; a whole 200-texel flick in one frame; and
// the baseline, one plain copy of the page's bytes into the texture. The memory counters give
// the ten pages and the snapshots against 20 page sizes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/render/render.h"
#include "src/tools/memo_canvas.h"

namespace {

constexpr int kW = 480, kH = 640;

MemoCanvas Pad() {
  MemoCanvas pad(kW, kH, MemoPixels(size_t(kW) * kH, 0xFFFFFFFFu));
  pad.m_setDot = 2;  // 16 texels
  return pad;
}

// One frame of the stroke: the line from the last texel to the finger, then the reload.
void BM_StrokeFrame(benchmark::State& state) {
  MemoCanvas pad = Pad();
  auto texture = engine::Texture::create(kW, kH);
  const int step = int(state.range(0));
  int x = 100, y = 100, i = 0;
  for (auto _ : state) {
    // 200 texels to the right and up, then back: the stroke never leaves the page.
    const int dir = (i++ / (200 / step)) % 2 ? -1 : 1;
    const int nx = x + dir * step, ny = y + dir * step / 2;
    pad.SetColorLine(x, y, nx, ny);
    pad.LoadInto(*texture);
    benchmark::DoNotOptimize(texture->bitmap().pixels.data());
    x = nx, y = ny;
  }
}
BENCHMARK(BM_StrokeFrame)->Arg(10)->Arg(200);

// The baseline: the page's bytes copied into the texture as they are.
void BM_PagePlainCopy(benchmark::State& state) {
  MemoCanvas pad = Pad();
  auto texture = engine::Texture::create(kW, kH);
  for (auto _ : state) {
    std::memcpy(texture->bitmap().pixels.data(), pad.Page().data(), pad.Page().size() * sizeof(MemoTexel));
    texture->apply();
    benchmark::DoNotOptimize(texture->bitmap().pixels.data());
  }
}
BENCHMARK(BM_PagePlainCopy);

// Taking a snapshot (before every stroke): a copy into a preallocated slot.
void BM_Snapshot(benchmark::State& state) {
  MemoCanvas pad = Pad();
  for (auto _ : state) pad.SetNextUndoClass();
  const double page = double(kW) * kH * sizeof(MemoTexel);
  state.counters["pixel_bytes"] = double(pad.PixelBytes());
  state.counters["vs_20_pages"] = double(pad.PixelBytes()) / (20 * page);
}
BENCHMARK(BM_Snapshot);

}  // namespace

BENCHMARK_MAIN();
