// wardrobe-server: the account and shop server of the game, with the banner service and the
// content packs.
//   wardrobe-server serve --listen HOST:PORT --db URL [--content DIR]
//   wardrobe-server admin --db URL COMMAND ...
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

#include "engine/core/log.h"
#include "server/admin/admin.h"
#include "server/api/http_server.h"
#include "server/store/migrate.h"
#include "src/net/protocol/protocol.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  wardrobe-server serve --listen HOST:PORT --db URL [--content DIR] [settings]\n"
    "  wardrobe-server admin --db URL COMMAND [ARGS]\n"
    "URL is sqlite:PATH or postgresql://...; `wardrobe-server serve --help` lists the settings,\n"
    "`wardrobe-server admin --help` the commands.\n";

// Every open connection is a descriptor: the soft limit (often 1024) goes up to the hard one.
void raiseDescriptorLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &files) != 0) engine::log::warn("cannot raise the descriptor limit");
}

int serve(const server::Settings& settings) {
  if (settings.db.empty()) {
    std::cerr << "serve needs --db URL\n";
    return 2;
  }
  // SIGINT and SIGTERM end the server cleanly: workers finish their requests first. Blocked
  // before any thread starts (the database writer, the connection loops, the workers), so
  // that every thread inherits the mask and only the watcher below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  auto db = server::openDatabase(settings.db);
  if (!db) {
    engine::log::error(db.error().message);
    return 1;
  }
  if (auto st = server::migrate(**db); !st) {
    engine::log::error(st.error().message);
    return 1;
  }
  std::optional<server::ContentPack> pack;
  if (!settings.content.empty()) {
    auto loaded = server::ContentPack::load(settings.content, protocol::kShopPackGroup);
    if (loaded) {
      pack = std::move(*loaded);
    } else {
      engine::log::warn(loaded.error().message, "; the ", protocol::kShopPackGroup, " pack is not served");
    }
  }
  raiseDescriptorLimit();
  server::SessionPool pool(*db, static_cast<size_t>(settings.dbSessions));
  server::HttpServer http(settings, pool, std::move(pack));
  if (auto st = http.bind(); !st) {
    engine::log::error(st.error().message);
    return 1;
  }

  std::thread watcher([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    engine::log::info("stopping on signal ", sig);
    http.stop();
  });

  std::string host = settings.listen.substr(0, settings.listen.rfind(':'));
  std::string scheme = settings.tlsCert.empty() ? "http" : "https";
  engine::log::info("listening on ", scheme, "://", host, ":", http.port(), "/ (", (*db)->dialect(),
                    ", ", settings.threads, " workers)");
  std::printf("listening on %s:%d\n", host.c_str(), http.port());
  std::fflush(stdout);
  http.run();
  // Wake the watcher if the server stopped for another reason.
  pthread_kill(watcher.native_handle(), SIGTERM);
  watcher.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  std::string command = args[0];
  if (command != "serve" && command != "admin") {
    std::cerr << "unknown command " << command << "\n" << kUsage;
    return 2;
  }
  std::vector<std::string> rest;
  auto settings = server::parseSettings({args.begin() + 1, args.end()}, rest);
  if (!settings) {
    std::cerr << settings.error().message << "\n";
    return 2;
  }
  if (command == "serve") {
    if (!rest.empty() && rest[0] == "--help") {
      std::cout << "usage: wardrobe-server serve --listen HOST:PORT --db URL [--content DIR]\n"
                << "settings (flag, or the environment variable in brackets):\n"
                << server::settingsHelp();
      return 0;
    }
    if (!rest.empty()) {
      std::cerr << "unexpected argument " << rest[0] << "\n";
      return 2;
    }
    return serve(*settings);
  }
  return server::runAdmin(*settings, rest);
}
