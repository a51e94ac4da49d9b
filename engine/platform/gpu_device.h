// The GPU render device: SDL's accelerated renderer drawing the engine's quads as textured,
// tinted triangles. Textures are uploaded once (premultiplied, like the software rasteriser's
// source) and kept with the Texture until it changes or dies (a change to a block of it sends
// just that block); quads go to the GPU in few geometry calls (gpu_batcher.h). The screen is a
// target texture at the window's own pixel size, which the backend copies into the window and
// reads back for screenshots; render textures are drawn on the GPU and read back into their
// pixels.
//
// Main thread only; the SDL renderer must outlive the device.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/result.h"
#include "engine/render/render_device.h"

namespace engine {

class GpuSurface;
class GpuTexture;

class GpuDevice final : public RenderDevice {
 public:
  // A device on `renderer`, or an Error saying what it lacks (target textures, premultiplied
  // blending, geometry).
  static Result<std::unique_ptr<GpuDevice>> create(SDL_Renderer* renderer);
  explicit GpuDevice(SDL_Renderer* renderer);
  ~GpuDevice() override;
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  const char* name() const override { return "gpu"; }
  bool drawsOnGpu() const override { return true; }
  // SDL geometry calls (clears are not counted).
  uint64_t drawCalls() const override { return geometryCalls_; }
  IntRect targetRect(const Texture* texture) const override;
  uint64_t generation() const override { return generation_; }
  DrawSurface* begin(Texture* texture) override;
  void end(Texture* texture) override;

  // The screen's size in pixels: the part of the window the design area is fitted to.
  void setScreenSize(int width, int height);
  // Whether the screen holds a drawn picture (not lost, not resized since).
  bool hasPicture() const { return screen_ && pictureGeneration_ == generation_; }
  // Copies the screen's picture into the window's back buffer at `dest`.
  void copyScreen(const SDL_Rect& dest);
  // The screen's picture, straight alpha (empty when there is none).
  Bitmap readScreen();

  // SDL_RENDER_TARGETS_RESET: what target textures held is gone.
  void targetsReset();
  // SDL_RENDER_DEVICE_RESET: every texture is gone.
  void deviceReset();

  // The uploaded copy of `texture`, made or refreshed when its version moved; nullptr when the
  // GPU refuses it (logged once per texture). `target`: usable as a render target.
  SDL_Texture* upload(const Texture& texture, bool target = false);

 private:
  friend class GpuTexture;
  friend class GpuSurface;
  // The current target's pixels, straight alpha; false (logged once) when the GPU refuses.
  bool readTarget(Bitmap& into);
  // Uploads the texels `block` (y up) of `texture`, premultiplied, into `sdl`.
  void updateBlock(SDL_Texture* sdl, const Texture& texture, IntRect block);

  SDL_Renderer* renderer_;
  SDL_BlendMode premultiplied_;
  std::unique_ptr<GpuSurface> surface_;
  SDL_Texture* screen_ = nullptr;
  int screenW_ = 0, screenH_ = 0;
  uint64_t generation_ = 1, pictureGeneration_ = 0;
  std::unordered_set<GpuTexture*> live_;
  uint64_t geometryCalls_ = 0;
  std::vector<uint8_t> scratch_;  // a block being uploaded
};

}  // namespace engine
