/*
 * Turns OGG Vorbis or WAV bytes held in memory into 16-bit stereo samples at kRate. makeClipData
 * checks and sniffs the bytes, then either decodes them whole or, for long OGG, keeps the
 * compressed bytes for later. OggStream does all the Vorbis work: open reads the format and
 * length, read yields frames in pieces, and drain or rewind follows the end. Samples go from
 * decoder to stereo and then, if the rate differs, through an SDL resampler whose surplus tail is
 * cut to the computed length.
 */
#include "engine/audio/decode.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace engine::audio {
namespace {

// libvorbisfile reads through these from a buffer in memory, as it would from a file.
struct MemoryFile {
  const uint8_t* data = nullptr;
  size_t size = 0;
  // Never passes size, because reads are clamped and seekMemory refuses positions outside the
  // buffer; readMemory's subtraction relies on that.
  size_t at = 0;
};

// Follows fread: it counts whole items, so with 10 bytes left and a size of 4 it copies 8 and
// returns 2. At the end it returns 0.
size_t readMemory(void* out, size_t size, size_t count, void* source) {
  auto* f = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  size_t n = std::min(count, (f->size - f->at) / size);
  std::memcpy(out, f->data + f->at, n * size);
  f->at += n * size;
  return n;
}

// The end itself is a valid position, since vorbisfile seeks there to measure the stream. A
// refused seek leaves the position as it was.
int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(f->at) : ogg_int64_t(f->size);
  if (base + offset < 0 || base + offset > ogg_int64_t(f->size)) return -1;
  f->at = size_t(base + offset);
  return 0;
}

// A long may have only 32 bits; checkBytes caps the input at INT_MAX, so the position fits.
long tellMemory(void* source) { return long(static_cast<MemoryFile*>(source)->at); }

std::string vorbisError(long code) {
  switch (code) {
    case OV_EREAD: return "read error";
    case OV_ENOTVORBIS: return "not Vorbis data";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "bad Vorbis header";
    case OV_EFAULT: return "decoder fault";
    case OV_HOLE: return "damaged or missing data";
    case OV_EBADLINK: return "damaged stream link";
    case OV_EINVAL: return "invalid stream";
    default: return "error " + std::to_string(code);
  }
}

// Interleaved source frames to stereo: mono doubled, more channels reduced to their front left
// and right (Vorbis orders 3, 5 and 6+ channels L, C, R, ...; 4 as FL, FR, RL, RR).
void toStereo(const int16_t* in, size_t frames, int channels, std::vector<int16_t>& out) {
  // Offset of the right sample within a frame; the left is at 0. With 6 channels, frame 1 takes
  // in[6] and in[8].
  int right = channels == 1 ? 0 : (channels == 2 || channels == 4) ? 1 : 2;
  size_t at = out.size();
  out.resize(at + frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    out[at + 2 * i] = in[i * channels];
    out[at + 2 * i + 1] = in[i * channels + right];
  }
}

// Takes what a resampler has ready; returns the frames appended.
size_t takeResampled(SDL_AudioStream* resampler, std::vector<int16_t>& out) {
  // Sizes from SDL are in bytes: 4096 ready bytes grow the vector by 2048 samples, which is 1024
  // stereo frames. The second resize trims whatever SDL did not deliver, including everything
  // after a failure.
  size_t start = out.size();
  for (int ready; (ready = SDL_AudioStreamAvailable(resampler)) > 0;) {
    size_t at = out.size();
    out.resize(at + size_t(ready) / sizeof(int16_t));
    int got = SDL_AudioStreamGet(resampler, out.data() + at, ready);
    out.resize(at + size_t(std::max(got, 0)) / sizeof(int16_t));
    if (got <= 0) break;
  }
  return (out.size() - start) / kChannels;
}

