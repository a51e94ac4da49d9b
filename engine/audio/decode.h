// Private to engine/audio: OGG Vorbis (libvorbisfile, from memory) and WAV (SDL) bytes to the
// one sample format voices play: signed 16-bit, interleaved stereo, 44.1 kHz. Anything else is
// converted on the way (mono is doubled by hand, other rates and layouts go through SDL's
// audio stream). Thread-safe: nothing here touches the sound device.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace engine::audio {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

// OGG clips longer than this stream: they keep their compressed bytes and every voice decodes
// them while it plays. Effects are well under a second; music is many seconds, and its PCM
// (176 KB a second) would sit in memory for music nobody hears yet.
constexpr double kStreamAboveSeconds = 3.0;

// What a voice plays. A whole clip holds its samples; a streamed one its OGG bytes.
struct ClipData {
  std::string name;
  std::vector<int16_t> samples;             // whole: interleaved stereo
  std::shared_ptr<const std::vector<uint8_t>> ogg;  // streamed: the file's bytes
  int64_t frames = 0;                       // the length in output frames
  // A streamed clip that fails mid-stream says so once, not once per voice or per loop.
  mutable std::atomic<bool> faultLogged{false};

  bool streamed() const { return ogg != nullptr; }
  double seconds() const { return double(frames) / kRate; }
};
using ClipDataPtr = std::shared_ptr<const ClipData>;

enum class SoundFormat { Ogg, Wav, Other };
SoundFormat sniff(std::span<const uint8_t> bytes);

// One decoder over OGG bytes in memory (which must outlive it). A voice streaming a clip owns
// one; a whole decode uses one and drops it.
class OggStream {
 public:
  static Result<std::unique_ptr<OggStream>> open(std::span<const uint8_t> bytes, const std::string& name);
  ~OggStream();
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  // The length in output frames, from the stream's last granule: nothing is decoded.
  int64_t frames() const { return frames_; }
  // Appends up to `maxFrames` output frames (a few fewer or more when resampling) to `out`; 0
  // at the end of the stream; an Error where the stream cannot be decoded.
  Result<size_t> read(std::vector<int16_t>& out, size_t maxFrames);
  // After the end: what a resampler still holds. A loop rewinds instead, so the resampler's
  // history runs on into the start and the wrap stays seamless.
  size_t drain(std::vector<int16_t>& out);
  // Back to the first sample, for a loop.
  Status rewind();

 private:
  struct State;
  explicit OggStream(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
  int64_t frames_ = 0;
};

// The clip for sound bytes: OGG longer than kStreamAboveSeconds streams (it keeps `bytes`;
// only the headers and the last page are read), anything else is decoded whole. `name` names
// it in errors.
Result<ClipDataPtr> makeClipData(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& name);
// Decodes whole, whatever the length.
Result<ClipDataPtr> decodeWhole(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace engine::audio
