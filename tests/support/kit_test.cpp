// What the kit's helpers promise the tests built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/frame_step.h"
#include "tests/support/log_capture.h"

namespace {

using engine::log::Level;

TEST(LogCaptureTest, SeesLinesDownToItsLevelAndRestoresTheLogger) {
  Level threshold = engine::log::setMinimumLevel(Level::Info);
  std::vector<std::string> outside;
  auto previous = engine::log::setSink([&](Level, std::string_view l) { outside.emplace_back(l); });
  {
    wardrobe_test::LogCapture debug{Level::Debug};
    engine::log::debug("a debug line");
    engine::log::info("an info line");
    EXPECT_EQ(debug.lines(), (std::vector<std::string>{"a debug line", "an info line"}));
  }
  {
    wardrobe_test::LogCapture warnings{Level::Warning};
    engine::log::info("not a warning");
    engine::log::warn("a warning");
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{"a warning"});
  }
  // The logger's threshold and sink are back.
  engine::log::debug("dropped again");
  engine::log::info("after the captures");
  engine::log::setSink(previous);
  engine::log::setMinimumLevel(threshold);
  EXPECT_EQ(outside, std::vector<std::string>{"after the captures"});
}

// A job queued in one test frame has finished before the next, and its completion runs in
// that next frame, however long the job takes.
TEST(FramePolicyTest, AQueuedJobCompletesInTheNextFrame) {
  TempDir dir;
  engine::Engine eng(engine::EngineConfig{dir.path()});
  engine::Input input;
  eng.provide(&input);
  std::atomic<bool> ran{false};
  bool completed = false;
  wardrobe_test::stepFrame(eng, input, {}, 1 / 60.f);
  eng.work().post(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ran = true;
      },
      [&] { completed = true; });
  wardrobe_test::stepFrame(eng, input, {}, 1 / 60.f);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(completed);
  eng.provide<engine::Input>(nullptr);
}

}  // namespace
