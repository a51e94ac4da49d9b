// Private to engine/audio: where voices play. The sound card goes through SDL2_mixer's
// channels; the silent device only keeps time. SDL2_mixer's state is one per process, so the
// device it opens is too: opened for decoding on first use (on SDL's silent driver unless a
// window asked for the card), and reopened on the card when a windowed mixer starts. Both open
// the same sample format, so clips decoded before a reopen stay valid.
#pragma once

#include <memory>
#include <mutex>

#include "engine/audio/audio.h"

namespace engine::audio {

class Output {
 public:
  virtual ~Output() = default;
  virtual bool audible() const = 0;
  // Starts a voice at `gain` (0..1); an invalid Voice when it cannot play.
  virtual Voice start(const AudioClip& clip, bool loop, float gain) = 0;
  virtual void stop(Voice voice) = 0;
  virtual void setPaused(Voice voice, bool paused) = 0;
  virtual void setGain(Voice voice, float gain) = 0;
  // Playing or paused, not ended or stopped.
  virtual bool active(Voice voice) const = 0;
  virtual int activeCount() const = 0;
  // Advances the clock of a silent device; the card keeps its own.
  virtual void advance(float dt) = 0;
};

// The card when `wantCard` and it opens; otherwise (with one log line when the card failed)
// the silent device.
std::unique_ptr<Output> openOutput(bool wantCard);

// Makes SDL2_mixer ready to decode. Thread-safe.
Status ensureDecoder();
// Held while decoding or freeing clips and while the device is (re)opened.
std::mutex& deviceMutex();

}  // namespace engine::audio
