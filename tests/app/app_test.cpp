// The app loop driven from outside: init once, events pushed between frames, iterate per frame,
// quit with the run's status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/app.h"
#include "engine/input/input.h"

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own asset and data folders with one loadable scene, "Empty". Tests may still
// change options before they build the App.
class AppLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "assets/scenes");
    std::ofstream(dir / "assets/scenes/Empty.json") << R"({"nodes": [{"name": "Root"}]})";
    options.headless = true;
    options.assetDir = dir / "assets";
    options.dataDir = dir / "data";
  }

  TempDir tmp;
  // Refers into tmp, so tmp has to be declared first.
  const fs::path& dir = tmp.path();
  engine::AppOptions options;
};

TEST_F(AppLoop, PushedEventsReachTheNextFrameOnly) {
  engine::App app(options);
  std::vector<bool> pressed;  // per frame: was "A" pressed in it
  auto init = [&](engine::Engine& e) -> engine::Status {
    // Samples the key inside the frame, at the input stage, because a press lasts for one frame
    // and could not be read back after both have run.
    e.addHook(engine::Stage::Input, [&](engine::Engine& en) { pressed.push_back(en.service<engine::Input>()->keyPressed("A")); });
    return e.scenes().loadRoot("Empty");
  };
  ASSERT_EQ(app.init(init), engine::App::Next::Continue);
  app.event({engine::InputEvent::Kind::KeyDown, 0, {}, {}, "A", {}});
  EXPECT_EQ(app.iterate(), engine::App::Next::Continue);
  EXPECT_EQ(app.iterate(), engine::App::Next::Continue);
  // No key-up was sent, so the false in the second frame shows that keyPressed reports the press
  // itself and not a key being held.
  EXPECT_EQ(pressed, (std::vector<bool>{true, false}));
  EXPECT_EQ(app.quit(), 0);
}

TEST_F(AppLoop, IterateSaysExitWhenTheGameQuitsOrTheFramesRunOut) {
  {
    engine::App app(options);
    int frames = 0;
    ASSERT_EQ(app.init([&](engine::Engine& e) -> engine::Status {
      e.addHook(engine::Stage::Render, [&](engine::Engine& en) {
        // The quit is asked for during the third frame. That frame's iterate already returns Exit,
        // so the count stops at 3.
        if (++frames == 3) en.requestQuit(7);
      });
      return e.scenes().loadRoot("Empty");
    }),
              engine::App::Next::Continue);
    while (app.iterate() == engine::App::Next::Continue) {
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(app.quit(), 7);
  }
  // Here the game does not ask to quit. The limit of two frames ends runApp, and the status is 0.
  options.frames = 2;
  EXPECT_EQ(engine::runApp(options, [](engine::Engine& e) { return e.scenes().loadRoot("Empty"); }), 0);
}

TEST_F(AppLoop, AFailedStartExitsWithStatusOne) {
  engine::App app(options);
  EXPECT_EQ(app.init([](engine::Engine& e) { return e.scenes().loadRoot("Missing"); }), engine::App::Next::Exit);
  // Iterating after a failed init must keep answering Exit, so a host loop that ignores init's
  // result still ends.
  EXPECT_EQ(app.iterate(), engine::App::Next::Exit);
  EXPECT_EQ(app.quit(), 1);
}

}  // namespace
