#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "engine/platform/gpu_device.h"

namespace engine {
namespace {

// SDL key names are the harness's key names too ("Return", "Backspace", "Left", "A").
std::string keyName(SDL_Keycode key) { return SDL_GetKeyName(key); }

class WindowBackend final : public Backend {
 public:
  ~WindowBackend() override {
    gpu_.reset();  // its textures before the renderer
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  Status open(const BackendConfig& config) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    // With no display SDL falls back to a driver that draws nowhere, and the game would run unseen
    // for good; that driver is only right when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && (!asked || driver != asked))
      return Error{"cannot open a window: no display could be reached (DISPLAY and WAYLAND_DISPLAY are unset or unreachable)"};
    frameW_ = config.width;
    frameH_ = config.height;
    // Open at the framebuffer size, shrunk to fit the usable display area.
    int w = frameW_, h = frameH_;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 100) {
      float fit = std::min({1.f, usable.w * 0.95f / w, usable.h * 0.9f / h});
      w = static_cast<int>(w * fit);
      h = static_cast<int>(h * fit);
    }
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    if (config.renderer == RendererKind::Gpu) openGpu();
    if (!gpu_) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer_) return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, frameW_, frameH_);
      if (!texture_) return Error{std::string("cannot create the frame texture: ") + SDL_GetError()};
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) refresh_ = mode.refresh_rate;
    setVsyncCount(config.vsyncCount);
    lastTicks_ = SDL_GetPerformanceCounter();
    SDL_StopTextInput();  // until a text field takes the focus
    return {};
  }

  bool pollEvents(Input& input) override {
    input.setScreenSize({static_cast<float>(frameW_), static_cast<float>(frameH_)});
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: open = false; break;
        case SDL_APP_WILLENTERBACKGROUND: backgroundNotice_ = true; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) reshow_ = true;
          break;
        case SDL_RENDER_TARGETS_RESET:
          if (gpu_) gpu_->targetsReset();
          reshow_ = true;
          break;
        case SDL_RENDER_DEVICE_RESET:
          if (gpu_) gpu_->deviceReset();
          reshow_ = true;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID) input.pointerDown(-1 - mouseButton(e.button.button), toFrame(e.button.x, e.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID) input.pointerUp(-1 - mouseButton(e.button.button), toFrame(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID) input.mouseMove(toFrame(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEWHEEL: {
          int mx, my;
          SDL_GetMouseState(&mx, &my);
          input.wheel({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)}, toFrame(mx, my));
          break;
        }
        case SDL_FINGERDOWN: input.pointerDown(static_cast<int>(e.tfinger.fingerId), fromNormalised(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: input.pointerMove(static_cast<int>(e.tfinger.fingerId), fromNormalised(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: input.pointerUp(static_cast<int>(e.tfinger.fingerId), fromNormalised(e.tfinger.x, e.tfinger.y)); break;
        case SDL_KEYDOWN: input.keyDown(keyName(e.key.keysym.sym)); break;
        case SDL_KEYUP: input.keyUp(keyName(e.key.keysym.sym)); break;
        case SDL_TEXTINPUT: input.text(e.text.text); break;
        default: break;
      }
    }
    // The GPU draws the design area at the window's own pixels; the next frame follows a resize.
    if (gpu_) {
      SDL_Rect box = letterbox();
      gpu_->setScreenSize(box.w, box.h);
    }
    return open;
  }

  void present(const Bitmap& frame) override {
    last_ = &frame;
    if (!gpu_ && frame.width == frameW_ && frame.height == frameH_)
      SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
    show();
    pace();
  }

  RenderDevice* renderDevice() override { return gpu_.get(); }

  void waitForEvents(float seconds) override {
    // A window uncovered or resized needs the picture again, even when nothing in it changed.
    if (reshow_ && (!gpu_ || gpu_->hasPicture())) show();
    SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(seconds * 1000)));
  }

  float frameTime() override {
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(now - lastTicks_) / static_cast<float>(SDL_GetPerformanceFrequency());
    lastTicks_ = now;
    // A stall (a dragged window, a breakpoint) must not make the game jump ahead.
    return std::clamp(dt, 0.001f, 0.1f);
  }

  void setVsyncCount(int count) override { vsync_ = std::clamp(count, 1, 4); }
  int vsyncCount() const override { return vsync_; }
  Vec2 screenSize() const override { return {static_cast<float>(frameW_), static_cast<float>(frameH_)}; }
  bool headless() const override { return false; }
  void setTextInput(bool wanted) override {
    if (wanted == textInput_) return;
    textInput_ = wanted;
    if (wanted) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
  const Bitmap& lastFrame() const override {
    if (!gpu_) return last_ ? *last_ : empty_;
    shot_ = gpu_->readScreen();
    return shot_;
  }
  bool takeBackgroundNotice() override { return std::exchange(backgroundNotice_, false); }

 private:
  // The GPU renderer, or nothing (one log line) when the window cannot draw on a GPU.
  void openGpu() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
      log::info("no GPU renderer (", SDL_GetError(), "): drawing in software");
      return;
    }
    auto device = GpuDevice::create(renderer_);
    if (!device) {
      log::info("no GPU renderer (", device.error().message, "): drawing in software");
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      return;
    }
    gpu_ = std::move(device.value());
    SDL_Rect box = letterbox();
    gpu_->setScreenSize(box.w, box.h);
  }

  // The window's picture: bands, and the frame (or the GPU's screen) fitted between them.
  void show() {
    reshow_ = false;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect dst = letterbox();
    if (gpu_) gpu_->copyScreen(dst);
    else SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  static int mouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
      case SDL_BUTTON_RIGHT: return 1;
      case SDL_BUTTON_MIDDLE: return 2;
      default: return 0;
    }
  }

  // The framebuffer drawn into the window at the largest size that fits, centred, with bands.
  SDL_Rect letterbox() const {
    int ow, oh;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    float s = std::min(static_cast<float>(ow) / frameW_, static_cast<float>(oh) / frameH_);
    int w = static_cast<int>(std::lround(frameW_ * s)), h = static_cast<int>(std::lround(frameH_ * s));
    return {(ow - w) / 2, (oh - h) / 2, w, h};
  }

  // Window coordinates (points) to framebuffer pixels through the letterbox.
  Vec2 toFrame(int x, int y) const {
    int ww, wh, ow, oh;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    float px = ww > 0 ? x * static_cast<float>(ow) / ww : x, py = wh > 0 ? y * static_cast<float>(oh) / wh : y;
    SDL_Rect box = letterbox();
    return {(px - box.x) * frameW_ / std::max(1, box.w), (py - box.y) * frameH_ / std::max(1, box.h)};
  }

  Vec2 fromNormalised(float nx, float ny) const {
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    return toFrame(static_cast<int>(nx * ww), static_cast<int>(ny * wh));
  }

  // The renderer waits for one vertical blank; a count above 1 waits out the rest of the
  // frame period, so the game runs at refresh / count.
  void pace() {
    if (vsync_ <= 1) return;
    double period = static_cast<double>(vsync_) / refresh_;
    double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - framePresented_) / freq;
    if (elapsed < period) SDL_Delay(static_cast<Uint32>((period - elapsed) * 1000));
    framePresented_ = SDL_GetPerformanceCounter();
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int frameW_ = 540, frameH_ = 960;
  int vsync_ = 1;
  int refresh_ = 60;
  bool textInput_ = false;
  Uint64 lastTicks_ = 0, framePresented_ = 0;
  bool backgroundNotice_ = false;
  const Bitmap* last_ = nullptr;
  Bitmap empty_;
  std::unique_ptr<GpuDevice> gpu_;
  mutable Bitmap shot_;
  bool reshow_ = false;
};

}  // namespace

Result<std::unique_ptr<Backend>> createWindowBackend(const BackendConfig& config) {
  auto backend = std::make_unique<WindowBackend>();
  if (Status s = backend->open(config); !s) return s.error();
  return std::unique_ptr<Backend>(std::move(backend));
}

}  // namespace engine
