// How the GPU device groups a camera's quads into few geometry calls. A quad joins an open batch
// of the same texture (or, for a plain colour, of a texture with white texels: Texture::white),
// even one opened before other batches, as long as it overlaps none of the quads drawn after
// that batch opened: where nothing overlaps, drawing order does not show. Clips join when
// neither cuts the quads concerned. A grid of buttons with labels thus costs one call for the
// buttons and one for the labels, not two per button.
//
// No GPU is needed here: the batches are plain vertex lists for SDL_RenderGeometry.
#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render.h"

namespace engine {

class GpuBatcher {
 public:
  struct Batch {
    SDL_Texture* texture = nullptr;
    std::optional<SDL_FPoint> white;  // uv of the texture's white texel
    IntRect clip;
    IntRect bounds;  // the pixels its quads can touch, unclipped
    IntRect drawn;   // the same within their clips
    std::vector<IntRect> boxes;  // each quad's pixels within its clip
    bool cut = false;  // the clip cuts one of its quads
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
  };

  // Adds a quad: its corners in target pixels (the rectangle's lower-left, lower-right,
  // upper-left and upper-right corners), colour and uvs for them, its texture (nullptr: a
  // plain colour) with the uv of that texture's white texel if it has one, and its clip.
  void add(const Vec2 (&corners)[4], SDL_Color color, const SDL_FPoint (&uv)[4], SDL_Texture* texture,
           std::optional<SDL_FPoint> white, IntRect clip);

  // The open batches in drawing order.
  std::span<const Batch> batches() const { return {batches_.data(), open_}; }
  void clear() { open_ = 0; }
  bool full() const { return open_ >= kMaxOpen; }

 private:
  // How far back a quad looks for its batch; past this many open batches the caller draws them.
  static constexpr size_t kLookBack = 16, kMaxOpen = 64;

  static bool overlaps(const Batch& b, IntRect box);
  bool join(Batch& b, SDL_Texture* texture, std::optional<SDL_FPoint> white, IntRect box, bool cut, IntRect clip) const;

  std::vector<Batch> batches_;  // [0, open_) are open; the rest keep their storage
  size_t open_ = 0;
};

}  // namespace engine
