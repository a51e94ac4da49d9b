// The account component and the title's way into the shop on the real root and title scenes,
// headless, against a real wardrobe-server process and a real HTTP client.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/http.h"
#include "engine/platform/paths.h"
#include "src/net/tev_acount.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/title/title_fixture.h"

class AccountTest : public TitleTest {
 protected:
  void TearDown() override {
    http.reset();
    TitleTest::TearDown();
    unsetenv("WARDROBE_SERVER_URL");
  }

  // Starts a server with these extra flags and points the game at it.
  void Serve(const std::vector<std::string>& extra = {}) {
    server = std::make_unique<wardrobe_test::SqliteServer>(extra);
    ASSERT_NE(server->port(), 0) << "wardrobe-server did not start:\n" << server->log();
    setenv("WARDROBE_SERVER_URL", server->url().c_str(), 1);
  }

  // Boots to the title with an HTTP client in place and the cache in a folder of its own.
  void StartOnline() {
    engine::platform::setCacheDir(cache.path());
    Start();
    http = std::make_unique<engine::HttpClient>(*eng);
    ASSERT_TRUE(RunUntil([&] {
      return Title() && Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE && Title()->IsBWOIEnd();
    }));
  }

  TevAcount* Acount() { return dynamic_cast<TevAcount*>(Root()->GetTevAcount()); }

  // Runs frames (real time passes for the server) until `done` holds; false after 15 s.
  bool WaitFor(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool WaitIdle() { return WaitFor([&] { return !Acount()->IsNet(); }); }
  bool WaitWindowText(const std::string& id) {
    return WaitFor([&] {
      return Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT &&
             WindowText() == GlobalData::GetStringData(id);
    });
  }

  TempDir cache;
  std::unique_ptr<wardrobe_test::SqliteServer> server;
  std::unique_ptr<engine::HttpClient> http;
};
