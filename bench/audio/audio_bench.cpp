// What the sound card's thread does per buffer of 1024 frames (23 ms), and what the music
// decoder adds: four effects mixed from memory, the title music streamed (its decoding timed
// with it), and the title music opened and decoded whole, as every track was at load before.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "engine/audio/decode.h"
#include "engine/audio/voices.h"

using namespace engine::audio;

namespace {

constexpr int kBuffer = 1024;

std::shared_ptr<const std::vector<uint8_t>> file(const char* name) {
  std::ifstream in(std::string(WARDROBE_ASSETS) + "/audio/" + name, std::ios::binary);
  return std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ClipDataPtr clip(const char* name) {
  auto data = makeClipData(file(name), name);
  return data ? data.value() : nullptr;
}

void MixEffects(benchmark::State& state) {
  ClipDataPtr se = clip("se04_clear.ogg");
  if (!se) return state.SkipWithError("no se04_clear.ogg in the built assets");
  Voices voices;
  for (int i = 0; i < 4; ++i) voices.start(se, true, 0.5f);
  std::vector<int16_t> out(kBuffer * 2);
  for (auto _ : state) {
    voices.mix(out.data(), kBuffer);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(MixEffects);

void MixStreamedMusic(benchmark::State& state) {
  ClipDataPtr music = clip("bgm00_title.ogg");
  if (!music || !music->streamed()) return state.SkipWithError("bgm00_title.ogg is not streamed");
  Voices voices;
  voices.start(music, true, 0.8f);
  std::vector<int16_t> out(kBuffer * 2);
  for (auto _ : state) {
    voices.refill();
    voices.mix(out.data(), kBuffer);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(MixStreamedMusic);

void DecodeMusicWhole(benchmark::State& state) {
  auto bytes = file("bgm00_title.ogg");
  for (auto _ : state) benchmark::DoNotOptimize(decodeWhole(*bytes, "bgm00_title.ogg"));
}
BENCHMARK(DecodeMusicWhole)->Unit(benchmark::kMillisecond);

void OpenMusicForStreaming(benchmark::State& state) {
  auto bytes = file("bgm00_title.ogg");
  for (auto _ : state) benchmark::DoNotOptimize(makeClipData(bytes, "bgm00_title.ogg"));
}
BENCHMARK(OpenMusicForStreaming)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
