// Where cameras draw: a RenderDevice hands out the surface of the screen or of a render texture
// for one camera's drawing. The software device rasterises into Bitmaps (the framebuffer and the
// textures' own pixels); the window backend may provide a GPU one (engine/platform).
#pragma once

#include <optional>

#include "engine/render/render.h"

namespace engine {

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // "software" or "gpu", for the harness dump.
  virtual const char* name() const = 0;
  // The pixel size of the screen (texture == nullptr) or of a render texture.
  virtual IntRect targetRect(const Texture* texture) const = 0;
  // Whether it draws on a GPU (see DrawContext::gpu).
  virtual bool drawsOnGpu() const { return false; }
  // Draw calls sent to the GPU so far (0 in software); a frame's cost is the difference.
  virtual uint64_t drawCalls() const { return 0; }
  // Bumped when the device lost what it had drawn (a reset GPU): the next frame draws again.
  virtual uint64_t generation() const { return 0; }
  // The surface for one camera's drawing into the screen or `texture`, clip reset; valid until
  // end(). nullptr when the target cannot be drawn.
  virtual DrawSurface* begin(Texture* texture) = 0;
  // Ends that drawing. A render texture's pixels are then in texture->bitmap(), applied.
  virtual void end(Texture* texture) = 0;
};

// The software rasteriser over the framebuffer and the textures' bitmaps.
class SoftwareDevice final : public RenderDevice {
 public:
  explicit SoftwareDevice(Bitmap& framebuffer) : framebuffer_(framebuffer) {}

  const char* name() const override { return "software"; }
  IntRect targetRect(const Texture* texture) const override {
    return texture ? IntRect{0, 0, texture->width(), texture->height()} : IntRect{0, 0, framebuffer_.width, framebuffer_.height};
  }
  DrawSurface* begin(Texture* texture) override {
    canvas_.emplace(texture ? texture->bitmap() : framebuffer_);
    return &*canvas_;
  }
  void end(Texture* texture) override {
    canvas_.reset();
    if (texture) texture->apply();
  }

 private:
  Bitmap& framebuffer_;
  std::optional<Canvas> canvas_;
};

}  // namespace engine
