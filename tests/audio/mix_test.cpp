// The card's mixing without a card: voices driven through Voices::refill and Voices::mix as the
// decoder and audio threads drive them, on clips made in memory and by sox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/audio/decode.h"
#include "engine/audio/voices.h"
#include "tests/audio/sound_files.h"
#include "tests/support/log_capture.h"

using namespace engine;
using namespace engine::audio;
namespace fs = std::filesystem;

namespace {

// Frame i holds (i mod 30000) on both sides, so a frame's value says where in the clip it is.
ClipDataPtr counting(int frames) {
  // Frame i sits at samples[2i] and samples[2i + 1], since insert appends the value twice, once
  // for each side. The modulo keeps it within int16_t: frame 29999 holds 29999, frame 30000 starts
  // again at 0 and frame 44099 holds 14099.
  auto clip = std::make_shared<ClipData>();
  clip->name = "counting";
  for (int i = 0; i < frames; ++i) clip->samples.insert(clip->samples.end(), 2, int16_t(i % 30000));
  clip->frames = frames;
  return clip;
}

// Every sample is equal, so what comes out of the mix depends on gains and ramps alone and not on
// the position in the clip.
ClipDataPtr constant(int16_t value, int frames) {
  auto clip = std::make_shared<ClipData>();
  clip->name = "constant";
  clip->samples.assign(size_t(frames) * 2, value);
  clip->frames = frames;
  return clip;
}

// The bytes are copied into a shared buffer of their own, so the clip does not depend on the
// caller's vector staying alive.
Result<ClipDataPtr> clipOf(const std::vector<uint8_t>& bytes, const std::string& name) {
  return makeClipData(std::make_shared<const std::vector<uint8_t>>(bytes), name);
}

// Mixes `frames` frames in uneven blocks, the decoder topping up before each as it would.
std::vector<int16_t> play(Voices& voices, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  for (size_t at = 0; at < frames;) {
    // 1000 frames go out as 777 and 223, so block edges fall at odd places within ramps, loops and
    // clip ends.
    size_t n = std::min<size_t>(777, frames - at);
    // Refilling comes first and on the same thread: a streamed voice then has decoded frames to
    // mix, and the result does not depend on thread timing.
    voices.refill();
    voices.mix(out.data() + at * 2, int(n));
    at += n;
  }
  return out;
}

// Each test gets a folder of its own for the files sox reads and writes, removed again when the
// test ends.
class Mixing : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir); }
  // Long enough to stream.
  std::vector<uint8_t> music(double seconds = 3.5) {
    // ogg() gives back an empty vector when sox fails; the check below turns that into a message
    // naming the missing tool.
    std::vector<uint8_t> bytes = wardrobe_test::ogg(wardrobe_test::wav(seconds), dir / "music.ogg");
    EXPECT_FALSE(bytes.empty()) << "sox is in scripts/packages.txt";
    return bytes;
  }
  fs::path dir = [] {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    fs::path d = fs::temp_directory_path() / ("wardrobe_mix_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(d);
    return d;
  }();
};

TEST_F(Mixing, VoicesSumWithTheirGainsAndSaturate) {
  struct Case {
    int16_t a;
    float gainA;
    int16_t b;
    float gainB;
    int16_t sum;
  };
  // The cases are a plain sum, fractional gains (1000 x 0.5 + 2000 x 0.25 = 1000), a voice at gain
  // 0, and both limits, where 60000 is held at 32767 and -60000 at -32768 instead of wrapping
  // round.
  for (Case c : {Case{1000, 1, 2000, 1, 3000}, Case{1000, 0.5f, 2000, 0.25f, 1000}, Case{1000, 0, -500, 1, -500},
                 Case{30000, 1, 30000, 1, 32767}, Case{-30000, 1, -30000, 1, -32768}}) {
    Voices voices;
    voices.start(constant(c.a, 5000), false, c.gainA);
    voices.start(constant(c.b, 5000), false, c.gainB);
    std::vector<int16_t> out = play(voices, 1000);
    // Counting over the whole output includes frame 0, so a voice must start at its full gain with
    // no fade in.
    EXPECT_EQ(std::count(out.begin(), out.end(), c.sum), long(out.size())) << c.a << " x " << c.gainA << " + " << c.b << " x " << c.gainB;
  }
}

TEST_F(Mixing, StopAndGainChangesRampInsteadOfJumping) {
  Voices voices;
  Voice v = voices.start(constant(16000, 44100), true, 1);
  // The voice has to be sounding before the gain changes, otherwise there would be nothing to ramp
  // from.
  play(voices, 100);
  voices.setGain(v, 0.5f);
  std::vector<int16_t> out = play(voices, kRampFrames * 2);
  // Compares neighbouring frames on the left side. A ramp over the full 16000 moves 16000 /
  // kRampFrames a frame; the extra 1 allows for rounding.
  for (size_t i = 2; i < out.size(); i += 2) EXPECT_LE(std::abs(out[i] - out[i - 2]), 16000 / kRampFrames + 1) << i / 2;
  EXPECT_EQ(out.back(), 8000);

  voices.stop(v);
  EXPECT_FALSE(voices.active(v)) << "stopped at once as far as the sources can tell";
  out = play(voices, kRampFrames * 2);
  for (size_t i = 2; i < out.size(); i += 2) EXPECT_LE(std::abs(out[i] - out[i - 2]), 16000 / kRampFrames + 1) << i / 2;
  // Index kRampFrames * 2 is the left sample of frame kRampFrames, the first one after a fade of
  // that length.
  EXPECT_EQ(out[kRampFrames * 2], 0) << "silent within the ramp";
  EXPECT_EQ(out.back(), 0);
}

