#include "engine/audio/output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "engine/core/log.h"

namespace engine::audio {
namespace {

// One format for both drivers (SDL converts for the card when it wants another).
constexpr int kRate = 44100;
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;
// Enough voices for every source of a busy screen at once; more are added when all are busy.
constexpr int kVoices = 64;

enum class Mode { Closed, Silent, Card };
Mode g_mode = Mode::Closed;

// Serials are unique over the run, so a voice handle from a closed output never matches one
// of a later output.
std::atomic<uint32_t> g_serial{0};
uint32_t nextSerial() { return ++g_serial; }

// With deviceMutex() held.
Status openDevice(Mode want) {
  if (g_mode == want) return {};
  if (g_mode != Mode::Closed) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_mode = Mode::Closed;
  }
  if (want == Mode::Silent) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  else SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Error{std::string("SDL audio: ") + SDL_GetError()};
  if (Mix_OpenAudioDevice(kRate, kFormat, kChannels, kBufferFrames, nullptr, 0) != 0) {
    std::string why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Error{"SDL2_mixer: " + why};
  }
  static bool codecs = (Mix_Init(MIX_INIT_OGG), true);
  (void)codecs;
  Mix_AllocateChannels(kVoices);
  g_mode = want;
  return {};
}

class CardOutput final : public Output {
 public:
  CardOutput() : serials_(Mix_AllocateChannels(-1), 0) {}
  ~CardOutput() override { Mix_HaltChannel(-1); }

  bool audible() const override { return true; }

  Voice start(const AudioClip& clip, bool loop, float gain) override {
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0) {
      ch = Mix_AllocateChannels(-1);
      Mix_AllocateChannels(ch * 2);
      serials_.resize(ch * 2, 0);
    }
    Mix_Volume(ch, volumeOf(gain));
    if (Mix_PlayChannel(ch, static_cast<Mix_Chunk*>(clip.chunk()), loop ? -1 : 0) < 0) {
      log::warnOnce(std::string("audio: cannot play ") + clip.name() + ": " + Mix_GetError());
      return {};
    }
    serials_[ch] = nextSerial();
    return {ch, serials_[ch]};
  }
  void stop(Voice v) override {
    if (owns(v)) Mix_HaltChannel(v.channel);
  }
  void setPaused(Voice v, bool paused) override {
    if (!owns(v)) return;
    if (!paused) {
      Mix_Resume(v.channel);
      return;
    }
    Mix_Pause(v.channel);
    // The mixer marks a paused channel with the tick count, which is still 0 in the first
    // millisecond after the audio starts: such a pause would not hold.
    if (!Mix_Paused(v.channel)) {
      SDL_Delay(1);
      Mix_Pause(v.channel);
    }
  }
  void setGain(Voice v, float gain) override {
    if (owns(v)) Mix_Volume(v.channel, volumeOf(gain));
  }
  bool active(Voice v) const override { return owns(v) && Mix_Playing(v.channel); }
  int activeCount() const override { return Mix_Playing(-1); }
  void advance(float) override {}

 private:
  static int volumeOf(float gain) { return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)); }
  bool owns(Voice v) const {
    return v.channel >= 0 && v.channel < static_cast<int>(serials_.size()) && serials_[v.channel] == v.serial;
  }
  std::vector<uint32_t> serials_;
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

std::mutex& deviceMutex() {
  static std::mutex mutex;
  return mutex;
}

Status ensureDecoder() {
  std::lock_guard lock(deviceMutex());
  if (g_mode != Mode::Closed) return {};
  return openDevice(Mode::Silent);
}

std::unique_ptr<Output> openOutput(bool wantCard) {
  std::lock_guard lock(deviceMutex());
  if (wantCard) {
    Status card = openDevice(Mode::Card);
    if (card) return std::make_unique<CardOutput>();
    log::warn("audio: cannot open the sound device (", card.error().message, "); playing silently");
  }
  if (g_mode == Mode::Closed) {
    if (Status s = openDevice(Mode::Silent); !s) log::error("audio: ", s.error().message, "; clips cannot be decoded");
  }
  return std::make_unique<SilentOutput>();
}

}  // namespace engine::audio
