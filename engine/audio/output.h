// Private to engine/audio: where voices play. The sound card is an SDL audio device whose
// callback mixes the voices; the silent device only keeps time.
#pragma once

#include <memory>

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
  // Once a frame: the silent device advances its clock; the card, which keeps its own, takes
  // back the voices that have finished.
  virtual void advance(float dt) = 0;
};

// The card when `wantCard` and it opens; otherwise (with one log line when the card failed)
// the silent device.
std::unique_ptr<Output> openOutput(bool wantCard);

}  // namespace engine::audio