TEST_F(Mixing, VoicesThatEndFreeThemselvesAndMoreAreAddedWhenAllAreBusy) {
  Voices voices(64);
  ASSERT_EQ(voices.capacity(), 64);
  Voice once = voices.start(constant(1000, 300), false, 1);
  // The clip has 300 frames and 500 are played, so frame 299 is its last and frame 300 must
  // already be silent.
  std::vector<int16_t> out = play(voices, 500);
  EXPECT_EQ(out[299 * 2], 1000);
  EXPECT_EQ(out[300 * 2], 0) << "ended after its last frame";
  EXPECT_FALSE(voices.active(once));
  EXPECT_EQ(voices.activeCount(), 0);

  std::vector<Voice> many;
  // The first voice has ended, so a hundred looping voices meet 64 places and the capacity has to
  // grow while voices are active.
  for (int i = 0; i < 100; ++i) many.push_back(voices.start(constant(1, 1000), true, 1));
  EXPECT_EQ(voices.capacity(), 128);
  EXPECT_EQ(voices.activeCount(), 100);
  // Each voice adds 1 at gain 1, so a single voice left out would give 99.
  EXPECT_EQ(play(voices, 10)[0], 100) << "every voice is mixed";
  // The order matters: stop starts the fades, mixing past the ramp finishes them, and reclaim then
  // makes the places free. Without reuse, the second hundred would not fit in 128.
  for (Voice v : many) voices.stop(v);
  play(voices, kRampFrames * 2);
  voices.reclaim();
  for (int i = 0; i < 100; ++i) voices.start(constant(1, 1000), true, 1);
  EXPECT_EQ(voices.capacity(), 128) << "voices that finished are reused";
}

TEST_F(Mixing, PauseHoldsAndResumeGoesOnWhereItHeld) {
  auto streamed = clipOf(music(), "music.ogg");
  ASSERT_TRUE(streamed.ok()) << streamed.error().message;
  ASSERT_TRUE(streamed.value()->streamed());
  // Decoding the same OGG in one go gives the samples that the streamed voice is compared with.
  auto whole = decodeWhole(*streamed.value()->ogg, "music.ogg");
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  struct Case {
    const char* name;
    ClipDataPtr clip;
    std::vector<int16_t> samples;  // what the clip plays
  };
  ClipDataPtr count = counting(44100);
  for (const Case& c : {Case{"whole", count, count->samples}, Case{"streamed", streamed.value(), whole.value()->samples}}) {
    Voices voices;
    Voice v = voices.start(c.clip, false, 1);
    const size_t before = 1000;
    std::vector<int16_t> out = play(voices, before);
    // At gain 1, outside a ramp, samples pass through unchanged, so exact equality can be asked
    // for.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), c.samples.begin())) << c.name;
    voices.setPaused(v, true);
    // The pause is far longer than the ramp: a voice that ran on in silence would be about 21000
    // frames in, and the comparison after the resume would fail.
    out = play(voices, 20000);
    EXPECT_TRUE(voices.active(v)) << c.name;
    EXPECT_TRUE(std::all_of(out.begin() + kRampFrames * 2, out.end(), [](int16_t s) { return s == 0; }))
        << c.name << ": a pause holds after its fade";
    voices.setPaused(v, false);
    out = play(voices, 5000);
    // The fade out took kRampFrames frames of the clip; after the fade in it plays on from there.
    size_t held = before + kRampFrames;
    // The first kRampFrames frames are still scaled by the fade in and are skipped. If the ramp
    // were 200 frames, output frame 200 would have to equal clip frame 1000 + 200 + 200 = 1400.
    EXPECT_TRUE(std::equal(out.begin() + kRampFrames * 2, out.end(), c.samples.begin() + long(held + kRampFrames) * 2))
        << c.name;
  }
}

