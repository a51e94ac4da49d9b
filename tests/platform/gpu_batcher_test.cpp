// How the GPU device groups quads into geometry calls: joined where drawing order cannot show,
// kept apart where it can. No GPU is needed: the batches are vertex lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/gpu_batcher.h"

namespace {

using engine::GpuBatcher;
using engine::IntRect;

// Textures by letter: A and B are sprites, W is an atlas page with a white texel; '.' is a
// plain colour.
SDL_Texture* texture(char name) {
  // Not a real texture: the shifted letter gives a distinct non-null address, 'A' (65) becoming
  // 1040. It serves to tell textures apart and must not be dereferenced.
  return name == '.' ? nullptr : reinterpret_cast<SDL_Texture*>(static_cast<uintptr_t>(name) << 4);
}
constexpr SDL_FPoint kWhite{0.25f, 0.75f};

struct Q {
  char texture;
  IntRect rect;  // target pixels
  // The default clip covers the whole 100 by 100 area used by the cases, so it cuts none of their
  // quads.
  IntRect clip{0, 0, 100, 100};
};

// The batches as text: each batch's texture letter and quad count, in drawing order.
std::string batch(const std::vector<Q>& quads) {
  GpuBatcher batcher;
  for (const Q& q : quads) {
    const float x0 = float(q.rect.x), y0 = float(q.rect.y), x1 = x0 + float(q.rect.w), y1 = y0 + float(q.rect.h);
    // Corners and uvs must be in the same order. Rectangle {30, 0, 20, 10} gives (30,10), (50,10),
    // (30,0), (50,0).
    const engine::Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    batcher.add(corners, {255, 255, 255, 255}, uv, texture(q.texture),
                q.texture == 'W' ? std::optional(kWhite) : std::nullopt, q.clip);
  }
  std::string out;
  for (const GpuBatcher::Batch& b : batcher.batches()) {
    char name = '.';
    // Turns the address back into its letter; a null texture matches none of them and stays '.'.
    for (char c : std::string("ABW"))
      if (b.texture == texture(c)) name = c;
    // Each quad has four vertices, so a batch of 12 with texture A reads "A3".
    out += (out.empty() ? "" : " ") + std::string(1, name) + std::to_string(b.vertices.size() / 4);
  }
  return out;
}

struct Case {
  const char* what;
  std::vector<Q> quads;
  const char* batches;
};

// Two cases traced: in "A1 B1 A1" the last A covers part of B, so joining the first A would draw
// it underneath. In "W2 W1" the second quad spans x 20 to 30 inside a clip of 15 to 35 and joins,
// while the third spans 40 to 60 and is cut to 45 to 55.
const Case kCases[] = {
    {"a row of buttons with their captions: one call each",
     {{'A', {0, 0, 20, 10}}, {'W', {2, 2, 16, 6}}, {'A', {30, 0, 20, 10}}, {'W', {32, 2, 16, 6}}, {'A', {60, 0, 20, 10}},
      {'W', {62, 2, 16, 6}}},
     "A3 W3"},
    {"staggered rows whose bounding boxes meet but whose quads do not",
     {{'A', {0, 0, 20, 10}}, {'W', {2, 2, 16, 6}}, {'A', {30, 20, 20, 10}}, {'W', {32, 22, 16, 6}}, {'A', {0, 40, 20, 10}},
      {'W', {2, 42, 16, 6}}},
     "A3 W3"},
    {"a quad over an earlier one of another texture stays after it",
     {{'A', {0, 0, 20, 20}}, {'B', {10, 10, 20, 20}}, {'A', {15, 15, 20, 20}}}, "A1 B1 A1"},
    {"plain colours join a page with a white texel, whichever comes first",
     {{'.', {0, 0, 100, 100}}, {'W', {5, 5, 10, 10}}, {'.', {20, 20, 10, 10}}, {'W', {25, 25, 10, 10}}}, "W4"},
    {"plain colours do not join a sprite",
     {{'A', {0, 0, 10, 10}}, {'.', {5, 5, 10, 10}}, {'A', {8, 8, 10, 10}}}, "A1 .1 A1"},
    {"a clip that cuts nothing joins; one that cuts a quad does not",
     {{'W', {0, 0, 10, 10}}, {'W', {20, 0, 10, 10}, {15, 0, 20, 20}}, {'W', {40, 0, 20, 10}, {45, 0, 10, 10}}},
     "W2 W1"},
};

TEST(GpuBatcher, JoinsQuadsWhereDrawingOrderCannotShow) {
  for (const Case& c : kCases) EXPECT_EQ(batch(c.quads), c.batches) << c.what;
}

TEST(GpuBatcher, PlainColoursInATexturedBatchSampleItsWhiteTexel) {
  GpuBatcher batcher;
  const engine::Vec2 corners[4] = {{0, 10}, {10, 10}, {0, 0}, {10, 0}};
  const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  // Added before any page is known, so its uvs have to be changed later, when the textured quad
  // joins the batch.
  batcher.add(corners, {10, 20, 30, 255}, uv, nullptr, std::nullopt, {0, 0, 100, 100});
  batcher.add(corners, {255, 255, 255, 255}, uv, texture('W'), kWhite, {0, 0, 100, 100});
  batcher.add(corners, {40, 50, 60, 255}, uv, nullptr, std::nullopt, {0, 0, 100, 100});
  ASSERT_EQ(batcher.batches().size(), 1u);
  const auto& v = batcher.batches()[0].vertices;
  // Three quads make 12 vertices: 0 to 3 and 8 to 11 are the plain ones, 4 to 7 the textured one.
  // The loop checks the first and last vertex of each plain quad.
  for (size_t i : {0u, 3u, 8u, 11u}) {
    EXPECT_EQ(v[i].tex_coord.x, kWhite.x) << i;
    EXPECT_EQ(v[i].tex_coord.y, kWhite.y) << i;
  }
  EXPECT_EQ(v[5].tex_coord.x, 1.f) << "the textured quad keeps its own uvs";
}

}  // namespace
