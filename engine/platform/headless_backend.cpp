/*
 * Runs the engine without a window: it reads no events, draws nothing and reports a fixed time
 * step, so a run does not follow the real clock.
 */
#include <algorithm>

#include "engine/input/input.h"
#include "engine/platform/backend.h"

namespace engine {
namespace {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(const BackendConfig& config)
      : size_{static_cast<float>(config.width), static_cast<float>(config.height)} {
    setVsyncCount(config.vsyncCount);
  }

  bool pollEvents(Input& input) override {
    input.setScreenSize(size_);
    return true;
  }
  // Keeps a pointer, not a copy, so lastFrame() reads the caller's bitmap, which must still be
  // alive then.
  void present(const Bitmap& frame) override { last_ = &frame; }
  float frameTime() override { return vsync_ / 60.f; }
  // The lower bound keeps frameTime() above zero; a count of 2 gives 2/60, about 0.033 seconds.
  void setVsyncCount(int count) override { vsync_ = std::clamp(count, 1, 4); }
  int vsyncCount() const override { return vsync_; }
  Vec2 screenSize() const override { return size_; }
  bool headless() const override { return true; }
  void setTextInput(bool) override {}
  const Bitmap& lastFrame() const override { return last_ ? *last_ : empty_; }

 private:
  Vec2 size_;
  int vsync_ = 1;
  const Bitmap* last_ = nullptr;
  Bitmap empty_;
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend(const BackendConfig& config) {
  return std::make_unique<HeadlessBackend>(config);
}

}  // namespace engine
