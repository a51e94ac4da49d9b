// Audio: clips (OGG Vorbis and WAV), sources that play them, and the mixer with named output
// groups whose volumes are exposed parameters in decibels. The engine mixes the voices itself
// on SDL's audio device.
//
// Output. The mixer opens the sound card when the program runs in a window; headless (tests,
// the harness) or when the card cannot be opened (one log line), it plays on a silent device
// that keeps the engine's time, so a clip counts as playing for its length. Clips are loaded
// the same way in both cases, so their length is always the decoded one.
//
// Scene types
//   "AudioMixer"  fields "groups" (["BGM", "SE"]), "parameters" ([{"name": "BGMVolume",
//                 "group": "BGM", "value": 0}], value in dB). One per run, in the root scene:
//                 it provides itself as engine.service<AudioMixer>(); sources find it there.
//   "AudioSource" fields "clip" (path relative to the asset folder, "audio/se0.ogg"), "loop",
//                 "volume" (0..1), "output" (a group name), "playOnAwake" (plays when the
//                 source starts, once its scene has awoken). Bindable methods
//                 "Play", "Stop", "Pause", "UnPause".
// Clips. A clip field's file is read, then prepared on a thread of its own while the game goes
// on starting; the first use of the clip's length or samples waits for it. A short clip (an
// effect) is decoded whole. An OGG longer than a few seconds (music) keeps only its compressed
// bytes: its length comes from the stream's last page, and every voice playing it decodes it
// as it plays, looping without a gap. A file that
// is missing or not OGG or WAV logs one error and the field stays empty; one that fails to
// decode later logs one error and plays as silence. The scene still loads; Play on an empty
// source does nothing.
//
// Per frame, at Stage::Audio: running volume fades advance, then every playing source's output
// volume (source volume x group volume) is applied, then the silent device advances its clock
// (the card gives finished voices back for reuse). Everything except decodeAudioClip runs on
// the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspect.h"
#include "engine/core/result.h"
#include "engine/core/types.h"

namespace engine {

namespace audio {
class Output;
struct ClipData;
struct Voice {
  int channel = -1;
  uint32_t serial = 0;
};
}  // namespace audio

// A sound, shared by the sources that play it: decoded into memory, or streamed.
class AudioClip {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  // Seconds (waits for a decode still running).
  float length() const;

  // What the output devices play; nullptr when it failed to decode. Waits like length().
  std::shared_ptr<const audio::ClipData> data() const;

 private:
  friend Result<std::shared_ptr<AudioClip>> decodeAudioClip(std::span<const uint8_t>, const std::string&);
  friend Result<std::shared_ptr<AudioClip>> decodeAudioClipLater(std::vector<uint8_t>, const std::string&);
  AudioClip() = default;
  void wait() const;

  std::string name_;
  std::shared_ptr<const audio::ClipData> data_;
  std::shared_future<void> decoding_;  // a decode on a thread of its own, until it ends
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

// Decodes OGG or WAV bytes (or, for long OGG, reads its headers to stream it). `name` names the
// clip in errors. Thread-safe: the asset service runs it on worker threads. Bytes that are not
// a sound give an Error, never a crash.
Result<AudioClipPtr> decodeAudioClip(std::span<const uint8_t> bytes, const std::string& name);
// Checks that the bytes look like OGG or WAV, then does what decodeAudioClip does on a thread
// of its own (for music that is reading its headers); an undecodable clip logs its error there
// and stays silent. The clip's end waits for the thread.
Result<AudioClipPtr> decodeAudioClipLater(std::vector<uint8_t> bytes, const std::string& name);
// Reads and decodes a file (on a thread of its own); the same path gives the same clip while someone holds
// it.
Result<AudioClipPtr> loadAudioClip(const std::filesystem::path& file);

// Clip fields in scene files: a path relative to the asset folder, or null.
template <>
struct FieldCodec<AudioClipPtr> {
  static Status read(const nlohmann::json& j, AudioClipPtr& out, LoadContext& ctx);
};

// An exposed mixer parameter: the volume of one group in decibels.
struct MixerParameter {
  std::string name;
  std::string group;
  float value = 0;  // dB
};
template <>
struct FieldCodec<MixerParameter> {
  static Status read(const nlohmann::json& j, MixerParameter& out, LoadContext& ctx);
};

class AudioSource;

class AudioMixer : public Component {
 public:
  AudioMixer();
  ~AudioMixer() override;

  std::vector<std::string> groups;
  std::vector<MixerParameter> parameters;

  // Sets an exposed parameter in decibels; false (and a warning once) for an unknown name.
  bool SetFloat(const std::string& name, float decibels);
  // Reads an exposed parameter; false for an unknown name (out untouched).
  bool GetFloat(const std::string& name, float& decibels) const;
  // A group's linear volume: 10^(dB / 20) of the parameter that drives it (1 without one).
  // An unknown group is 1, with a warning once.
  float groupVolume(const std::string& group) const;
  bool hasGroup(const std::string& group) const;

  // True when sound goes to the sound card, false on the silent device.
  bool audible() const;
  // How many voices are playing or paused now.
  int activeVoices() const;
  // Whether a source's volume fade is running (the frames must keep coming).
  bool fading() const;

  // For AudioSource.
  audio::Output& output() { return *output_; }
  void track(AudioSource* source);
  void untrack(AudioSource* source);

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void runFrame(float dt);

  std::unique_ptr<audio::Output> output_;
  std::vector<AudioSource*> sources_;
  int hook_ = 0;
  bool provided_ = false;
};

class AudioSource : public Component, public Inspectable {
 public:
  AudioSource();
  ~AudioSource() override;

  AudioClipPtr clip;
  bool loop = false;
  float volume = 1;  // 0..1; fades change it
  std::string output;
  bool playOnAwake = false;

  // Starts the clip from the beginning (restarting what this source played). Without a clip or
  // a mixer: nothing.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Playing and not paused. A clip that ended, or a source that was stopped, is not playing.
  bool isPlaying() const;
  bool isPaused() const { return paused_ && hasVoice(); }

  // Linear fade of `volume` from its current value to `target` over `seconds` (0: at once); a
  // new fade replaces a running one. The source keeps playing at volume 0.
  void fadeVolume(float target, float seconds);
  bool isFading() const { return fadeTime_ >= 0; }

  // Tree dumps show "playing".
  void inspect(nlohmann::json& out) const override;

  // Called by the mixer once a frame.
  audio::Voice voice() const { return voice_; }
  void advanceFade(float dt);
  void applyGain(AudioMixer& mixer);

 protected:
  void start() override;
  void onDestroy() override;

 private:
  bool hasVoice() const;
  AudioMixer* mixer() const;

  audio::Voice voice_;
  bool paused_ = false;
  float appliedGain_ = -1;
  float fadeFrom_ = 0, fadeTo_ = 0, fadeElapsed_ = 0, fadeTime_ = -1;
};

}  // namespace engine