// SDL's resampler keeps the last few milliseconds back even through a flush: a tenth of a
// second of silence pushes them out, and the output is cut back to the length it should have.
bool flushResampler(SDL_AudioStream* resampler, int rate, int channels, int bytesPerSample, int silence) {
  // At 22050 Hz in 16-bit stereo this is 2205 frames of 4 bytes, 8820 bytes. The silent byte
  // depends on the format, as unsigned samples rest at their midpoint and not at zero.
  std::vector<uint8_t> tail(size_t(rate / 10) * size_t(channels * bytesPerSample), uint8_t(silence));
  return SDL_AudioStreamPut(resampler, tail.data(), int(tail.size())) == 0 && SDL_AudioStreamFlush(resampler) == 0;
}

// Only ever shortens: a result that came out short stays short and is not padded.
void cutTo(std::vector<int16_t>& samples, int64_t frames) {
  if (samples.size() > size_t(frames) * kChannels) samples.resize(size_t(frames) * kChannels);
}

// Converts a length in source frames to output frames, rounded to the nearest: 24000 frames at
// 48000 Hz become 22050.
int64_t framesAt(int64_t sourceFrames, long rate) {
  return rate == kRate ? sourceFrames : std::llround(double(sourceFrames) * kRate / double(rate));
}

Status checkBytes(std::span<const uint8_t> bytes, const std::string& name) {
  if (bytes.empty()) return Error{name + ": empty file, not a sound"};
  // SDL's memory reader takes its size as an int.
  if (bytes.size() > INT_MAX) return Error{name + ": too large for a sound clip"};
  return {};
}

// Decodes what is left of an open stream whole.
Result<ClipDataPtr> readWhole(OggStream& stream, const std::string& name) {
  auto clip = std::make_shared<ClipData>();
  clip->name = name;
  // The 64 spare frames leave room for small overshoot; a resampler's flushed tail may still make
  // the vector grow.
  clip->samples.reserve(size_t(stream.frames() + 64) * kChannels);
  for (;;) {
    auto got = stream.read(clip->samples, 1 << 15);
    if (!got) return got.error();
    // Zero means the end and not a resampler still filling up, because read keeps decoding until
    // it has frames or the stream ends.
    if (got.value() == 0) break;
  }
  stream.drain(clip->samples);
  cutTo(clip->samples, stream.frames());
  // Counted from the samples really present, so the length stays true even if the stream yielded
  // less than it announced.
  clip->frames = int64_t(clip->samples.size() / kChannels);
  return ClipDataPtr(std::move(clip));
}

Result<ClipDataPtr> decodeOgg(std::span<const uint8_t> bytes, const std::string& name) {
  auto stream = OggStream::open(bytes, name);
  if (!stream) return stream.error();
  return readWhole(*stream.value(), name);
}

Result<ClipDataPtr> decodeWav(std::span<const uint8_t> bytes, const std::string& name) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return Error{name + ": " + SDL_GetError()};
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close rw itself, on failure as well, so there is nothing to free on this
  // return.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
    return Error{name + ": not a WAV sound that can be decoded (" + SDL_GetError() + ")"};
  std::unique_ptr<Uint8, void (*)(Uint8*)> wav(buffer, SDL_FreeWAV);
  auto clip = std::make_shared<ClipData>();
  clip->name = name;
  // Samples already in the output format and rate need only a copy, or doubling for mono. Wider
  // layouts go to SDL, because toStereo assumes Vorbis channel order.
  if (spec.format == AUDIO_S16SYS && spec.freq == kRate && spec.channels <= 2) {
    toStereo(reinterpret_cast<const int16_t*>(buffer), length / (2 * spec.channels), spec.channels, clip->samples);
  } else {
    SDL_AudioStream* convert = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels, kRate);
    if (!convert) return Error{name + ": cannot convert its samples (" + SDL_GetError() + ")"};
    int sampleBytes = SDL_AUDIO_BITSIZE(spec.format) / 8;
    bool put = SDL_AudioStreamPut(convert, buffer, int(length)) == 0 &&
               flushResampler(convert, spec.freq, spec.channels, sampleBytes, SDL_AUDIO_ISSIGNED(spec.format) ? 0 : 0x80);
    if (put) takeResampled(convert, clip->samples);
    // The length comes from the source, not from what was converted, so the silence added by the
    // flush falls away. 11025 bytes of 8-bit mono at 22050 Hz are 11025 frames and are cut to
    // 22050.
    cutTo(clip->samples, framesAt(int64_t(length / Uint32(sampleBytes * spec.channels)), spec.freq));
    SDL_FreeAudioStream(convert);
    if (!put) return Error{name + ": cannot convert its samples (" + SDL_GetError() + ")"};
  }
  clip->frames = int64_t(clip->samples.size() / kChannels);
  return ClipDataPtr(std::move(clip));
}

}  // namespace

