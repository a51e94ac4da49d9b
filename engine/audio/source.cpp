/*
 * Plays a clip for a node by holding one voice handle in the mixer's output. Play starts the voice
 * and has the mixer track the source; advanceFade then moves `volume`, and applyGain passes the
 * result on to the voice. Without a reachable mixer the playback calls leave nothing sounding.
 */
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/output.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

// Checks node, scene and engine first, because engine() would otherwise fall back to the current
// engine for a component outside a scene.
AudioMixer* AudioSource::mixer() const {
  if (!hasNode() || !node().scene() || !node().scene()->engine()) return nullptr;
  return engine().service<AudioMixer>();
}

bool AudioSource::hasVoice() const {
  AudioMixer* m = mixer();
  return m && voice_.channel >= 0 && m->output().active(voice_);
}

void AudioSource::start() {
  if (playOnAwake) Play();
}

void AudioSource::onDestroy() {
  Stop();
  if (AudioMixer* m = mixer()) m->untrack(this);
}

void AudioSource::Play() {
  AudioMixer* m = mixer();
  if (!m) {
    if (hasNode())
      log::warnOnce("AudioSource on \"" + node().path() + "\": no AudioMixer in the loaded scenes; nothing plays");
    return;
  }
  // The old handle is stopped and cleared before the clip check, so Play with no clip still ends
  // the previous sound.
  m->output().stop(voice_);
  voice_ = {};
  paused_ = false;
  if (!clip) {
    log::debug("AudioSource on \"", node().path(), "\": Play without a clip");
    return;
  }
  float gain = std::clamp(volume, 0.f, 1.f) * m->groupVolume(output);
  voice_ = m->output().start(*clip, loop, gain);
  appliedGain_ = gain;
  m->track(this);
}

void AudioSource::Stop() {
  if (AudioMixer* m = mixer()) m->output().stop(voice_);
  voice_ = {};
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_ || !hasVoice()) return;
  // hasVoice() has already found a mixer, so this second lookup is not tested for null.
  mixer()->output().setPaused(voice_, true);
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_ || !hasVoice()) return;
  mixer()->output().setPaused(voice_, false);
  paused_ = false;
}

bool AudioSource::isPlaying() const { return !paused_ && hasVoice(); }

void AudioSource::fadeVolume(float target, float seconds) {
  // Handled apart because advanceFade divides by the duration; a fadeTime_ of -1 means no fade is
  // running.
  if (seconds <= 0) {
    volume = target;
    fadeTime_ = -1;
    if (AudioMixer* m = mixer()) applyGain(*m);
    return;
  }
  fadeFrom_ = volume;
  fadeTo_ = target;
  fadeElapsed_ = 0;
  fadeTime_ = seconds;
  if (AudioMixer* m = mixer()) m->track(this);
}

void AudioSource::advanceFade(float dt) {
  if (fadeTime_ < 0) return;
  fadeElapsed_ += dt;
  // Fading from 1 to 0 over 2 s, 0.5 s gives p = 0.25 and volume 0.75. The cap makes a long frame
  // land on the target.
  float p = std::min(1.f, fadeElapsed_ / fadeTime_);
  volume = fadeFrom_ + (fadeTo_ - fadeFrom_) * p;
  if (p >= 1) fadeTime_ = -1;
}

void AudioSource::applyGain(AudioMixer& m) {
  if (voice_.channel < 0) return;
  float gain = std::clamp(volume, 0.f, 1.f) * m.groupVolume(output);
  if (gain == appliedGain_) return;
  m.output().setGain(voice_, gain);
  appliedGain_ = gain;
}

void AudioSource::inspect(nlohmann::json& out) const { out["playing"] = isPlaying(); }

WARDROBE_COMPONENT(AudioSource, "AudioSource") {
  t.field("clip", &AudioSource::clip);
  t.field("loop", &AudioSource::loop);
  t.field("volume", &AudioSource::volume);
  t.field("output", &AudioSource::output);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.method("Play", &AudioSource::Play);
  t.method("Stop", &AudioSource::Stop);
  t.method("Pause", &AudioSource::Pause);
  t.method("UnPause", &AudioSource::UnPause);
}

}  // namespace engine
