// Audio through the headless engine: WAV fixtures written here, OGG made from them by sox, the
// silent device keeping the engine's time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/platform/backend.h"
#include "tests/audio/sound_files.h"
#include "tests/support/log_capture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using wardrobe_test::wav;

// Each test has its own sound folder and a headless engine on it. load builds a scene with one
// mixer and the given sources, and frames then moves time on by dt per step, so the lengths below
// are counted in frames and not on the wall clock.
class Audio : public ::testing::Test {
 protected:
  static fs::path makeDir() {
    static int n = 0;
    // The process id keeps parallel test programs apart, and the counter keeps tests within one
    // program apart.
    fs::path d = fs::temp_directory_path() / ("wardrobe_audio_" + std::to_string(getpid()) + "_" + std::to_string(n++));
    fs::create_directories(d / "audio");
    return d;
  }
  void TearDown() override { fs::remove_all(dir); }

  void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) { wardrobe_test::writeFile(dir / file, bytes); }
  // The root scene of the game in small: a mixer with the two exposed volumes and sources.
  Scene* load(const std::string& extra) {
    // extra is pasted into the components array right after the mixer, so it must be empty or
    // start with a comma.
    std::string text = R"({"nodes": [{"name": "MainSceneCamera", "components": [
        {"type": "AudioMixer", "groups": ["BGM", "SE"],
         "parameters": [{"name": "BGMVolume", "group": "BGM", "value": 0}, {"name": "SEVolume", "group": "SE"}]})" +
                       extra + "]}]}";
    auto scene = engine.scenes().loadFromJson("Root", nlohmann::json::parse(text), "root.json");
    EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error().message);
    // Null makes the caller's ASSERT_TRUE end the test before it uses node, mixer or sources.
    if (!scene.ok()) return nullptr;
    node = scene.value()->findPath("MainSceneCamera");
    mixer = node->getComponent<AudioMixer>();
    // Sources are collected in the order of the JSON text, so sources[0] is the first one a test
    // wrote.
    for (auto& c : node->components())
      if (auto* s = dynamic_cast<AudioSource*>(c.get())) sources.push_back(s);
    return scene.value();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  bool loggedWith(const std::string& text) const { return warnings.contains(text); }

  // Members are built in this order: the log capture is in place before the engine starts, and dir
  // exists before the engine is given it.
  wardrobe_test::LogCapture warnings{log::Level::Warning};
  fs::path dir = makeDir();
  Engine engine{EngineConfig{dir}};
  Node* node = nullptr;
  AudioMixer* mixer = nullptr;
  std::vector<AudioSource*> sources;
  // 0.05 s per frame. A test may change it before calling frames.
  float dt = 1 / 20.f;
};

