/*
 * Draws quads through an SDL renderer. begin() directs the renderer at a render texture or at the
 * device's own screen texture and hands out the one shared surface. That surface collects quads in
 * batches, and end() flushes them, reads a render texture's pixels back and releases the target,
 * so only one target can be open at a time. upload() keeps a GPU copy of each texture in step
 * through version numbers. Colours are premultiplied all the way to the GPU and made straight
 * again only when pixels are read back.
 */
#include "engine/platform/gpu_device.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/gpu_batcher.h"

namespace engine {

// The upload of one Texture; lives in Texture::deviceTexture, so it goes when the texture does.
class GpuTexture final : public DeviceTexture {
 public:
  // The device keeps a list of its uploads so that it can release them when it goes or is reset.
  explicit GpuTexture(GpuDevice* owner) : owner(owner) { owner->live_.insert(this); }
  ~GpuTexture() override {
    // Textures may outlive the device. Its destructor has then released the SDL texture and
    // cleared `owner`, and there is no list left to leave.
    if (!owner) return;
    owner->live_.erase(this);
    drop();
  }
  void drop() {
    if (sdl) SDL_DestroyTexture(sdl);
    sdl = nullptr;
    // Forgetting the version makes the next upload fill the new SDL texture instead of taking it
    // for current.
    version = 0;
  }

  GpuDevice* owner;  // nullptr once the device is gone
  SDL_Texture* sdl = nullptr;
  uint64_t version = 0;  // the Texture version uploaded (0: none)
  // Fixed when the SDL texture is created. A target can be sampled as well, so it is never turned
  // back into a static one.
  bool target = false;
  bool refused = false;  // the GPU could not take it (logged)
};

namespace {

uint8_t channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// x / 255 rounded, as the software rasteriser tints.
uint8_t div255(uint32_t x) {
  // Exact rounding without a division: 255 * 128 = 32640 becomes 32768, and (32768 + 128) >> 8 =
  // 128.
  x += 128;
  return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// A straight colour premultiplied, in 8-bit channels.
SDL_Color premultipliedColor(Color c) {
  // Straight red at alpha 0.5 gives a = 128 and so {128, 0, 0, 128}.
  uint8_t a = channel(c.a);
  return {div255(channel(c.r) * a), div255(channel(c.g) * a), div255(channel(c.b) * a), a};
}

// Premultiplied pixels back to straight ones, in place.
void unpremultiply(Bitmap& b) {
  for (size_t i = 0; i < b.pixels.size(); i += 4) {
    uint32_t a = b.pixels[i + 3];
    if (a == 255) continue;
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // covers channels above their alpha, and at alpha 0 the colour is gone, so it becomes black.
    for (int c = 0; c < 3; ++c)
      b.pixels[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (b.pixels[i + c] * 255u + a / 2) / a));
  }
}

bool finite(const Quad& q) {
  for (float f : {q.toTarget.a, q.toTarget.b, q.toTarget.c, q.toTarget.d, q.toTarget.tx, q.toTarget.ty, q.rect.x,
                  q.rect.y, q.rect.w, q.rect.h, q.uv.x, q.uv.y, q.uv.w, q.uv.h})
    if (!std::isfinite(f)) return false;
  // A zero determinant means the quad is squashed to a line or a point and covers no area.
  float det = q.toTarget.determinant();
  return det != 0 && std::isfinite(det);
}

}  // namespace

// The quads of one target, batched (gpu_batcher.h) until the target is cleared or done.
class GpuSurface final : public DrawSurface {
 public:
  GpuSurface(GpuDevice& device, SDL_Renderer* renderer, SDL_BlendMode blend)
      : device_(device), renderer_(renderer), blend_(blend) {}

  void start(int width, int height) {
    width_ = width;
    height_ = height;
    resetClip();
    // A rectangle no real clip equals, so the first applyClip() reaches SDL instead of trusting
    // what was set for the previous target.
    applied_ = {-1, -1, -1, -1};
    SDL_SetRenderDrawBlendMode(renderer_, blend_);
  }