TEST_F(Mixing, ALoopingStreamedClipWrapsWithoutAGap) {
  std::vector<uint8_t> bytes = music();
  auto streamed = clipOf(bytes, "music.ogg");
  auto whole = decodeWhole(bytes, "music.ogg");
  ASSERT_TRUE(streamed.ok() && whole.ok());
  ASSERT_TRUE(streamed.value()->streamed());
  EXPECT_TRUE(streamed.value()->samples.empty()) << "nothing decoded at load";
  const ClipData& reference = *whole.value();
  ASSERT_EQ(streamed.value()->frames, reference.frames) << "the length from the last page is the decoded length";
  EXPECT_NEAR(streamed.value()->seconds(), 3.5, 0.01);

  Voices voices;
  Voice loop = voices.start(streamed.value(), true, 1);
  // About 154350 frames a pass, so some 385875 in all, crossing the loop point twice and ending
  // mid-clip.
  std::vector<int16_t> out = play(voices, size_t(reference.frames) * 5 / 2);
  size_t wrong = 0;
  // Mismatches are counted and checked once, so a shift by one frame gives one failure and not
  // hundreds of thousands.
  for (size_t i = 0; i < out.size(); ++i) wrong += out[i] != reference.samples[i % reference.samples.size()];
  EXPECT_EQ(wrong, 0u) << "two and a half passes, sample for sample";
  EXPECT_TRUE(voices.active(loop));

  voices.stop(loop);
  Voice once = voices.start(streamed.value(), false, 1);
  // The 2000 frames beyond the clip's length let the voice reach its end and be let go.
  play(voices, size_t(reference.frames) + 2000);
  EXPECT_FALSE(voices.active(once)) << "a streamed voice that does not loop ends";
  EXPECT_EQ(voices.activeCount(), 0);
}

TEST_F(Mixing, WavIsConvertedToTheCardsRateAndLayout) {
  for (int rate : {22050, 44100, 48000}) {
    auto clip = decodeWhole(wardrobe_test::wav(0.5, rate), "se.wav");
    ASSERT_TRUE(clip.ok()) << rate << ": " << clip.error().message;
    // Half a second must come to half of kRate frames whatever the source rate; 4 frames are
    // allowed for rounding at the ends.
    EXPECT_NEAR(double(clip.value()->frames), 0.5 * kRate, 4) << rate;
    // The WAV is mono, so two samples a frame shows that it was spread to both sides.
    EXPECT_EQ(clip.value()->samples.size(), size_t(clip.value()->frames) * 2);
    int16_t peak = *std::max_element(clip.value()->samples.begin(), clip.value()->samples.end());
    EXPECT_NEAR(peak, 3000, 150) << rate << ": the sine survives the conversion";
  }
}

TEST_F(Mixing, DamagedOggIsAnErrorOrSilenceNeverACrash) {
  std::vector<uint8_t> good = music(7);
  ASSERT_GT(good.size(), 8000u);
  std::vector<uint8_t> cut(good.begin(), good.begin() + 200);
  // The first 80 per cent keeps the headers, so this one still opens as a shorter clip, whereas
  // 200 bytes end inside them.
  std::vector<uint8_t> cutShort(good.begin(), good.begin() + long(good.size() * 8 / 10));
  std::vector<uint8_t> damaged = good;
  // Overwrites 500 bytes from 60 per cent onward with a fixed pattern, so the start still decodes
  // and every run meets the same damage.
  for (size_t i = good.size() * 6 / 10; i < good.size() * 6 / 10 + 500; ++i) damaged[i] = uint8_t(i * 131);

  auto header = clipOf(cut, "cut.ogg");
  ASSERT_FALSE(header.ok()) << "headers cut short";
  EXPECT_NE(header.error().message.find("cut.ogg"), std::string::npos);
  EXPECT_FALSE(decodeWhole(damaged, "damaged.ogg").ok()) << "decoded whole, damage is an error";

  struct Case {
    const char* name;
    const std::vector<uint8_t>& bytes;
    bool errs;
  };
  for (const Case& c : {Case{"short.ogg", cutShort, false}, Case{"damaged.ogg", damaged, true}}) {
    // Made anew for each case, so the count below covers this clip alone.
    wardrobe_test::LogCapture errors{log::Level::Error};
    auto clip = clipOf(c.bytes, c.name);
    ASSERT_TRUE(clip.ok()) << c.name << ": " << clip.error().message;
    ASSERT_TRUE(clip.value()->streamed()) << c.name;
    Voices voices;
    Voice loop = voices.start(clip.value(), true, 1);
    Voice once = voices.start(clip.value(), false, 1);
    // Two lengths of the clip: the looping voice goes through the bad part twice, and the other
    // has time to end.
    std::vector<int16_t> out = play(voices, size_t(clip.value()->frames) * 2);
    EXPECT_TRUE(voices.active(loop)) << c.name << ": keeps its time, silent where it cannot be decoded";
    EXPECT_FALSE(voices.active(once)) << c.name;
    // One line is expected although two voices play the damaged clip and one of them passes the
    // damage twice.
    EXPECT_EQ(errors.lines().size(), c.errs ? 1u : 0u) << c.name << "\n" << errors.text();
    if (c.errs) {
      EXPECT_TRUE(errors.contains(c.name));
      // 44100 samples are the last 22050 frames, the end of the second pass, which lies after the
      // damage.
      EXPECT_TRUE(std::all_of(out.end() - 44100, out.end(), [](int16_t s) { return s == 0; })) << c.name << " goes silent";
    }
  }
}

}  // namespace
