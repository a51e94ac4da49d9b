/*
 * Plays clips in reusable slots shared by three threads. start fills a Free slot and publishes it
 * as Playing, render mixes it and marks it Done when it ends or has faded out, and reclaim makes
 * it Free again. For streamed clips, refill keeps a ring filled ahead of render. The atomic state
 * hands a slot from one thread to another, so a slot's plain fields must be written before the
 * store that publishes them.
 */
#include "engine/audio/voices.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::audio {

// The first serial is 1, so the 0 that addBlock gives unused slots matches no issued handle until
// the counter wraps.
uint32_t nextSerial() {
  static std::atomic<uint32_t> serial{0};
  return ++serial;
}

// Rounds up to whole blocks: 100 voices asked for gives two blocks, 128 slots.
Voices::Voices(int initial) {
  while (capacity() < initial && addBlock()) {
  }
}

Voices::~Voices() = default;

Voices::Slot& Voices::slot(int i) const { return blocks_[size_t(i / kBlock)].load(std::memory_order_acquire)->slots[size_t(i % kBlock)]; }

// The channel finds the slot and the serial tells whether it still holds the same voice, so a
// handle kept after its slot was reused is ignored.
bool Voices::owns(Voice v) const {
  return v.channel >= 0 && v.channel < int(serials_.size()) && serials_[size_t(v.channel)] == v.serial;
}

bool Voices::addBlock() {
  int n = blockCount_.load(std::memory_order_relaxed);
  if (n == kMaxBlocks) return false;
  owned_.push_back(std::make_unique<Block>());
  // The pointer goes in before the count, so a thread that sees the new count also finds the block
  // behind it.
  blocks_[size_t(n)].store(owned_.back().get(), std::memory_order_release);
  blockCount_.store(n + 1, std::memory_order_release);
  holds_.resize(size_t(capacity()));
  serials_.resize(size_t(capacity()), 0);
  return true;
}

Voice Voices::start(ClipDataPtr clip, bool loop, float gain) {
  if (!clip) return {};
  reclaim();
  int i = 0;
  while (i < capacity() && slot(i).state.load(std::memory_order_acquire) != Free) ++i;
  // When all 64 slots are taken, i is 64, which is the first slot of the block just added.
  if (i == capacity() && !addBlock()) {
    log::warnOnce("audio: all " + std::to_string(capacity()) + " voices are busy; " + clip->name + " does not play");
    return {};
  }
  Slot& s = slot(i);
  s.clip = clip.get();
  s.loop = loop;
  s.position = 0;
  // Starting with the applied gain already at its target means the mixer has no ramp to run at the
  // beginning.
  s.applied = std::clamp(gain, 0.f, 1.f);
  s.gain.store(s.applied, std::memory_order_relaxed);
  if (clip->streamed()) {
    // Opened before taking the lock, so the decoder thread is not held up meanwhile. On failure
    // the state is still Free and the slot can be taken again.
    auto decoder = OggStream::open(*clip->ogg, clip->name);
    if (!decoder) {
      log::warnOnce("audio: " + decoder.error().message);
      return {};
    }
    auto ring = std::make_unique<Ring>();
    std::lock_guard lock(streamMutex_);
    s.ring = std::move(ring);
    s.decoder = std::move(decoder.value());
    s.produced = 0;
    s.failed = false;
  }
  holds_[size_t(i)] = std::move(clip);
  serials_[size_t(i)] = nextSerial();
  // Must come last: from here on the mixer and the decoder may use the slot.
  s.state.store(Playing, std::memory_order_release);
  return {i, serials_[size_t(i)]};
}

void Voices::stop(Voice v) {
  if (!owns(v)) return;
  std::atomic<uint8_t>& state = slot(v.channel).state;
  uint8_t now = state.load(std::memory_order_acquire);
  // The mixer may mark the voice Done at the same moment. A failed exchange reloads `now`, so the
  // loop ends instead of turning Done back into Stopping.
  while ((now == Playing || now == Paused) && !state.compare_exchange_weak(now, Stopping, std::memory_order_acq_rel)) {
  }
}

void Voices::setPaused(Voice v, bool paused) {
  if (!owns(v)) return;
  // Exchanging from the one expected state leaves a Stopping or Done voice as it is, so unpausing
  // cannot revive a stopped voice.
  uint8_t from = paused ? Playing : Paused;
  slot(v.channel).state.compare_exchange_strong(from, paused ? Paused : Playing, std::memory_order_acq_rel);
}

void Voices::setGain(Voice v, float gain) {
  if (owns(v)) slot(v.channel).gain.store(std::clamp(gain, 0.f, 1.f), std::memory_order_relaxed);
}

