#include "engine/platform/gpu_batcher.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The pixels a quad with these corners can touch.
IntRect pixelBox(const Vec2 (&p)[4]) {
  auto edge = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
  const int x0 = edge(std::floor(std::min({p[0].x, p[1].x, p[2].x, p[3].x})));
  const int y0 = edge(std::floor(std::min({p[0].y, p[1].y, p[2].y, p[3].y})));
  const int x1 = edge(std::ceil(std::max({p[0].x, p[1].x, p[2].x, p[3].x})));
  const int y1 = edge(std::ceil(std::max({p[0].y, p[1].y, p[2].y, p[3].y})));
  return {x0, y0, x1 - x0, y1 - y0};
}

bool inside(IntRect a, IntRect b) { return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h; }


}  // namespace

bool GpuBatcher::join(Batch& b, SDL_Texture* texture, std::optional<SDL_FPoint> white, IntRect box, bool cut,
                      IntRect clip) const {
  const bool plain = !texture;
  if (texture != b.texture && !(plain && b.white) && !(white && !b.texture)) return false;
  if (clip == b.clip) {
    b.cut = b.cut || cut;
  } else if (!cut && inside(box, b.clip)) {
    // neither clip cuts the quad: the batch's serves
  } else if (!b.cut && inside(b.bounds, clip)) {
    b.clip = clip;  // the quad's clip cuts nothing of the batch
    b.cut = cut;
  } else {
    return false;
  }
  if (texture && !b.texture) {
    // A batch of plain colours takes the texture and draws them from its white texel.
    b.texture = texture;
    b.white = white;
    for (SDL_Vertex& v : b.vertices) v.tex_coord = *white;
  }
  return true;
}

bool GpuBatcher::overlaps(const Batch& b, IntRect box) {
  if (b.drawn.intersect(box).empty()) return false;
  for (const IntRect& q : b.boxes)
    if (!q.intersect(box).empty()) return true;
  return false;
}

void GpuBatcher::add(const Vec2 (&p)[4], SDL_Color color, const SDL_FPoint (&uv)[4], SDL_Texture* texture,
                     std::optional<SDL_FPoint> white, IntRect clip) {
  const IntRect box = pixelBox(p);
  const IntRect drawn = box.intersect(clip);
  const bool cut = !inside(box, clip);
  Batch* into = nullptr;
  for (size_t i = open_; i-- > 0 && open_ - i <= kLookBack;) {
    Batch& b = batches_[i];
    if (join(b, texture, white, box, cut, clip)) {
      into = &b;
      break;
    }
    if (overlaps(b, drawn)) break;  // it must stay drawn over this batch
  }
  if (!into) {
    if (open_ == batches_.size()) batches_.emplace_back();
    into = &batches_[open_++];
    into->texture = texture;
    into->white = white;
    into->clip = clip;
    into->bounds = into->drawn = {};
    into->cut = cut;
    into->vertices.clear();
    into->indices.clear();
    into->boxes.clear();
  }
  into->bounds = into->bounds.unite(box);
  into->drawn = into->drawn.unite(drawn);
  into->boxes.push_back(drawn);
  // A plain colour in a textured batch is drawn from the texture's white texel.
  const bool fromWhite = !texture && into->white;
  const int base = static_cast<int>(into->vertices.size());
  for (int i = 0; i < 4; ++i) into->vertices.push_back({{p[i].x, p[i].y}, color, fromWhite ? *into->white : uv[i]});
  for (int i : {0, 1, 2, 2, 1, 3}) into->indices.push_back(base + i);
}

}  // namespace engine
