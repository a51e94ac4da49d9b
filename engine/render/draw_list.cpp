/*
 * Records clears and quads with the clip in force, folds each into a running hash, and replays
 * them on another surface. reset() starts a list by seeding the hash and dropping the old commands
 * and held textures; clear() and draw() then append. play() leaves the list unchanged.
 */
#include "engine/render/draw_list.h"

namespace engine {

namespace {
constexpr uint64_t kFnvOffset = 14695981039346656037ull, kFnvPrime = 1099511628211ull;
}  // namespace

// FNV-1a over the raw bytes, so the order of the calls counts as well as their values.
void DrawList::mix(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * kFnvPrime;
}

void DrawList::reset(int width, int height) {
  width_ = width;
  height_ = height;
  commands_.clear();
  held_.clear();
  coversTarget_ = false;
  hash_ = kFnvOffset;
  mix(&width_, sizeof width_);
  mix(&height_, sizeof height_);
  resetClip();
}

void DrawList::clear(Color color) {
  if (clip_.empty()) return;
  // Only a first command can set this, and only under a full clip: 0, 0, 640, 480 for a 640 by 480
  // target.
  if (commands_.empty()) coversTarget_ = clip_ == IntRect{0, 0, width_, height_};
  commands_.push_back({clip_, true, color, {}});
  const float values[] = {color.r, color.g, color.b, color.a};
  mix(&clip_, sizeof clip_);
  mix(values, sizeof values);
}

void DrawList::draw(const Quad& q) {
  if (clip_.empty()) return;
  commands_.push_back({clip_, false, {}, q});
  // Compared with the last entry alone: a run of quads shares one, while textures A, B, A take
  // three.
  if (q.texture && (held_.empty() || held_.back().get() != q.texture))
    if (auto shared = q.texture->weak_from_this().lock()) held_.push_back(std::move(shared));
  const float values[] = {q.rect.x, q.rect.y, q.rect.w, q.rect.h, q.toTarget.a, q.toTarget.b, q.toTarget.c,
                          q.toTarget.d, q.toTarget.tx, q.toTarget.ty, q.uv.x, q.uv.y, q.uv.w, q.uv.h,
                          q.color.r, q.color.g, q.color.b, q.color.a};
  const uint64_t texture[] = {q.texture ? q.texture->id() : 0, q.texture ? q.texture->version() : 0,
                              q.texture ? static_cast<uint64_t>(q.texture->filter) : 0};
  mix(&clip_, sizeof clip_);
  mix(values, sizeof values);
  mix(texture, sizeof texture);
}

void DrawList::play(DrawSurface& surface) const {
  surface.resetClip();
  IntRect clip = surface.clip();
  for (const Command& c : commands_) {
    if (!(c.clip == clip)) {
      surface.setClip(c.clip);
      clip = c.clip;
    }
    if (c.clear) surface.clear(c.color);
    else surface.draw(c.quad);
  }
}

}  // namespace engine