bool Voices::active(Voice v) const {
  if (!owns(v)) return false;
  uint8_t state = slot(v.channel).state.load(std::memory_order_acquire);
  return state == Playing || state == Paused;
}

int Voices::activeCount() const {
  int n = 0;
  for (int i = 0; i < capacity(); ++i) {
    uint8_t state = slot(i).state.load(std::memory_order_acquire);
    n += state == Playing || state == Paused;
  }
  return n;
}

void Voices::reclaim() {
  for (int i = 0; i < capacity(); ++i) {
    Slot& s = slot(i);
    if (s.state.load(std::memory_order_acquire) != Done) continue;
    if (s.decoder) {
      // The ring goes too: music lands in whichever voice is free, and 128 KB kept in each
      // voice that ever streamed would add up.
      std::lock_guard lock(streamMutex_);
      s.decoder.reset();
      s.ring.reset();
    }
    s.clip = nullptr;
    holds_[size_t(i)].reset();
    // Freed last, after the clip is dropped here on the main thread; render does not touch a slot
    // again once it has stored Done.
    s.state.store(Free, std::memory_order_release);
  }
}

// ---- Decoder thread -------------------------------------------------------------------------

bool Voices::refill() {
  bool live = false;
  for (int i = 0; i < capacity(); ++i) {
    Slot& s = slot(i);
    std::lock_guard lock(streamMutex_);
    // Read under the lock that reclaim takes to drop the decoder and ring, so neither can
    // disappear during fill.
    uint8_t state = s.state.load(std::memory_order_acquire);
    if (!s.decoder || state == Free || state == Done) continue;
    live = true;
    fill(s);
  }
  return live;
}

// A clip that cannot be decoded further plays on as silence; it says so once, however many
// voices play it.
void Voices::fail(Slot& s, const Error& why) {
  if (!s.clip->faultLogged.exchange(true)) log::error("audio: ", why.message, "; it goes on silent");
  s.failed = true;
}

// Decodes into the ring's free room; a wrap rewinds the decoder so the next pass follows the
// last sample directly. Once decoding fails the clip goes on as silence for its length, so the
// voice keeps the time the silent device would give it.
void Voices::fill(Slot& s) {
  Ring& r = *s.ring;
  if (r.end.load(std::memory_order_relaxed)) return;
  // Both counters only grow; their difference is the frames waiting. With 40000 written and 10000
  // read, 30000 wait and 2768 fit, which is under the 4096 minimum, so nothing is decoded yet.
  size_t room = kRingFrames - (r.written.load(std::memory_order_relaxed) - r.read.load(std::memory_order_acquire));
  if (room < kRingFrames / 8) return;
  decoded_.clear();
  bool end = false;
  int emptyPasses = 0;
  while (decoded_.size() / kChannels < room && !end) {
    size_t want = room - decoded_.size() / kChannels;
    size_t got = 0;
    if (s.failed) {
      // If decoding failed after 4000 of 10000 frames, 6000 silent frames follow in all, and the
      // next turn gets 0 and reaches the end.
      got = size_t(std::clamp<int64_t>(s.clip->frames - s.produced, 0, int64_t(want)));
      decoded_.resize(decoded_.size() + got * kChannels, 0);
    } else if (auto read = s.decoder->read(decoded_, want); read) {
      got = read.value();
    } else {
      fail(s, read.error());
      continue;
    }
    s.produced += int64_t(got);
    if (got > 0) {
      emptyPasses = 0;
      continue;
    }
    // The end of the clip.
    if (!s.loop || ++emptyPasses > 1) {
      if (!s.failed) s.decoder->drain(decoded_);
      end = true;
    } else {
      if (!s.failed)
        if (Status rewound = s.decoder->rewind(); !rewound) fail(s, rewound.error());
      s.produced = 0;
    }
  }
  // A resampler may hand over a few frames more than asked; the ring takes what fits.
  size_t frames = std::min(decoded_.size() / kChannels, room);
  size_t at = r.written.load(std::memory_order_relaxed);
  // Copies in two pieces where the ring wraps: 1000 frames at position 32000 put 768 at the end
  // and 232 at the start.
  for (size_t done = 0; done < frames;) {
    size_t start = (at + done) % kRingFrames;
    size_t n = std::min(frames - done, kRingFrames - start);
    std::copy_n(decoded_.data() + done * kChannels, n * kChannels, r.samples.data() + start * kChannels);
    done += n;
  }
  r.written.store(at + frames, std::memory_order_release);
  // Set after `written`, so a mixer that sees the end also sees the final frame count.
  if (end) r.end.store(true, std::memory_order_release);
}