  int width() const override { return width_; }
  int height() const override { return height_; }

  void clear(Color color) override {
    if (clip_.empty()) return;
    // Quads drawn before the clear are still waiting in batches; they must reach the target first
    // or they would appear on top of it.
    flush();
    applyClip(clip_);
    SDL_Color c = premultipliedColor(color);
    // Without blending the fill replaces what is there, alpha included, so clearing to a
    // transparent colour really leaves the area transparent.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_Rect r{clip_.x, clip_.y, clip_.w, clip_.h};
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, blend_);
  }

  void draw(const Quad& q) override {
    // Written as !(x > 0) so that NaN is rejected too.
    if (clip_.empty() || !(q.rect.w > 0) || !(q.rect.h > 0) || !(q.color.a > 0) || !finite(q)) return;
    SDL_Texture* texture = nullptr;
    if (q.texture) {
      if (q.texture->bitmap().empty()) return;
      texture = device_.upload(*q.texture);
      if (!texture) return;
    }
    SDL_Color color = premultipliedColor(q.color);
    // A tiny alpha can round to nothing: 0.001 * 255 is 0.255, which becomes 0.
    if (color.a == 0) return;
    const Affine m = snappedToPixels(q);
    const float x0 = q.rect.x, x1 = q.rect.right(), y0 = q.rect.y, y1 = q.rect.top();
    const Vec2 corners[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x0, y1}), m.apply({x1, y1})};
    // uv v runs up from the bottom edge; SDL's texture rows run down from the top.
    const float u0 = q.uv.x, u1 = q.uv.right(), v0 = 1 - q.uv.y, v1 = 1 - q.uv.top();
    // Same order as the corners, which the batcher's indices rely on. A uv rectangle from 0.25 to
    // 0.75 in height gives v0 = 0.75 at the bottom edge and v1 = 0.25 at the top.
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    // Has to come before add(), which may open one more batch.
    if (batcher_.full()) flush();
    batcher_.add(corners, color, uv, texture, q.texture ? whiteUv(*q.texture) : std::nullopt, clip_);
  }

  // Draws into whatever target SDL has at that moment, so it must run before the target changes.
  // Batches go out in the order they were opened, which keeps overlapping quads in drawing order.
  void flush() {
    for (const GpuBatcher::Batch& b : batcher_.batches()) {
      applyClip(b.clip);
      SDL_RenderGeometry(renderer_, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()),
                         b.indices.data(), static_cast<int>(b.indices.size()));
      ++device_.geometryCalls_;
    }
    batcher_.clear();
  }

 private:
  // The SDL uv of the centre of a texture's white texels.
  static std::optional<SDL_FPoint> whiteUv(const Texture& t) {
    // No white texels means plain colours cannot share a batch with this texture.
    if (t.white.empty()) return std::nullopt;
    // Half a texel is added to hit a texel's centre, where linear filtering mixes in no neighbour.
    // In a 64x64 texture with white at {0, 0, 2, 2}, x and y are 1, giving u = 1.5 / 64 and, with
    // the rows flipped, v = 62.5 / 64.
    const int x = t.white.x + t.white.w / 2, y = t.white.y + t.white.h / 2;
    return SDL_FPoint{(x + 0.5f) / t.width(), (t.height() - 1 - y + 0.5f) / t.height()};
  }

  void applyClip(IntRect clip) {
    if (clip == applied_) return;
    SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(renderer_, &r);
    applied_ = clip;
  }

  GpuDevice& device_;
  SDL_Renderer* renderer_;
  SDL_BlendMode blend_;
  int width_ = 0, height_ = 0;
  IntRect applied_;  // the clip SDL has
  GpuBatcher batcher_;
};

