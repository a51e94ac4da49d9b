#include "engine/audio/output.h"

#include <SDL.h>
#if defined(__linux__)
#include <pthread.h>
#endif

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/decode.h"
#include "engine/audio/voices.h"
#include "engine/core/log.h"

namespace engine::audio {
namespace {

// 23 ms a buffer: short enough that a tap's sound follows the tap, long enough not to starve.
constexpr Uint16 kBufferFrames = 1024;
// How often the decoder looks at the rings while music streams; each holds 0.74 s.
constexpr auto kDecodeEvery = std::chrono::milliseconds(40);

// The card: an SDL audio device whose callback mixes the voices. The callback, not a queue fed
// from a thread of ours, because the device then asks for exactly the samples it is about to
// play (one buffer of latency) and nothing of ours has to wake on a timer to keep it fed.
class CardOutput final : public Output {
 public:
  static std::unique_ptr<CardOutput> open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = std::string("SDL audio: ") + SDL_GetError();
      return nullptr;
    }
    auto card = std::unique_ptr<CardOutput>(new CardOutput());
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = [](void* voices, Uint8* out, int bytes) {
      static_cast<Voices*>(voices)->mix(reinterpret_cast<int16_t*>(out), bytes / int(sizeof(int16_t) * kChannels));
    };
    want.userdata = &card->voices_;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants.
    card->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (card->device_ == 0) {
      why = std::string("SDL audio: ") + SDL_GetError();
      return nullptr;
    }
    card->decoder_ = std::thread([c = card.get()] { c->decode(); });
    SDL_PauseAudioDevice(card->device_, 0);
    return card;
  }

  ~CardOutput() override {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for the callback to return
    {
      std::lock_guard lock(wakeMutex_);
      quit_ = true;
    }
    wake_.notify_one();
    if (decoder_.joinable()) decoder_.join();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool audible() const override { return true; }

  Voice start(const AudioClip& clip, bool loop, float gain) override {
    ClipDataPtr data = clip.data();
    if (!data) {
      log::warnOnce("audio: cannot play " + clip.name() + ": it did not decode");
      return {};
    }
    bool streamed = data->streamed();
    Voice v = voices_.start(std::move(data), loop, gain);
    if (streamed && v.channel >= 0) {
      std::lock_guard lock(wakeMutex_);
      woken_ = true;
      wake_.notify_one();
    }
    return v;
  }
  void stop(Voice v) override { voices_.stop(v); }
  void setPaused(Voice v, bool paused) override { voices_.setPaused(v, paused); }
  void setGain(Voice v, float gain) override { voices_.setGain(v, gain); }
  bool active(Voice v) const override { return voices_.active(v); }
  int activeCount() const override { return voices_.activeCount(); }
  void advance(float) override { voices_.reclaim(); }

 private:
  CardOutput() = default;

  // The decoder thread: sleeps until a streamed voice starts, then tops up the rings until
  // none is left.
  void decode() {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "audio-decode");  // for profilers and /proc
#endif
    std::unique_lock lock(wakeMutex_);
    bool live = false;
    while (!quit_) {
      if (live) wake_.wait_for(lock, kDecodeEvery, [this] { return quit_ || woken_; });
      else wake_.wait(lock, [this] { return quit_ || woken_; });
      woken_ = false;
      if (quit_) break;
      lock.unlock();
      live = voices_.refill();
      lock.lock();
    }
  }

  Voices voices_;
  SDL_AudioDeviceID device_ = 0;
  std::thread decoder_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool woken_ = false, quit_ = false;
};

class SilentOutput final : public Output {
 public:
  bool audible() const override { return false; }

  Voice start(const AudioClip& clip, bool loop, float) override {
    size_t i = 0;
    while (i < voices_.size() && voices_[i].alive) ++i;
    if (i == voices_.size()) voices_.emplace_back();
    voices_[i] = Slot{clip.length(), 0, loop, false, clip.length() > 0, nextSerial()};
    return {static_cast<int>(i), voices_[i].serial};
  }
  void stop(Voice v) override {
    if (Slot* s = find(v)) s->alive = false;
  }
  void setPaused(Voice v, bool paused) override {
    if (Slot* s = find(v)) s->paused = paused;
  }
  void setGain(Voice, float) override {}
  bool active(Voice v) const override { return const_cast<SilentOutput*>(this)->find(v) != nullptr; }
  int activeCount() const override {
    int n = 0;
    for (const Slot& s : voices_) n += s.alive;
    return n;
  }
  void advance(float dt) override {
    for (Slot& s : voices_) {
      if (!s.alive || s.paused) continue;
      s.position += dt;
      if (!s.loop && s.position >= s.length) s.alive = false;
    }
  }

 private:
  struct Slot {
    float length = 0;
    double position = 0;
    bool loop = false, paused = false, alive = false;
    uint32_t serial = 0;
  };
  Slot* find(Voice v) {
    if (v.channel < 0 || v.channel >= static_cast<int>(voices_.size())) return nullptr;
    Slot& s = voices_[v.channel];
    return s.alive && s.serial == v.serial ? &s : nullptr;
  }
  std::vector<Slot> voices_;
};

}  // namespace

std::unique_ptr<Output> openOutput(bool wantCard) {
  if (wantCard) {
    std::string why;
    if (auto card = CardOutput::open(why)) return card;
    log::warn("audio: cannot open the sound device (", why, "); playing silently");
  }
  return std::make_unique<SilentOutput>();
}

}  // namespace engine::audio
