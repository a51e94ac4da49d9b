// One frame of a typical screen into a 540 x 960 target: 200 sprites (64 to 256 pixels, some
// translucent, some tinted, a quarter scaled) and 40 pre-rendered text bitmaps, drawn by the
// engine's rasteriser and, as the baseline, by SDL's software renderer on an SDL_Surface.
// The scene variant runs whole engine frames of a 300-node scene (a camera, 60 empty group
// nodes, 200 sprite images and 40 text images) through the render step.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/render/camera_component.h"
#include "engine/render/image_component.h"
#include "engine/render/render.h"
#include "engine/render/render_system.h"

using namespace engine;

namespace {

// Compares the cost of drawing one synthetic screen by three routes. makeFrame builds bitmaps and
// a draw list from fixed seeds; engineFrame draws that list straight to a Canvas, engineSceneFrame
// turns it into nodes and times whole engine frames, and sdlFrame hands it to SDL. Since the
// routes start from the same list, their times are comparable for the same rotated setting.
// Uploads and scene loading happen before the timed loop, which starts with a clear in the two
// direct routes. The small BM_ functions only choose the route, rotation and filter.
constexpr int kWidth = 540, kHeight = 960;

struct Sprite {
  // An index into Frame::pictures, not a texture handle, so that each route can look up its own
  // copy of the bitmap.
  int texture;
  // x and y are the top left corner of the scaled, unrotated box in target pixels, y down;
  // rotation is in degrees about the box's centre.
  float x, y, scale, rotation;
  Color tint;
};

struct Frame {
  std::vector<Bitmap> pictures;  // sprite textures first, then text bitmaps
  std::vector<Sprite> sprites;   // the 200 sprites, then the 40 texts
};

// A soft-edged disc on a gradient: opaque inside, an anti-aliased rim, clear corners.
Bitmap spritePicture(int size, unsigned seed, bool glass) {
  Bitmap b(size, size);
  std::mt19937 rng(seed);
  uint8_t r = rng() & 255, g = rng() & 255, bl = rng() & 255;
  float c = size / 2.f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance from the pixel's centre to the disc's centre. With size 64, c is 32: a distance
      // of 31.5 gives coverage 0.5 and, if not glass, alpha 127; a corner pixel lies about 44.5
      // away and gets 0.
      float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      float a = std::clamp(c - d, 0.f, 1.f);
      uint8_t* p = b.at(x, y);
      p[0] = static_cast<uint8_t>(r ^ x);
      p[1] = static_cast<uint8_t>(g ^ y);
      p[2] = bl;
      p[3] = static_cast<uint8_t>(a * (glass ? 140 : 255));
    }
  return b;
}

// White text-like strokes with anti-aliased edges on a clear background.
Bitmap textPicture(int w, int h, unsigned seed) {
  Bitmap b(w, h);
  std::mt19937 rng(seed);
  // Each glyph is a hollow box 10 pixels wide with a gap of 2 after it. The height must be at
  // least 3, or the modulo below divides by zero.
  for (int x0 = 2; x0 + 10 < w; x0 += 12) {
    int stroke = 2 + rng() % 3, top = 3 + rng() % (h / 3);
    for (int y = top; y < h - 3; ++y)
      for (int x = x0; x < x0 + 10; ++x) {
        // The outermost ring of the box gets the partial alpha 110. Its last row is h - 4, because
        // the loop stops before h - 3.
        bool edge = x == x0 || x == x0 + 9 || y == top || y == h - 4;
        bool on = (x - x0) < stroke || (x0 + 9 - x) < stroke || (y - top) < stroke || (h - 4 - y) < stroke;
        uint8_t* p = b.at(x, y);
        p[0] = p[1] = p[2] = 255;
        p[3] = on ? (edge ? 110 : 255) : 0;
      }
  }
  return b;
}