// Each missing ability comes back as an error before any drawing is done, so the caller can choose
// another way to draw.
Result<std::unique_ptr<GpuDevice>> GpuDevice::create(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return Error{SDL_GetError()};
  if (!(info.flags & SDL_RENDERER_ACCELERATED) || std::string_view(info.name) == "software")
    return Error{std::string("the renderer \"") + info.name + "\" is not accelerated"};
  if (!(info.flags & SDL_RENDERER_TARGETTEXTURE))
    return Error{std::string("the renderer \"") + info.name + "\" cannot draw into textures"};
  // Built before the blending test because the test needs the blend mode its constructor composes.
  auto device = std::make_unique<GpuDevice>(renderer);
  // Premultiplied "over" must be available for textures, plain drawing and targets alike.
  SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
  bool blends = probe && SDL_SetTextureBlendMode(probe, device->premultiplied_) == 0 &&
                SDL_SetRenderDrawBlendMode(renderer, device->premultiplied_) == 0;
  // Released here, ahead of both ways out.
  if (probe) SDL_DestroyTexture(probe);
  if (!blends)
    return Error{std::string("the renderer \"") + info.name + "\" cannot blend premultiplied colours"};
  return device;
}

// The blend mode computes source + target * (1 - source alpha), for alpha as for colour: 64 at
// alpha 128 over 200 gives about 164. The surface is built from premultiplied_, so that member
// must stay declared before surface_.
GpuDevice::GpuDevice(SDL_Renderer* renderer)
    : renderer_(renderer),
      premultiplied_(SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD)),
      surface_(std::make_unique<GpuSurface>(*this, renderer, premultiplied_)) {}

GpuDevice::~GpuDevice() {
  // drop() leaves the list itself alone, so it can run inside this loop. Clearing `owner` keeps
  // the textures' later destruction away from the dead device.
  for (GpuTexture* t : live_) {
    t->drop();
    t->owner = nullptr;
  }
  if (screen_) SDL_DestroyTexture(screen_);
}

IntRect GpuDevice::targetRect(const Texture* texture) const {
  return texture ? IntRect{0, 0, texture->width(), texture->height()} : IntRect{0, 0, screenW_, screenH_};
}

void GpuDevice::setScreenSize(int width, int height) {
  // The same size keeps the screen texture and its picture. For a new size, begin() creates the
  // texture when it is next needed.
  if (width == screenW_ && height == screenH_) return;
  screenW_ = width;
  screenH_ = height;
  if (screen_) SDL_DestroyTexture(screen_);
  screen_ = nullptr;
  ++generation_;  // a new size is a new picture
}