TEST_F(Audio, GroupVolumesFollowTheDecibelParameters) {
  ASSERT_TRUE(load(""));
  EXPECT_FALSE(mixer->audible()) << "headless runs on the silent device";
  // The settings' two positions as the sound operations map them, and a few more.
  struct Case {
    const char* parameter;
    const char* group;
    float db;
    float linear;
  };
  // The volume is 10^(dB/20): -2 dB gives 0.794328, -6.0206 dB gives 0.5 and -80 dB gives 0.0001.
  // For the music, position 1 maps to -2 + 0 * -78 = -2 dB and position 0 to -2 - 78 = -80 dB.
  for (Case c : {Case{"BGMVolume", "BGM", -2 + (1 - 1.f) * -78, 0.794328f},
                 Case{"BGMVolume", "BGM", -2 + (1 - 0.f) * -78, 1e-4f},
                 Case{"SEVolume", "SE", (1 - 1.f) * -80, 1.f},
                 Case{"SEVolume", "SE", (1 - 0.f) * -80, 1e-4f},
                 Case{"SEVolume", "SE", -6.0206f, 0.5f}}) {
    EXPECT_TRUE(mixer->SetFloat(c.parameter, c.db));
    float back = 99;
    EXPECT_TRUE(mixer->GetFloat(c.parameter, back));
    EXPECT_FLOAT_EQ(back, c.db);
    // The tolerance scales with the expected value; a fixed one of 1e-4 would accept silence where
    // 0.0001 is expected.
    EXPECT_NEAR(mixer->groupVolume(c.group), c.linear, c.linear * 1e-4) << c.parameter << " at " << c.db << " dB";
  }
  // A failed GetFloat must leave the caller's variable alone, so 7 has to survive.
  float untouched = 7;
  EXPECT_FALSE(mixer->SetFloat("MasterVolume", -10));
  EXPECT_FALSE(mixer->GetFloat("MasterVolume", untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_TRUE(loggedWith("\"MasterVolume\""));
  EXPECT_FLOAT_EQ(mixer->groupVolume("Voices"), 1) << "an unknown group plays at full volume";
}

TEST_F(Audio, HeadlessClipPlaysForItsDecodedLengthAndPauseHoldsTheClock) {
  writeBytes("audio/se.wav", wav(0.25));
  ASSERT_TRUE(load(R"(, {"type": "AudioSource", "clip": "audio/se.wav", "output": "SE"})"));
  AudioSource* s = sources.at(0);
  ASSERT_TRUE(s->clip);
  EXPECT_NEAR(s->clip->length(), 0.25, 1e-3);
  EXPECT_FALSE(s->isPlaying());

  s->Play();
  EXPECT_TRUE(s->isPlaying());
  // Four frames of 0.05 s leave 0.05 s of the 0.25 s clip.
  frames(4);  // 0.2 s
  EXPECT_TRUE(s->isPlaying());
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // Half a second passes here, twice the clip's length, so a clock that ran on during the pause
  // would end it.
  frames(10);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying()) << "paused time does not count";
  frames(2);  // 0.3 s played
  EXPECT_FALSE(s->isPlaying());
  // The ended clip must also give its voice back to the mixer.
  EXPECT_EQ(mixer->activeVoices(), 0);

  // Looping keeps it going; Play restarts; Stop ends it.
  s->loop = true;
  s->Play();
  // 1.5 s, six times the clip's length.
  frames(30);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  s->loop = false;
  s->Play();
  // 0.2 s before and 0.2 s after the second Play make 0.4 s. Without the restart, the 0.25 s clip
  // would have ended.
  frames(4);
  s->Play();
  frames(4);
  EXPECT_TRUE(s->isPlaying()) << "Play restarted the clip from the beginning";
}

TEST_F(Audio, FadesAreLinearPerFrameAndANewFadeReplacesTheOld) {
  writeBytes("audio/bgm.wav", wav(0.5));
  ASSERT_TRUE(load(R"(, {"type": "AudioSource", "clip": "audio/bgm.wav", "output": "BGM", "loop": true})"));
  AudioSource* bgm = sources.at(0);
  // At 0.1 s per frame the half-second fade takes five steps of 0.2: 0.8, 0.6, 0.4, 0.2, 0. The
  // sixth frame shows that it stays there.
  dt = 0.1f;
  bgm->Play();
  bgm->fadeVolume(0, 0.5);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    frames(1);
    seen.push_back(bgm->volume);
  }
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(seen[i], 1 - 0.2f * (i + 1), 1e-5) << "frame " << i;
  EXPECT_FLOAT_EQ(seen[4], 0);
  EXPECT_FLOAT_EQ(seen[5], 0);
  EXPECT_FALSE(bgm->isFading());
  EXPECT_TRUE(bgm->isPlaying()) << "faded out, still playing";

  bgm->fadeVolume(1, 1);
  // Halfway through a one-second fade from 0 to 1, so the volume is 0.5.
  frames(5);
  EXPECT_NEAR(bgm->volume, 0.5f, 1e-5);
  // From 0.5 down to 0 in 0.25 s is 0.2 per frame, so the first frame gives 0.3. The next two pass
  // the end of the fade and must stop at 0 instead of going below it.
  bgm->fadeVolume(0, 0.25);  // replaces the fade in, from where it got to
  frames(1);
  EXPECT_NEAR(bgm->volume, 0.3f, 1e-5);
  frames(2);
  EXPECT_FLOAT_EQ(bgm->volume, 0);
  bgm->fadeVolume(0.7f, 0);
  EXPECT_FLOAT_EQ(bgm->volume, 0.7f) << "a fade of no time applies at once";
}

