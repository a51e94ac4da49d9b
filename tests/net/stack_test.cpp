// The network stack is a module loaded on first need: not at the program's start, not while
// the first frame is drawn, and when it cannot be loaded every request fails as a transport
// failure that says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/net/http.h"
#include "tests/net/local_server.h"
#include "tests/support/game_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using engine::HttpReply;
using engine::HttpRequest;

namespace {

bool mapped(const std::string& library) {
  std::stringstream maps;
  maps << std::ifstream("/proc/self/maps").rdbuf();
  return maps.str().find(library) != std::string::npos;
}

HttpRequest getFrom(int port) {
  HttpRequest req;
  req.url = "http://127.0.0.1:" + std::to_string(port) + "/";
  return req;
}

// Runs in a child process; exits 0 when the stack came in with the first request and not before.
[[noreturn]] void loadsAtTheFirstRequest() {
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  };
  if (mapped("libcurl")) fail("libcurl mapped before any client exists");
  engine::HttpClient http;
  if (mapped("libcurl")) fail("libcurl mapped by creating a client");
  auto reply = http.send(getFrom(wardrobe_test::closedPort()));
  for (int i = 0; i < 200 && !reply->done; ++i) http.wait(50);
  if (!reply->done || reply->outcome != HttpReply::Outcome::Transport) fail("the request did not fail to connect");
  if (reply->error.find("network stack") != std::string::npos) fail(reply->error);
  if (!mapped("libcurl")) fail("libcurl not mapped after a request");
  std::exit(0);
}

TEST(NetworkStack, LoadsAtTheFirstRequestNotBefore) {
  // A fresh process: another test in this program may have loaded the stack already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(loadsAtTheFirstRequest(), ::testing::ExitedWithCode(0), "");
}

struct Unloadable {
  const char* what;
  std::filesystem::path module;
};

void PrintTo(const Unloadable& u, std::ostream* out) { *out << u.what; }

class UnloadableStack : public ::testing::TestWithParam<Unloadable> {};

TEST_P(UnloadableStack, EveryRequestFailsAsTransportWithOneLogLine) {
  const std::filesystem::path module = GetParam().module;
  wardrobe_test::LogCapture log(engine::log::Level::Warning);
  engine::Engine eng{engine::EngineConfig{}};
  engine::HttpClient http{eng, module};
  // Sent before the loader has answered: queued, then failed.
  std::vector<engine::HttpHandle> early = {http.send(getFrom(wardrobe_test::closedPort())),
                                           http.send(getFrom(wardrobe_test::closedPort()))};
  wardrobe_test::runFramesUntil(eng, [&] {
    for (auto& r : early)
      if (!r->done) return false;
    return true;
  });
  auto late = http.send(getFrom(wardrobe_test::closedPort()));
  wardrobe_test::runFramesUntil(eng, [&] { return late->done; });
  early.push_back(late);
  for (const auto& reply : early) {
    ASSERT_TRUE(reply->done);
    EXPECT_EQ(reply->outcome, HttpReply::Outcome::Transport);
    EXPECT_NE(reply->error.find("the network stack is unavailable"), std::string::npos) << reply->error;
    EXPECT_NE(reply->error.find(module.string()), std::string::npos) << reply->error;
  }
  EXPECT_EQ(http.running(), 0);
  int lines = 0;
  for (const auto& line : log.lines()) lines += line.find(module.string()) != std::string::npos;
  EXPECT_EQ(lines, 1) << log.text();
  EXPECT_FALSE(http.loadNow());
}

INSTANTIATE_TEST_SUITE_P(
    Modules, UnloadableStack,
    ::testing::Values(Unloadable{"Missing", "/nonexistent/libwardrobe_net_stack.so"},
                      Unloadable{"WithoutEntryPoint",
                                 engine::HttpClient::defaultStackModule().parent_path() / "libwardrobe_engine_core.so"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(NetworkStack, GameDrawsItsFirstFrameBeforeLoadingIt) {
  TempDir data;
  std::filesystem::create_directories(data.path() / "run");
  const auto script = data.path() / "script.txt";
  std::ofstream(script) << "until scene TitleScene within 600\nframes 30\n";
  // The loader reports every library it maps, in order with the game's own log lines.
  auto run = wardrobe_test::runGame(data.path() / "run", script, "LD_DEBUG=files WARDROBE_LOG=debug");
  ASSERT_EQ(run.status, 0) << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);
  const size_t firstFrame = run.err.find("first frame presented");
  const size_t curl = run.err.find("libcurl.so");
  ASSERT_NE(firstFrame, std::string::npos);
  ASSERT_NE(curl, std::string::npos) << "the stack was never loaded";
  EXPECT_GT(curl, firstFrame);
  EXPECT_NE(run.err.find("http: network stack ready"), std::string::npos);
}

}  // namespace
