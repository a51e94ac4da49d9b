// Main-thread CPU time per frame in a window, drawing on the GPU against drawing in software
// (the rasteriser into the framebuffer, uploaded and stretched), for the title, a story scene
// and the most crowded game screen (room 10, a drawer open, the detail window up), at 540 x 960
// and 1080 x 1920; and the limit: a bare SDL loop drawing the same textured quads, already
// uploaded, with SDL's renderer. Whole game frames (updates, render, present) are timed. Needs a
// display: run it under Xvfb (bench/game/gpu_bench.sh) or on a desktop.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/game/game_run.h"
#include "engine/render/render_device.h"
#include "src/game/detail_window.h"

namespace {

using wardrobe_bench::Run;

enum Screen { kTitle, kStory, kCrowded };
enum Path { kSoftware, kGpu, kBareSdl };

// The game brought to one screen and left there.
void Reach(Run& run, Screen screen) {
  if (screen == kTitle) return;
  GlobalData::SetScriptSkipFlag(false);
  if (screen == kCrowded) {
    run.EnterRoom10DrawerOpen();
    run.Game()->StartDetailWindow(GameMainScene::ITEM_ID_ZUBON1);
    run.Until([&] { return run.Game()->m_detailWindow->IsDraw(); });
  } else {
    run.Root()->NextScene("GameMainScene");
    run.Until([&] { return run.Game() && run.Game()->m_phase >= GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE; });
  }
  run.Frames(120);
}

// Records the quads of one frame as the GPU device gets them (labels from the glyph atlas), for
// the bare SDL loop.
class Recorder final : public engine::RenderDevice, engine::DrawSurface {
 public:
  explicit Recorder(engine::IntRect screen) : screen_(screen) {}
  struct Item {
    engine::Quad quad;
    engine::IntRect clip;
    std::shared_ptr<const engine::Texture> texture;
  };
  std::vector<Item> items;
  engine::Color clearColor;

  const char* name() const override { return "recorder"; }
  bool drawsOnGpu() const override { return true; }
  engine::IntRect targetRect(const engine::Texture* t) const override {
    return t ? engine::IntRect{0, 0, t->width(), t->height()} : screen_;
  }
  engine::DrawSurface* begin(engine::Texture* t) override { return t ? nullptr : (resetClip(), this); }
  void end(engine::Texture*) override {}
  int width() const override { return screen_.w; }
  int height() const override { return screen_.h; }
  void clear(engine::Color c) override { clearColor = c; }
  void draw(const engine::Quad& q) override {
    items.push_back({q, clip(), q.texture ? q.texture->weak_from_this().lock() : nullptr});
  }