TEST_F(Audio, DozensOfSourcesPlayTogether) {
  writeBytes("audio/se.wav", wav(0.5));
  std::string many;
  for (int i = 0; i < 48; ++i) many += R"(, {"type": "AudioSource", "clip": "audio/se.wav", "output": "SE"})";
  ASSERT_TRUE(load(many));
  ASSERT_EQ(sources.size(), 48u);
  EXPECT_EQ(sources[0]->clip, sources[47]->clip) << "one decoded clip is shared";
  for (AudioSource* s : sources) s->Play();
  // 0.1 s into clips of 0.5 s, all 48 are still sounding; ten more frames bring the total to 0.6 s
  // and end them all.
  frames(2);
  EXPECT_EQ(mixer->activeVoices(), 48);
  for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying());
  frames(10);
  EXPECT_EQ(mixer->activeVoices(), 0);
}

TEST_F(Audio, OggClipsDecodeToo) {
  ASSERT_FALSE(wardrobe_test::ogg(wav(0.3, 22050), dir / "audio/se.ogg").empty()) << "sox is in scripts/packages.txt";
  auto clip = loadAudioClip(dir / "audio/se.ogg");
  ASSERT_TRUE(clip.ok()) << clip.error().message;
  // The tolerance is ten times wider than the one for WAV clips in the other tests.
  EXPECT_NEAR(clip.value()->length(), 0.3, 0.01);
  // The first result is still held in clip, so the second load must return the same object.
  auto again = loadAudioClip(dir / "audio/se.ogg");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), clip.value()) << "held clips are shared, not decoded twice";
}

TEST_F(Audio, ClipsDecodeOnWorkerThreadsAtOnce) {
  // The asset service decodes keyed clips on its workers.
  std::vector<uint8_t> bytes = wav(0.2);
  // Starts at -1, the value a failed decode also stores, so a thread that did nothing cannot pass.
  std::vector<float> lengths(6, -1);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < lengths.size(); ++i)
    workers.emplace_back([&, i] {
      // Several rounds per thread make it likely that decodes overlap. The threads share only the
      // input bytes, which they read, and each writes its own element of lengths.
      for (int k = 0; k < 5; ++k) {
        auto clip = decodeAudioClip(bytes, "worker.wav");
        lengths[i] = clip.ok() ? clip.value()->length() : -1;
      }
    });
  // All threads must have ended before lengths is read.
  for (auto& w : workers) w.join();
  for (float l : lengths) EXPECT_NEAR(l, 0.2, 1e-3);
}

TEST_F(Audio, SoundsThatCannotBeDecodedAreErrorsAndLeaveSourcesSilent) {
  std::vector<uint8_t> good = wav(0.2);
  std::vector<uint8_t> garbage(3000);
  // A fixed pattern, the same on every run. It begins 11, 48, 85, so it carries neither a RIFF nor
  // an Ogg signature.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
  // The right signature, but only 14 bytes, less than one Ogg page header.
  std::vector<uint8_t> oggHeaderOnly = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Four ways to fail: no bytes, an unknown format, a WAV cut off after 20 bytes, and an Ogg
  // stream that stops in its first header.
  for (const Case& c : {Case{"empty.wav", {}}, Case{"garbage.wav", garbage},
                        Case{"header.wav", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
                        Case{"cut.ogg", oggHeaderOnly}}) {
    auto clip = decodeAudioClip(c.bytes, c.name);
    EXPECT_FALSE(clip.ok()) << c.name;
    if (!clip.ok()) {
      // The name passed in must come back in the message, since the decoder sees only bytes and
      // has no path to report.
      EXPECT_NE(clip.error().message.find(c.name), std::string::npos) << clip.error().message;
    }
  }

  // In a scene: the field stays empty, the scene loads, Play does nothing.
  writeBytes("audio/broken.ogg", garbage);
  ASSERT_TRUE(load(R"(, {"type": "AudioSource", "clip": "audio/broken.ogg"},
                        {"type": "AudioSource", "clip": "audio/absent.wav"})"));
  EXPECT_TRUE(loggedWith("broken.ogg"));
  EXPECT_TRUE(loggedWith("absent.wav"));
  // Both sources exist although their sounds do not, and Play on an empty clip must neither crash
  // nor start anything.
  for (AudioSource* s : sources) {
    EXPECT_FALSE(s->clip);
    s->Play();
    frames(1);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(Audio, SourcesWithoutAMixerStaySilentAndSayWhy) {
  writeBytes("audio/se.wav", wav(0.2));
  auto scene = engine.scenes().loadFromJson(
      "Lonely", nlohmann::json::parse(R"({"nodes": [{"name": "N", "components": [
        {"type": "AudioSource", "clip": "audio/se.wav", "playOnAwake": true}]}]})"),
      "lonely.json");
  ASSERT_TRUE(scene.ok());
  // playOnAwake takes effect during the first frame, and that is where the missing mixer is
  // noticed.
  frames(1);
  auto* s = scene.value()->findPath("N")->getComponent<AudioSource>();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(loggedWith("no AudioMixer"));
}