Frame makeFrame(bool rotated) {
  Frame f;
  const int sizes[] = {64, 96, 128, 192, 256};
  // Sizes repeat every five pictures, and i % 7 == 3 makes pictures 3, 10 and 17 translucent.
  for (int i = 0; i < 20; ++i) f.pictures.push_back(spritePicture(sizes[i % 5], 100 + i, i % 7 == 3));
  const int firstText = static_cast<int>(f.pictures.size());
  // The fixed seed gives every route the same layout. The order and number of draws matter: one
  // more call to uniform shifts all the values after it.
  std::mt19937 rng(42);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (int i = 0; i < 200; ++i) {
    Sprite s{i % 20, uniform(-64, kWidth - 32), uniform(-64, kHeight - 32), 1, 0, Color::white()};
    if (i % 4 == 1) s.scale = uniform(0.6f, 1.5f);
    // Alpha comes before colour because the colour step carries s.tint.a over. Sprite 14 meets
    // both conditions and ends up translucent and tinted.
    if (i % 3 == 2) s.tint.a = uniform(0.4f, 0.9f);
    if (i % 5 == 4) s.tint = {uniform(0.3f, 1), uniform(0.3f, 1), uniform(0.3f, 1), s.tint.a};
    // This extra draw shifts the later random values, so the rotated screen also has other
    // positions and scales. Compare rotated runs with each other, not with the unrotated ones.
    if (rotated) s.rotation = uniform(-180, 180);
    f.sprites.push_back(s);
  }
  for (int i = 0; i < 40; ++i) {
    f.pictures.push_back(textPicture(160 + (i * 37) % 240, 24 + (i % 3) * 8, 900 + i));
    Color ink = i % 2 ? Color::black() : Color{0.2f, 0.3f, 0.6f, 1};
    // Text i uses picture 20 + i. The rows are 23 pixels apart: the last starts at 917 and is 24
    // high, so it ends at 941, inside the target.
    f.sprites.push_back({firstText + i, uniform(0, kWidth - 200), 20.f + i * 23.f, 1, 0, ink});
  }
  return f;
}

void engineFrame(benchmark::State& state, bool rotated, FilterMode filter) {
  Frame f = makeFrame(rotated);
  // The quads hold plain pointers to these textures, so the vector has to outlive the drawing
  // loop.
  std::vector<TexturePtr> textures;
  for (const Bitmap& b : f.pictures) {
    textures.push_back(Texture::fromBitmap(b));
    textures.back()->filter = filter;
  }
  Bitmap target(kWidth, kHeight);
  Canvas canvas(target);
  for (auto _ : state) {
    canvas.clear(Color::rgba8(40, 44, 52));
    for (const Sprite& s : f.sprites) {
      const Texture& t = *textures[s.texture];
      float w = t.width() * s.scale, h = t.height() * s.scale;
      Quad q;
      // Centred on the origin so that rotation turns the sprite about its middle. For a 64 pixel
      // sprite at (10, 20) the centre maps to (42, 52), and the local corner (-32, 32) lands on
      // (10, 20) when unrotated.
      q.rect = {-w / 2, -h / 2, w, h};
      // Target pixels with y down; the local rectangle is y-up around the sprite's centre.
      q.toTarget = Affine{1, 0, 0, -1, s.x + w / 2, s.y + h / 2} * Affine::rotateDegrees(s.rotation);
      q.texture = &t;
      q.color = s.tint;
      canvas.draw(q);
    }
    // Together these two calls keep the compiler from dropping pixel writes that nothing reads
    // afterwards.
    benchmark::DoNotOptimize(target.pixels.data());
    benchmark::ClobberMemory();
  }
}

// A whole engine frame of the same sprites as Image components in a 300-node scene.
void engineSceneFrame(benchmark::State& state, FilterMode filter) {
  // Unrotated only: the nodes built below carry position and size but no angle.
  Frame f = makeFrame(false);
  nlohmann::json groups = nlohmann::json::array();
  for (int g = 0; g < 60; ++g) groups.push_back({{"name", "Group" + std::to_string(g)}, {"children", nlohmann::json::array()}});
  for (size_t i = 0; i < f.sprites.size(); ++i) {
    const Sprite& s = f.sprites[i];
    const Bitmap& b = f.pictures[s.texture];
    float w = b.width * s.scale, h = b.height * s.scale;
    // Dealt out in turn, four to a group: Group0 holds sprites 0, 60, 120 and 180. Positions are
    // measured from the screen's centre with y up, so a 64 pixel sprite at (10, 20) goes to (-228,
    // 428).
    groups[i % 60]["children"].push_back({{"name", "Sprite" + std::to_string(i)},
                                          {"position", {s.x + w / 2 - kWidth / 2, kHeight / 2 - (s.y + h / 2)}},
                                          {"size", {w, h}},
                                          {"components", {{{"type", "Image"}}}}});
  }
  // The camera's size is 480, half the target's height and the same offset the node positions use;
  // change them together.
  nlohmann::json doc = {{"nodes",
                         {{{"name", "Camera"}, {"components", {{{"type", "Camera"}, {"orthographicSize", kHeight / 2}}}}},
                          {{"name", "Canvas"}, {"children", groups}}}}};
  Engine engine(EngineConfig{});
  // Declared before the renderer that draws into it, and so destroyed after it.
  Bitmap framebuffer(kWidth, kHeight);
  RenderSystem renderer(engine, framebuffer);
  Result<Scene*> scene = engine.scenes().loadFromJson("Bench", doc, "bench.json");
  if (!scene) {
    state.SkipWithError(scene.error().message.c_str());
    return;
  }
  std::vector<TexturePtr> textures;
  for (const Bitmap& b : f.pictures) {
    textures.push_back(Texture::fromBitmap(b));
    textures.back()->filter = filter;
  }
  // Textures and tints are not in the JSON. They are attached here through the unique node names,
  // which must match those given above.
  for (size_t i = 0; i < f.sprites.size(); ++i) {
    Node* node = engine.scenes().findNode("Sprite" + std::to_string(i));
    auto* image = node->getComponent<Image>();
    image->setTexture(textures[f.sprites[i].texture]);
    image->color = f.sprites[i].tint;
  }
  // An untimed frame first, to check that all 200 sprites and 40 texts are drawn. After
  // SkipWithError the timed loop does not run, so a scene with missing images yields no figure.
  engine.frame(1 / 60.f);
  if (renderer.drawnLastFrame() != 240) state.SkipWithError("the scene did not draw every image");
  for (auto _ : state) {
    engine.frame(1 / 60.f);
    benchmark::DoNotOptimize(framebuffer.pixels.data());
    benchmark::ClobberMemory();
  }
}