// ---- Audio thread ---------------------------------------------------------------------------

namespace {

// Adds `frames` stereo frames of `src` at a gain moving from `gain` toward `target` by one
// ramp step a frame. With `holdAtZero` (a pause or a stop) it returns early, with the frames
// used, once the gain has come down to 0.
int mixSpan(const int16_t* src, int frames, float* acc, float& gain, float target, bool holdAtZero) {
  constexpr float step = 1.f / kRampFrames;
  for (int k = 0; k < frames; ++k) {
    if (gain == target) {
      // A voice muted by its gain counts all frames as used and keeps its time; a paused or
      // stopping one gives back the rest.
      if (gain == 0) return holdAtZero ? k : frames;
      for (int j = k; j < frames; ++j) {
        acc[2 * j] += src[2 * j] * gain;
        acc[2 * j + 1] += src[2 * j + 1] * gain;
      }
      return frames;
    }
    acc[2 * k] += src[2 * k] * gain;
    acc[2 * k + 1] += src[2 * k + 1] * gain;
    // min and max land exactly on the target, which the equality test above relies on. From 0.5
    // down to 0 takes 128 frames.
    gain = gain < target ? std::min(target, gain + step) : std::max(target, gain - step);
  }
  return frames;
}

}  // namespace

void Voices::render(Slot& s, uint8_t state, float* acc, int frames) {
  float target = state == Playing ? s.gain.load(std::memory_order_relaxed) : 0.f;
  for (int i = 0; i < frames;) {
    // Also catches a fade that reached 0 on the very last frame of a span, where mixSpan reports
    // every frame as used.
    if (state != Playing && s.applied == 0) {
      if (state == Stopping) s.state.store(Done, std::memory_order_release);
      return;  // a pause holds here
    }
    const int16_t* src = nullptr;
    int n = frames - i;
    if (!s.clip->streamed()) {
      if (s.position >= size_t(s.clip->frames)) {
        // The test for zero frames keeps an empty looping clip from spinning here without
        // progress.
        if (!s.loop || s.clip->frames == 0) {
          s.state.store(Done, std::memory_order_release);
          return;
        }
        s.position = 0;
      }
      n = int(std::min<size_t>(size_t(n), size_t(s.clip->frames) - s.position));
      src = s.clip->samples.data() + s.position * kChannels;
    } else {
      Ring& r = *s.ring;
      size_t read = r.read.load(std::memory_order_relaxed);
      size_t ready = r.written.load(std::memory_order_acquire) - read;
      if (ready == 0) {
        // `written` is loaded again after `end`, because the decoder may have added its last
        // frames since the first load.
        if (r.end.load(std::memory_order_acquire) && r.written.load(std::memory_order_acquire) == read)
          s.state.store(Done, std::memory_order_release);
        return;  // or the decoder is behind: this voice waits, it does not skip
      }
      size_t start = read % kRingFrames;
      // Stops at the ring's edge; the next turn of the loop goes on from its start.
      n = int(std::min({size_t(n), ready, kRingFrames - start}));
      src = r.samples.data() + start * kChannels;
    }
    int used = mixSpan(src, n, acc + size_t(i) * kChannels, s.applied, target, state != Playing);
    // Moved on after mixing, as this lets the decoder overwrite those frames.
    if (s.clip->streamed()) s.ring->read.fetch_add(size_t(used), std::memory_order_release);
    else s.position += size_t(used);
    i += used;
    if (used < n) {
      if (state == Stopping) s.state.store(Done, std::memory_order_release);
      return;
    }
  }
}

void Voices::mix(int16_t* out, int frames) {
  while (frames > 0) {
    // 1200 frames are mixed as 512, 512 and 176, with each voice's state and gain read anew every
    // time.
    int n = std::min(frames, kChunk);
    std::fill_n(acc_.begin(), size_t(n) * kChannels, 0.f);
    int count = blockCount_.load(std::memory_order_acquire) * kBlock;
    for (int i = 0; i < count; ++i) {
      Slot& s = slot(i);
      uint8_t state = s.state.load(std::memory_order_acquire);
      if (state != Free && state != Done) render(s, state, acc_.data(), n);
    }
    // Clamped after summing: two samples of 30000 add up to 60000 and come out as 32767.
    for (size_t k = 0; k < size_t(n) * kChannels; ++k)
      out[k] = int16_t(std::lrint(std::clamp(acc_[k], -32768.f, 32767.f)));
    out += size_t(n) * kChannels;
    frames -= n;
  }
}

}  // namespace engine::audio