SDL_Texture* GpuDevice::upload(const Texture& texture, bool target) {
  auto* held = dynamic_cast<GpuTexture*>(texture.deviceTexture.get());
  // An upload belonging to another device is no use here; assigning the new one destroys it.
  if (!held || held->owner != this) {
    texture.deviceTexture = std::make_unique<GpuTexture>(this);
    held = static_cast<GpuTexture*>(texture.deviceTexture.get());
  }
  // A texture that failed once is not tried again, so the log gets one line rather than one per
  // draw.
  if (held->refused) return nullptr;
  // SDL fixes the access mode at creation, so a static texture that is now to be drawn into has to
  // be made anew.
  if (held->sdl && target && !held->target) held->drop();
  if (!held->sdl) {
    held->target = target;
    held->sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                  target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, texture.width(),
                                  texture.height());
    if (!held->sdl) {
      held->refused = true;
      log::warn("GPU: cannot upload the ", texture.width(), "x", texture.height(), " texture \"", texture.name,
                "\": ", SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(held->sdl, premultiplied_);
  }
  // Set on every call, not just at creation, so a changed filter works without a new upload.
  SDL_SetTextureScaleMode(held->sdl, texture.filter == FilterMode::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (held->version != texture.version()) {
    const IntRect changed = texture.changedSince(held->version);
    // A change that spans the whole texture is sent in one piece; a smaller one goes through
    // updateBlock(), and an empty one just records the version.
    if (changed == IntRect{0, 0, texture.width(), texture.height()}) {
      SDL_UpdateTexture(held->sdl, nullptr, texture.premultiplied(), texture.width() * 4);
      texture.releasePremultiplied();  // the GPU has it now
    } else if (!changed.empty()) {
      updateBlock(held->sdl, texture, changed);
    }
    held->version = texture.version();
  }
  return held->sdl;
}

void GpuDevice::updateBlock(SDL_Texture* sdl, const Texture& texture, IntRect block) {
  // Only the block is premultiplied: a glyph added to an atlas page costs its own texels.
  texture.premultipliedBlock(block, scratch_);
  // Blocks count rows from the bottom, SDL from the top: in a texture 256 high, a block at y = 10
  // with height 20 starts at SDL row 226.
  SDL_Rect r{block.x, texture.height() - block.y - block.h, block.w, block.h};
  SDL_UpdateTexture(sdl, &r, scratch_.data(), block.w * 4);
}

DrawSurface* GpuDevice::begin(Texture* texture) {
  SDL_Texture* target = nullptr;
  if (texture) {
    target = upload(*texture, true);
  } else {
    if (screenW_ <= 0 || screenH_ <= 0) return nullptr;
    if (!screen_) {
      screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, screenW_, screenH_);
      if (!screen_) {
        log::warn("GPU: cannot make the ", screenW_, "x", screenH_, " screen: ", SDL_GetError());
        return nullptr;
      }
    }
    target = screen_;
  }
  // On null the surface has not been started, so there is nothing to draw on.
  if (!target || SDL_SetRenderTarget(renderer_, target) != 0) return nullptr;
  const IntRect size = targetRect(texture);
  surface_->start(size.w, size.h);
  return surface_.get();
}

// Reads the target that is set now, so quads must be flushed and the target still bound. `into`
// must already have the target's size, as SDL writes straight into its pixels.
bool GpuDevice::readTarget(Bitmap& into) {
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, into.pixels.data(), into.width * 4) != 0) {
    log::warnOnce(std::string("GPU: cannot read a picture back: ") + SDL_GetError());
    return false;
  }
  unpremultiply(into);
  return true;
}

void GpuDevice::end(Texture* texture) {
  surface_->flush();
  if (texture) {
    // The game reads render textures' pixels (the memo pad's room copy, the shared picture).
    readTarget(texture->bitmap());
    texture->apply();
    // The GPU already holds these pixels. Recording the version after apply() stops the next
    // upload() from sending them back.
    if (auto* held = dynamic_cast<GpuTexture*>(texture->deviceTexture.get())) held->version = texture->version();
  } else {
    // Notes which generation the screen's picture belongs to; a resize or a reset moves
    // generation_ on and so outdates it.
    pictureGeneration_ = generation_;
  }
  // Comes last because readTarget() needs the target still bound.
  SDL_SetRenderTarget(renderer_, nullptr);
}

void GpuDevice::copyScreen(const SDL_Rect& dest) {
  if (!screen_) return;
  // The finished picture replaces what lies under it, without blending, and a clip left over from
  // drawing must not cut it.
  SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_NONE);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, screen_, nullptr, &dest);
}

Bitmap GpuDevice::readScreen() {
  if (!hasPicture()) return {};
  Bitmap shot(screenW_, screenH_);
  if (SDL_SetRenderTarget(renderer_, screen_) != 0) return {};
  const bool read = readTarget(shot);
  SDL_SetRenderTarget(renderer_, nullptr);
  // An empty bitmap stands for every failure here, including having no picture yet.
  return read ? shot : Bitmap{};
}

void GpuDevice::targetsReset() {
  // Render textures are drawn afresh whenever a camera uses them, and their pixels were read
  // back; the screen is drawn again on the next frame.
  for (GpuTexture* t : live_)
    if (t->target) t->version = 0;
  // Here the textures survive and only the contents of targets are lost, so static uploads stay as
  // they are.
  ++generation_;
}

void GpuDevice::deviceReset() {
  // After this reset the textures themselves are unusable. The entries stay in the list, and
  // upload() creates their SDL textures again on the next use.
  for (GpuTexture* t : live_) t->drop();
  if (screen_) SDL_DestroyTexture(screen_);
  screen_ = nullptr;
  ++generation_;
}

}  // namespace engine
