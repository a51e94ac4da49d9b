// Private to engine/audio: the voices the sound card plays, and mixing them. Three threads meet
// here. The main thread starts, stops, pauses and reclaims voices; the audio thread (the
// device's callback) mixes; a decoder thread decodes ahead for streamed voices. The audio
// thread takes no lock and allocates nothing: voices live in blocks that are only ever added,
// each voice's state is one atomic, and a streamed voice reads a ring its decoder fills. The
// decoder and the main thread share one lock, held for one voice's decoding at a time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/decode.h"

namespace engine::audio {

// Gain changes, stops and pauses move a voice's gain by at most 1/kRampFrames a frame: from
// full volume a stop fades out over 256 frames (5.8 ms) instead of cutting off with a click.
constexpr int kRampFrames = 256;

class Voices {
 public:
  explicit Voices(int initial = 64);
  ~Voices();
  Voices(const Voices&) = delete;
  Voices& operator=(const Voices&) = delete;

  // Main thread. A clip starts at full `gain` (its own first sample is its attack); when every
  // voice is busy a block of voices is added.
  Voice start(ClipDataPtr clip, bool loop, float gain);
  void stop(Voice v);  // fades out; no longer active at once
  void setPaused(Voice v, bool paused);
  void setGain(Voice v, float gain);
  bool active(Voice v) const;  // playing or paused
  int activeCount() const;
  int capacity() const { return blockCount_.load(std::memory_order_acquire) * kBlock; }
  // Gives the voices that mixing has finished with (clips that ended, fades after a stop)
  // back for reuse, dropping their clips and decoders.
  void reclaim();

  // Decoder thread: decodes ahead into the ring of every streamed voice that has room. True
  // while a streamed voice is live (the decoder must come back).
  bool refill();

  // Audio thread: `out` (interleaved stereo, `frames` frames) becomes the sum of the voices,
  // each at its gain, saturated to 16 bits.
  void mix(int16_t* out, int frames);

 private:
  static constexpr int kBlock = 64;
  static constexpr int kMaxBlocks = 64;
  static constexpr size_t kRingFrames = 1 << 15;  // 0.74 s ahead of the card
  static constexpr int kChunk = 512;              // frames mixed in one pass

  enum State : uint8_t { Free, Playing, Paused, Stopping, Done };
  struct Ring {
    std::vector<int16_t> samples = std::vector<int16_t>(kRingFrames * kChannels);
    std::atomic<size_t> written{0}, read{0};  // frame counts; the decoder writes, the mixer reads
    std::atomic<bool> end{false};             // nothing more comes after `written`
  };
  struct Slot {
    std::atomic<uint8_t> state{Free};
    std::atomic<float> gain{0};
    // Set by the main thread while Free, read by the mixer once the state is published.
    const ClipData* clip = nullptr;
    bool loop = false;
    // The mixer's own.
    size_t position = 0;
    float applied = 0;
    // Streamed voices; the decoder's, under streamMutex_.
    std::unique_ptr<Ring> ring;
    std::unique_ptr<OggStream> decoder;
    int64_t produced = 0;  // frames of this pass through the clip
    bool failed = false;   // decoding failed: silence for the rest of the clip
  };
  struct Block {
    std::array<Slot, kBlock> slots;
  };

  Slot& slot(int i) const;
  bool owns(Voice v) const;
  bool addBlock();
  void fill(Slot& s);
  void fail(Slot& s, const Error& why);
  void render(Slot& s, uint8_t state, float* acc, int frames);

  std::array<std::atomic<Block*>, kMaxBlocks> blocks_{};
  std::atomic<int> blockCount_{0};
  // The main thread's: what keeps each voice's clip alive, and the handles' serials.
  std::vector<std::unique_ptr<Block>> owned_;
  std::vector<ClipDataPtr> holds_;
  std::vector<uint32_t> serials_;
  std::mutex streamMutex_;
  std::vector<int16_t> decoded_;  // the decoder's scratch
  std::array<float, kChunk * kChannels> acc_{};  // the mixer's
};

// Handles are unique over the run, so one from a closed output never matches a later one's.
uint32_t nextSerial();

}  // namespace engine::audio