SoundFormat sniff(std::span<const uint8_t> b) {
  // The size test comes first so that short input is never read past its end. A WAV needs 12
  // bytes: the four between the tags are skipped, and RIFF files of other kinds do not match.
  auto at = [&](size_t i, const char* tag) { return b.size() >= i + 4 && std::memcmp(b.data() + i, tag, 4) == 0; };
  if (at(0, "OggS")) return SoundFormat::Ogg;
  if (at(0, "RIFF") && at(8, "WAVE")) return SoundFormat::Wav;
  return SoundFormat::Other;
}

// Lives on the heap and is handed on by pointer, because vorbisfile keeps the address of `file`
// from open onwards; moving the struct itself would leave that address dangling.
struct OggStream::State {
  MemoryFile file;
  OggVorbis_File vf{};
  bool opened = false;
  std::string name;
  int channels = 0;
  long rate = 0;
  SDL_AudioStream* resampler = nullptr;  // only when the rate is not kRate
  std::vector<int16_t> source;           // decoded, before conversion
  std::vector<int16_t> stereo;           // converted, before resampling

  ~State() {
    // Runs only after a successful open; a failed ov_open_callbacks has already cleaned up after
    // itself.
    if (opened) ov_clear(&vf);
    if (resampler) SDL_FreeAudioStream(resampler);
  }
};

OggStream::OggStream(std::unique_ptr<State> state) : s_(std::move(state)) {}
OggStream::~OggStream() = default;

Result<std::unique_ptr<OggStream>> OggStream::open(std::span<const uint8_t> bytes, const std::string& name) {
  if (Status s = checkBytes(bytes, name); !s) return s.error();
  auto s = std::make_unique<State>();
  s->name = name;
  s->file = {bytes.data(), bytes.size(), 0};
  // There is no close callback, since the buffer belongs to the caller.
  ov_callbacks io{readMemory, seekMemory, nullptr, tellMemory};
  if (int rc = ov_open_callbacks(&s->file, &s->vf, nullptr, 0, io); rc != 0)
    return Error{name + ": not an OGG Vorbis sound that can be decoded (" + vorbisError(rc) + ")"};
  s->opened = true;
  vorbis_info* info = ov_info(&s->vf, -1);
  // The -1 asks for the total over all chained links, in frames at the source rate.
  ogg_int64_t total = ov_pcm_total(&s->vf, -1);
  if (!info || info->channels < 1 || info->rate < 1 || total < 0)
    return Error{name + ": an OGG Vorbis stream without a length or format"};
  s->channels = info->channels;
  s->rate = info->rate;
  if (s->rate != kRate) {
    // Takes stereo on both sides: read reduces the channels first, so SDL changes only the rate.
    s->resampler = SDL_NewAudioStream(AUDIO_S16SYS, kChannels, int(s->rate), AUDIO_S16SYS, kChannels, kRate);
    if (!s->resampler) return Error{name + ": cannot convert from " + std::to_string(s->rate) + " Hz (" + SDL_GetError() + ")"};
  }
  auto stream = std::unique_ptr<OggStream>(new OggStream(std::move(s)));
  // `s` is empty after the move, so the state is reached through the stream from here on.
  State& st = *stream->s_;
  stream->frames_ = framesAt(total, st.rate);
  return stream;
}