TEST_F(Audio, PlayOnAwakeAndBindingsStartTheSource) {
  writeBytes("audio/se.wav", wav(0.2));
  ASSERT_TRUE(load(R"(, {"type": "AudioSource", "clip": "audio/se.wav", "playOnAwake": true, "output": "BGM"},
                        {"type": "AudioSource", "clip": "audio/se.wav", "output": "SE"})"));
  frames(1);
  EXPECT_TRUE(sources[0]->isPlaying());
  Event e;
  // Binds the target and a method looked up by name through the type's reflection data, then calls
  // it through the event instead of directly.
  e.addCall({sources[1]->ref<Component>(), sources[1]->type()->findMethod("Play"), {}});
  e.invoke();
  EXPECT_TRUE(sources[1]->isPlaying());
  EXPECT_EQ(sources[0]->output, "BGM");
}

// A windowed backend as far as the mixer can tell.
class WindowLike : public Backend {
 public:
  bool pollEvents(Input&) override { return true; }
  void present(const Bitmap&) override {}
  float frameTime() override { return 1 / 60.f; }
  void setVsyncCount(int) override {}
  int vsyncCount() const override { return 1; }
  Vec2 screenSize() const override { return {540, 960}; }
  // This answer sends the mixer to the sound card instead of the silent device.
  bool headless() const override { return false; }
  void setTextInput(bool) override {}
  const Bitmap& lastFrame() const override { return frame; }
  Bitmap frame{1, 1};
};

// The sound-card path through the engine's own voices, on SDL's dummy driver (it consumes
// samples in real time, as a card does): more sources than the first block of voices.
TEST_F(Audio, WindowedMixerPlaysManySourcesThroughTheCardsVoices) {
  // SDL reads this when audio is opened, so it has to be set before load creates the mixer.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  WindowLike window;
  // Also before load: the mixer has to find this backend when it chooses its device.
  engine.provide<Backend>(&window);
  writeBytes("audio/se.wav", wav(0.3));
  std::string many;
  for (int i = 0; i < 80; ++i) many += R"(, {"type": "AudioSource", "clip": "audio/se.wav", "output": "SE"})";
  ASSERT_TRUE(load(many));
  ASSERT_TRUE(mixer->audible()) << warnings.text();
  for (AudioSource* s : sources) s->Play();
  frames(1);
  EXPECT_EQ(mixer->activeVoices(), 80);
  for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying());
  sources[0]->Pause();
  EXPECT_FALSE(sources[0]->isPlaying());
  sources[1]->Stop();
  EXPECT_FALSE(sources[1]->isPlaying());
  // Turning a group down to -80 dB makes it quiet but does not end its voices, and neither does
  // the fade to 0 below; the clips still have to run out by themselves.
  mixer->SetFloat("SEVolume", -80);
  sources[2]->fadeVolume(0, 0.1f);
  frames(3);
  // The driver consumes samples in real time, so engine frames cannot hurry the 0.3 s clips along.
  // The loop waits on the real clock, and the 3 s limit keeps a stuck voice from hanging the test.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (mixer->activeVoices() > 1 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frames(1);
  }
  // A paused source keeps its voice, so the count settles at 1 and not 0.
  EXPECT_EQ(mixer->activeVoices(), 1) << "every clip ended except the paused one";
  EXPECT_TRUE(sources[0]->isPaused());
  sources[0]->UnPause();
  EXPECT_TRUE(sources[0]->isPlaying());
  // window is a local and dies before the fixture's engine does, so the engine must give up its
  // pointer first.
  engine.provide<Backend>(nullptr);
}

}  // namespace
