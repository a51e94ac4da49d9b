// The text window's SetText (breaking, tag balancing and ruby placement of a 3-line Japanese
// text with two rubies and a colour tag) against laying out the same characters once with the
// layout service; and a script step over 10,000 records that do not wait against a plain loop
// doing the same work over the same record list.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/text/label.h"
#include "src/script/tev_script.h"
#include "src/script/tev_text.h"

namespace {

// Two newlines give three lines, one for each Main/Ruby label pair that Window builds.
const char* const kText =
    "<ruby=とびら>扉</ruby>のむこうに<color=#E05A4F>あかい はこ</color>がある。\n"
    "<ruby=かぎ>鍵</ruby>はまだ みつからない。\n"
    "もういちど さがしてみよう。";
// The same characters without ruby tags: what the rows show.
const char* const kPlain =
    "扉のむこうに<color=#E05A4F>あかい はこ</color>がある。鍵はまだ みつからない。もういちど さがしてみよう。";

// An unset or empty variable falls back to the path compiled in.
std::filesystem::path assetDir() {
  const char* assets = std::getenv("WARDROBE_ASSET_DIR");
  return assets && *assets ? assets : WARDROBE_BENCH_ASSET_DIR;
}

// One scene for both text benchmarks; the raw pointers refer to nodes and components of the scene
// loaded into eng, so they are only usable while it lives.
struct Window {
  Window() : eng(engine::EngineConfig{assetDir()}) {
    nlohmann::json rows = nlohmann::json::array();
    nlohmann::json mains = nlohmann::json::array(), rubies = nlohmann::json::array();
    for (int i = 0; i < 3; ++i) {
      // Rows are 74 apart and each ruby label sits 30 above its main label: row 1 has ruby y = 92
      // - 74 = 18 and main y = 62 - 74 = -12.
      auto label = [&](const std::string& name, float size, float h, float y) {
        return nlohmann::json{{"name", name}, {"position", {0, y}}, {"size", {460, h}},
                              {"components", {{{"type", "Label"}, {"fontSize", size}, {"alignment", "Left"},
                                               {"wrap", false}, {"language", "ja"}}}}};
      };
      rows.push_back(label("Ruby" + std::to_string(i), 15, 22, 92 - 74.0f * i));
      rows.push_back(label("Main" + std::to_string(i), 28, 44, 62 - 74.0f * i));
      // These references must match the node name "W" and the label names above, in row order, so
      // that entry i of both lists means the same row.
      mains.push_back("W/Main" + std::to_string(i) + "#Label");
      rubies.push_back("W/Ruby" + std::to_string(i) + "#Label");
    }
    nlohmann::json doc = {{"nodes", {{{"name", "W"}, {"children", rows},
                                      {"components", {{{"type", "TevText"}, {"m_mainText", mains}, {"m_rubyText", rubies}}}}}}}};
    auto scene = eng.scenes().loadFromJson("Bench", doc, "bench.json");
    if (!scene.ok()) {
      fprintf(stderr, "%s\n", scene.error().message.c_str());
      std::exit(1);
    }
    node = scene.value()->findPath("W");
    text = node->getComponent<TevText>();
    main = node->findChild("Main0")->getComponent<engine::Label>();
    // Runs one frame here so that first-frame work stays out of the timed loops.
    eng.frame(1.0f / 60);
  }
  engine::Engine eng;
  engine::Node* node = nullptr;
  TevText* text = nullptr;
  engine::Label* main = nullptr;
};

Window& window() {
  // Built on the first call and then shared; the benchmarks call this before their loops, so
  // loading the scene is not timed.
  static Window w;
  return w;
}

void BM_TevTextSetText(benchmark::State& state) {
  Window& w = window();
  for (auto _ : state) {
    w.text->SetText(kText);
    benchmark::DoNotOptimize(w.text->m_text.data());
  }
}
BENCHMARK(BM_TevTextSetText);

void BM_LayoutServiceOnce(benchmark::State& state) {
  Window& w = window();
  for (auto _ : state) {
    // Goes through the Main0 label, so the text is measured with that label's own settings (size
    // 28, no wrapping).
    auto m = w.main->measureLine(kPlain);
    benchmark::DoNotOptimize(m.chars.data());
  }
}
BENCHMARK(BM_LayoutServiceOnce);

constexpr int kRecords = 10000;

// Flags set and cleared, and labels: records that never wait.
std::unique_ptr<AdvRecordList> records() {
  auto list = std::make_unique<AdvRecordList>();
  for (int i = 0; i < kRecords; ++i) {
    if (i % 2 == 0) {
      auto r = std::make_unique<TevScriptSetFlag>();
      // Only even i get here, so ids are the even numbers 0 to 62 and fit two 32-bit words. An id
      // always carries the same flag: i = 2 and i = 66 both give id 2, flag 1.
      r->id = i % 64;
      r->flag = (i / 2) % 2;
      list->push_back(std::move(r));
    } else {
      auto r = std::make_unique<TevScriptJump>();
      r->id = i;
      list->push_back(std::move(r));
    }
  }
  return list;
}

void BM_ScriptStep(benchmark::State& state) {
  auto script = std::make_shared<TevScript>();
  script->m_scriptData = records();
  // The script is filled in by hand: records already in place, marked initialised, with a finished
  // load of empty bytes as its data file.
  script->m_scriptInit = true;
  auto data = std::make_shared<engine::AssetLoad>();
  data->done = true;
  data->bytes = std::make_shared<std::vector<uint8_t>>();
  script->m_scriptDataFile = data;
  script->m_flag = std::make_shared<std::vector<int32_t>>(2, 0);
  for (auto _ : state) {
    // Rewinds to the first record before every step, since the item count below credits each
    // iteration with the whole list.
    script->m_scriptNo = 0;
    script->m_stop = false;
    script->Step(1.0f / 60);
    benchmark::DoNotOptimize(script->m_flag->data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ScriptStep);

void BM_PlainRecordLoop(benchmark::State& state) {
  auto list = records();
  std::vector<int32_t> flags(2, 0);
  for (auto _ : state) {
    for (const auto& record : *list) {
      if (record->kind == ADV_DATA_KIND_SET_FLAG) {
        const auto& r = static_cast<const TevScriptSetFlag&>(*record);
        // The id selects a word and a bit in it: id 38 is word 1, bit 6. The work is done unsigned
        // and cast back on storing.
        uint32_t bit = 1u << (r.id % 32);
        uint32_t word = uint32_t(flags[size_t(r.id / 32)]);
        flags[size_t(r.id / 32)] = int32_t(r.flag ? word | bit : word & ~bit);
      }
    }
    benchmark::DoNotOptimize(flags.data());
  }
  // Counts the label records too, though they only cost the kind test, so the rate compares
  // directly with BM_ScriptStep.
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainRecordLoop);

}  // namespace

BENCHMARK_MAIN();
