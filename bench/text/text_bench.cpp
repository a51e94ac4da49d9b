// Laying out one 40-character line (Japanese, English) against shaping the same text with
// plain HarfBuzz and a font kept between calls. "Cached" layouts repeat the same text, so
// shaped runs come from the cache; "Cold" ones drop every cache first.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <hb.h>

#include "engine/text/text.h"

namespace {

const char* const kJapanese = "ワードローブの鍵を見つけて部屋から脱出しよう。猫の服を探してカードを全部集めよう";
const char* const kEnglish = "Find the key, open the wardrobe, escape.";

std::filesystem::path fontDir() {
  const char* assets = std::getenv("WARDROBE_ASSET_DIR");
  return std::filesystem::path(assets && *assets ? assets : WARDROBE_BENCH_ASSET_DIR) / "fonts";
}

engine::text::TextSystem& textSystem() {
  static std::unique_ptr<engine::text::TextSystem> system = [] {
    auto loaded = engine::text::TextSystem::load(fontDir());
    if (!loaded) {
      fprintf(stderr, "%s\n", loaded.error().message.c_str());
      std::exit(1);
    }
    return std::move(loaded.value());
  }();
  return *system;
}

engine::text::TextStyle style(const char* language) {
  engine::text::TextStyle s;
  s.fontSize = 32;
  s.language = language;
  s.wrap = false;
  return s;
}

// The baseline: one face, one hb_font made once, one buffer reused.
struct PlainShaper {
  explicit PlainShaper(const std::string& file, unsigned index) {
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, index);
    font = hb_font_create(face);
    hb_font_set_scale(font, 32 * 64, 32 * 64);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    buffer = hb_buffer_create();
  }
  ~PlainShaper() {
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
  }
  unsigned shape(const char* text) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text, -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    return hb_buffer_get_length(buffer);
  }
  hb_font_t* font;
  hb_buffer_t* buffer;
};

void BM_HarfBuzzJapanese(benchmark::State& state) {
  PlainShaper shaper((fontDir() / "NotoSansCJK-Regular.ttc").string(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(shaper.shape(kJapanese));
}

void BM_HarfBuzzEnglish(benchmark::State& state) {
  PlainShaper shaper((fontDir() / "NotoSans-Regular.ttf").string(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(shaper.shape(kEnglish));
}

void layoutCached(benchmark::State& state, const char* text, const char* language) {
  auto& sys = textSystem();
  auto s = style(language);
  sys.layout(text, s, {540, 60});
  for (auto _ : state) benchmark::DoNotOptimize(sys.layout(text, s, {540, 60}));
}

void layoutCold(benchmark::State& state, const char* text, const char* language) {
  auto& sys = textSystem();
  auto s = style(language);
  for (auto _ : state) {
    sys.clearCaches();
    benchmark::DoNotOptimize(sys.layout(text, s, {540, 60}));
  }
}

// The same line wrapped in a message window's width, so line breaking is part of the figure.
void layoutWrapped(benchmark::State& state, const char* text, const char* language) {
  auto& sys = textSystem();
  auto s = style(language);
  s.wrap = true;
  sys.layout(text, s, {420, 200});
  for (auto _ : state) benchmark::DoNotOptimize(sys.layout(text, s, {420, 200}));
}

void BM_LayoutJapaneseCached(benchmark::State& state) { layoutCached(state, kJapanese, "ja"); }
void BM_LayoutJapaneseWrappedCached(benchmark::State& state) { layoutWrapped(state, kJapanese, "ja"); }
// A text seen for the first time (a typed story line): shaping and phrase breaking from scratch.
void BM_LayoutJapaneseWrappedCold(benchmark::State& state) {
  auto& sys = textSystem();
  auto s = style("ja");
  s.wrap = true;
  for (auto _ : state) {
    sys.clearCaches();
    benchmark::DoNotOptimize(sys.layout(kJapanese, s, {420, 200}));
  }
}
void BM_LayoutEnglishWrappedCached(benchmark::State& state) { layoutWrapped(state, kEnglish, "en"); }
void BM_LayoutJapaneseCold(benchmark::State& state) { layoutCold(state, kJapanese, "ja"); }
void BM_LayoutEnglishCached(benchmark::State& state) { layoutCached(state, kEnglish, "en"); }
void BM_LayoutEnglishCold(benchmark::State& state) { layoutCold(state, kEnglish, "en"); }

// The layout service as a ruby row uses it: every character's position on one line.
void BM_MeasureJapaneseCached(benchmark::State& state) {
  auto& sys = textSystem();
  auto s = style("ja");
  for (auto _ : state) benchmark::DoNotOptimize(sys.measureLine(kJapanese, s, {540, 60}));
}

// Drawing a laid-out line once its glyphs are cached.
void BM_RenderJapaneseCached(benchmark::State& state) {
  auto& sys = textSystem();
  auto layout = sys.layout(kJapanese, style("ja"), {1400, 60});
  engine::Bitmap target(1400, 60);
  for (auto _ : state) sys.render(layout, target);
}

BENCHMARK(BM_HarfBuzzJapanese);
BENCHMARK(BM_LayoutJapaneseCached);
BENCHMARK(BM_LayoutJapaneseCold);
BENCHMARK(BM_LayoutJapaneseWrappedCached);
BENCHMARK(BM_LayoutJapaneseWrappedCold);
BENCHMARK(BM_HarfBuzzEnglish);
BENCHMARK(BM_LayoutEnglishCached);
BENCHMARK(BM_LayoutEnglishCold);
BENCHMARK(BM_LayoutEnglishWrappedCached);
BENCHMARK(BM_MeasureJapaneseCached);
BENCHMARK(BM_RenderJapaneseCached);

}  // namespace

BENCHMARK_MAIN();
