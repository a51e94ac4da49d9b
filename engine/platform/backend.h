// Backends: where frames are shown and input comes from. The windowed backend (SDL2) and the
// headless one (tests, the harness, benchmarks) show the same picture: the software framebuffer,
// or in the window what its GPU render device drew; nothing above this interface knows which
// one runs.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/input/event_source.h"
#include "engine/render/bitmap.h"

namespace engine {

class RenderDevice;

enum class RendererKind { Gpu, Software };

struct BackendConfig {
  std::string title = "Wardrobe";
  // The framebuffer size in pixels: the "screen" the game fits its design area to. The window
  // opens at this size (shrunk to fit the display) and keeps this framebuffer when resized.
  int width = 540;
  int height = 960;
  // Presents every n-th vertical blank (1 to 4); headless frames advance by n / 60 s.
  int vsyncCount = 1;
  // How the window draws: on the GPU at the window's own pixel size (falling back to software,
  // with one log line, where there is none), or by the software rasteriser at the framebuffer
  // size, stretched. Headless runs always use software.
  RendererKind renderer = RendererKind::Gpu;
};

// An event source (pollEvents returns false once the player closed the window) that also shows
// the frames.
class Backend : public EventSource {
 public:
  // Shows a finished frame (the window scales it to fit, with bands). With a render device of
  // its own the backend shows what that device drew and `frame` is not used.
  virtual void present(const Bitmap& frame) = 0;
  // The GPU device cameras draw with, or nullptr for the software framebuffer.
  virtual RenderDevice* renderDevice() { return nullptr; }
  // After a frame that drew nothing new: waits up to `seconds` for an event (shows the last
  // picture again first if the window needs it). Headless: returns at once.
  virtual void waitForEvents(float seconds) { (void)seconds; }
  // The time the next frame should advance by, in seconds.
  virtual float frameTime() = 0;
  virtual void setVsyncCount(int count) = 0;
  virtual int vsyncCount() const = 0;
  virtual Vec2 screenSize() const = 0;
  virtual bool headless() const = 0;
  // Asks for typed text (an on-screen keyboard on phones) while a text field has the focus.
  virtual void setTextInput(bool wanted) = 0;
  // The last presented frame (for screenshots), read back from the GPU when it draws.
  virtual const Bitmap& lastFrame() const = 0;
  // True once after the system said the app is going to the background, where a phone may end
  // it without another frame (the app finishes its queued writes then).
  virtual bool takeBackgroundNotice() { return false; }
};

// No window and no audio device: fixed frame time, frames kept in memory.
std::unique_ptr<Backend> createHeadlessBackend(const BackendConfig& config);
// A resizable SDL2 window. Fails with a clear message when there is no display.
Result<std::unique_ptr<Backend>> createWindowBackend(const BackendConfig& config);

}  // namespace engine