// Rounds to the nearest step after clamping: 0.5 becomes 128, and 1.7 becomes 255.
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

void sdlFrame(benchmark::State& state, bool rotated) {
  Frame f = makeFrame(rotated);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::vector<SDL_Texture*> textures;
  for (const Bitmap& b : f.pictures) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, b.width, b.height);
    // The row pitch is four bytes per pixel. ABGR8888 names a packed value, which on a
    // little-endian machine lies in memory as the R, G, B, A bytes the pictures are written in.
    SDL_UpdateTexture(t, nullptr, b.pixels.data(), b.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    textures.push_back(t);
  }
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 40, 44, 52, 255);
    SDL_RenderClear(renderer);
    for (const Sprite& s : f.sprites) {
      SDL_Texture* t = textures[s.texture];
      const Bitmap& b = f.pictures[s.texture];
      SDL_FRect dst{s.x, s.y, b.width * s.scale, b.height * s.scale};
      // Colour and alpha modulation stay with the texture, and ten sprites share each sprite
      // picture, so both are set before every copy; otherwise one sprite's tint would carry over
      // to the next.
      SDL_SetTextureColorMod(t, byte(s.tint.r), byte(s.tint.g), byte(s.tint.b));
      SDL_SetTextureAlphaMod(t, byte(s.tint.a));
      // SDL turns clockwise for positive angles, hence the minus sign. The null centre means the
      // middle of dst, the same pivot as in engineFrame.
      if (rotated) SDL_RenderCopyExF(renderer, t, nullptr, &dst, -s.rotation, nullptr, SDL_FLIP_NONE);
      else SDL_RenderCopyF(renderer, t, nullptr, &dst);
    }
    // SDL may queue draw commands; flushing makes the rasterising happen inside the iteration
    // being timed.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(surface->pixels);
    benchmark::ClobberMemory();
  }
  // Textures go before the renderer that owns them, and the surface last, since the renderer draws
  // into it.
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

void BM_Engine_Frame_Nearest(benchmark::State& s) { engineFrame(s, false, FilterMode::Nearest); }
void BM_Engine_Frame_Bilinear(benchmark::State& s) { engineFrame(s, false, FilterMode::Bilinear); }
void BM_Sdl_Frame(benchmark::State& s) { sdlFrame(s, false); }
void BM_Engine_SceneFrame_Nearest(benchmark::State& s) { engineSceneFrame(s, FilterMode::Nearest); }
void BM_Engine_SceneFrame_Bilinear(benchmark::State& s) { engineSceneFrame(s, FilterMode::Bilinear); }
void BM_Engine_RotatedFrame_Nearest(benchmark::State& s) { engineFrame(s, true, FilterMode::Nearest); }
void BM_Engine_RotatedFrame_Bilinear(benchmark::State& s) { engineFrame(s, true, FilterMode::Bilinear); }
void BM_Sdl_RotatedFrame(benchmark::State& s) { sdlFrame(s, true); }

}  // namespace

// Benchmarks run in the order registered, so SDL's baseline comes first in both the unrotated and
// the rotated group.
BENCHMARK(BM_Sdl_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Frame_Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Frame_Bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_SceneFrame_Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_SceneFrame_Bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sdl_RotatedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_RotatedFrame_Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_RotatedFrame_Bilinear)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