Result<size_t> OggStream::read(std::vector<int16_t>& out, size_t maxFrames) {
  State& s = *s_;
  // Frames left over from an earlier call come first; if they already reach maxFrames, nothing is
  // decoded.
  size_t appended = s.resampler ? takeResampled(s.resampler, out) : 0;
  while (appended < maxFrames) {
    size_t want = maxFrames - appended;
    // Output frames still wanted, turned into source frames: 1000 wanted from 22050 Hz asks for
    // 501. The extra one keeps the request above zero when the fraction rounds down.
    if (s.resampler) want = size_t(double(want) * double(s.rate) / kRate) + 1;
    s.source.resize(std::min<size_t>(want, 4096) * size_t(s.channels));
    int link = 0;
    long n = ov_read(&s.vf, reinterpret_cast<char*>(s.source.data()), int(s.source.size() * sizeof(int16_t)),
                     SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &link);
    // Any negative code ends the read, even a hole that vorbisfile could skip. Frames appended
    // before it remain in `out`.
    if (n < 0) {
      double at = double(ov_pcm_tell(&s.vf)) / double(s.rate);
      return Error{s.name + ": cannot be decoded after " + std::to_string(at) + " s (" + vorbisError(n) + ")"};
    }
    if (n == 0) break;
    // One ov_read call returns data from a single link, so checking that link covers the whole
    // block. The resampler and the frame arithmetic were set up for one format only.
    vorbis_info* info = ov_info(&s.vf, link);
    if (!info || info->channels != s.channels || info->rate != s.rate)
      return Error{s.name + ": changes its channels or rate mid-stream"};
    size_t frames = size_t(n) / (sizeof(int16_t) * size_t(s.channels));
    if (!s.resampler) {
      toStereo(s.source.data(), frames, s.channels, out);
      appended += frames;
      continue;
    }
    s.stereo.clear();
    toStereo(s.source.data(), frames, s.channels, s.stereo);
    if (SDL_AudioStreamPut(s.resampler, s.stereo.data(), int(s.stereo.size() * sizeof(int16_t))) != 0)
      return Error{s.name + ": cannot convert its samples (" + SDL_GetError() + ")"};
    // May add nothing while the resampler gathers input; the loop then simply decodes more.
    appended += takeResampled(s.resampler, out);
  }
  return appended;
}

// The result includes part of the silence pushed in by flushResampler, so the caller has to cut
// it, as readWhole does with frames().
size_t OggStream::drain(std::vector<int16_t>& out) {
  if (!s_->resampler || !flushResampler(s_->resampler, int(s_->rate), kChannels, sizeof(int16_t), 0)) return 0;
  return takeResampled(s_->resampler, out);
}

Status OggStream::rewind() {
  if (int rc = ov_pcm_seek(&s_->vf, 0); rc != 0) return Error{s_->name + ": cannot return to the start (" + vorbisError(rc) + ")"};
  return {};
}

Result<ClipDataPtr> decodeWhole(std::span<const uint8_t> bytes, const std::string& name) {
  if (Status s = checkBytes(bytes, name); !s) return s.error();
  switch (sniff(bytes)) {
    case SoundFormat::Ogg: return decodeOgg(bytes, name);
    case SoundFormat::Wav: return decodeWav(bytes, name);
    case SoundFormat::Other: break;
  }
  return Error{name + ": not a sound that can be decoded (neither OGG nor WAV)"};
}

Result<ClipDataPtr> makeClipData(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& name) {
  if (Status s = checkBytes(*bytes, name); !s) return s.error();
  if (sniff(*bytes) == SoundFormat::Ogg) {
    auto stream = OggStream::open(*bytes, name);
    if (!stream) return stream.error();
    // A clip of exactly 3 seconds, 132300 frames, is still decoded whole; one more frame makes it
    // stream. The stream opened to learn the length also does the decoding, so the headers are not
    // parsed twice.
    if (double(stream.value()->frames()) / kRate <= kStreamAboveSeconds) return readWhole(*stream.value(), name);
    auto clip = std::make_shared<ClipData>();
    clip->name = name;
    clip->frames = stream.value()->frames();
    // Moving the pointer leaves the vector where it is, so the span inside the local stream stays
    // valid until that stream is dropped on return.
    clip->ogg = std::move(bytes);
    return ClipDataPtr(std::move(clip));
  }
  return decodeWhole(*bytes, name);
}

}  // namespace engine::audio