 private:
  engine::IntRect screen_;
};

// The recorded frame with plain SDL: textures uploaded once, one geometry call per run of quads
// that share a texture and a clip (the plain way to batch; no reordering).
void BareLoop(benchmark::State& state, SDL_Renderer* renderer, const Recorder& frame, int w, int h) {
  std::map<const engine::Texture*, SDL_Texture*> textures;
  for (const auto& item : frame.items) {
    if (!item.texture || textures.count(item.texture.get())) continue;
    const engine::Texture& t = *item.texture;
    SDL_Texture* sdl = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
    SDL_UpdateTexture(sdl, nullptr, t.bitmap().pixels.data(), t.width() * 4);
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    textures[&t] = sdl;
  }
  SDL_Texture* screen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  for (auto _ : state) {
    SDL_SetRenderTarget(renderer, screen);
    SDL_SetRenderDrawColor(renderer, byte(frame.clearColor.r), byte(frame.clearColor.g), byte(frame.clearColor.b), 255);
    SDL_RenderClear(renderer);
    std::vector<SDL_Vertex> vs;
    std::vector<int> index;
    const Recorder::Item* run = nullptr;
    auto flush = [&] {
      if (!run) return;
      SDL_Rect clip{run->clip.x, run->clip.y, run->clip.w, run->clip.h};
      SDL_RenderSetClipRect(renderer, &clip);
      SDL_RenderGeometry(renderer, run->texture ? textures[run->texture.get()] : nullptr, vs.data(), int(vs.size()),
                         index.data(), int(index.size()));
      vs.clear();
      index.clear();
    };
    for (const auto& item : frame.items) {
      if (run && (item.texture != run->texture || !(item.clip == run->clip))) flush();
      run = &item;
      const engine::Quad& q = item.quad;
      SDL_Color c{byte(q.color.r), byte(q.color.g), byte(q.color.b), byte(q.color.a)};
      auto v = [&](float x, float y, float u, float vv) {
        engine::Vec2 p = q.toTarget.apply({x, y});
        return SDL_Vertex{{p.x, p.y}, c, {u, vv}};
      };
      const int base = int(vs.size());
      vs.push_back(v(q.rect.x, q.rect.y, q.uv.x, 1 - q.uv.y));
      vs.push_back(v(q.rect.right(), q.rect.y, q.uv.right(), 1 - q.uv.y));
      vs.push_back(v(q.rect.x, q.rect.top(), q.uv.x, 1 - q.uv.top()));
      vs.push_back(v(q.rect.right(), q.rect.top(), q.uv.right(), 1 - q.uv.top()));
      for (int i : {0, 1, 2, 2, 1, 3}) index.push_back(base + i);
    }
    flush();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderCopy(renderer, screen, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
  for (auto& [_, t] : textures) SDL_DestroyTexture(t);
  SDL_DestroyTexture(screen);
}

void BM_WindowFrame(benchmark::State& state) {
  const auto screen = static_cast<Screen>(state.range(0));
  const auto path = static_cast<Path>(state.range(1));
  const int w = int(state.range(2)), h = int(state.range(3));
  GlobalData::ResetSaveData();
  Run run(w, h);
  engine::BackendConfig config;
  config.width = w;
  config.height = h;
  config.vsyncCount = 1;
  config.renderer = path == kSoftware ? engine::RendererKind::Software : engine::RendererKind::Gpu;
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  auto window = engine::createWindowBackend(config);
  if (!window) return state.SkipWithError(window.error().message.c_str());
  run.backend = std::move(window.value());
  run.eng->provide(run.backend.get());
  if (path != kSoftware && !run.backend->renderDevice()) return state.SkipWithError("no GPU renderer");
  run.render->setDevice(run.backend->renderDevice());
  Reach(run, screen);
  if (path == kBareSdl) {
    Recorder recorder(run.render->device().targetRect(nullptr));
    run.render->setDevice(&recorder);
    run.Frame();
    state.counters["quads"] = double(recorder.items.size());
    int runs = 0;
    for (size_t i = 0; i < recorder.items.size(); ++i)
      runs += i == 0 || recorder.items[i].texture != recorder.items[i - 1].texture ||
              !(recorder.items[i].clip == recorder.items[i - 1].clip);
    state.counters["calls"] = runs;
    // The backend's window: the newest one (each case opens its own).
    SDL_Renderer* renderer = nullptr;
    for (Uint32 id = 256; id > 0 && !renderer; --id)
      if (SDL_Window* sdl = SDL_GetWindowFromID(id)) renderer = SDL_GetRenderer(sdl);
    if (!renderer) return state.SkipWithError("no renderer on the window");
    engine::IntRect size = recorder.targetRect(nullptr);
    BareLoop(state, renderer, recorder, size.w, size.h);
    run.render->setDevice(nullptr);
  } else {
    const uint64_t callsBefore = run.render->device().drawCalls();
    for (auto _ : state) {
      run.Frame();
      run.backend->present(run.framebuffer);
    }
    state.counters["calls"] = double(run.render->device().drawCalls() - callsBefore) / double(state.iterations());
    state.counters["drawables"] = double(run.render->drawnLastFrame());
    run.render->setDevice(nullptr);
  }
  run.eng->provide<engine::Backend>(nullptr);
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"screen", "path", "w", "h"});
  for (int screen : {kTitle, kStory, kCrowded})
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}})
      for (int path : {kSoftware, kGpu, kBareSdl}) b->Args({screen, path, w, h});
}

BENCHMARK(BM_WindowFrame)->Apply(Cases)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
