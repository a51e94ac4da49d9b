// wardrobe-server as a real process for the game's request tests: a free loopback port, a
// fresh SQLite file in a temporary folder, stopped and removed with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace wardrobe_test {

// The constructor blocks until the child prints its first line or closes its output, so a
// constructed object either has a port or reports 0.
class GameServer {
 public:
  // `extra` adds serve flags ("--content", DIR, "--game-version", "2" ...).
  explicit GameServer(const std::vector<std::string>& extra = {}) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/wardrobe-net-game-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    std::string binary = std::string(std::getenv("WARDROBE_BIN_DIR")) + "/wardrobe-server";
    std::string db = "sqlite:" + (dir_ / "server.db").string();
    // Port 0 lets the kernel pick a free port, which is why the real one is read back from the
    // output below.
    std::vector<std::string> args = {binary, "serve", "--listen", "127.0.0.1:0", "--db", db,
                                     "--log-requests", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int log = open((dir_ / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(out[1], 1);
      dup2(log, 2);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached when execv fails. _exit skips the exit handlers and stdio buffers copied from the
      // parent.
      _exit(127);
    }
    // With the parent's write end still open, read would not see end of file if the child died
    // before printing.
    close(out[1]);
    // The server prints "listening on HOST:PORT" once it accepts connections.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    size_t colon = line.rfind(':');
    if (line.rfind("listening on", 0) == 0 && colon != std::string::npos)
      port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~GameServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      bool ended = false;
      // Up to 100 waits of 50 ms, about five seconds, for an orderly stop before SIGKILL.
      for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  // A copy would signal the same process and delete the same folder twice.
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  int port() const { return port_; }  // 0 when the server did not start
  std::string dbUrl() const { return "sqlite:" + (dir_ / "server.db").string(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string log() const {
    std::ifstream in(dir_ / "server.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path dir_;
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace wardrobe_test
