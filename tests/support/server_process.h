// The real wardrobe-server binary as a child process: started on a free loopback port over the
// database it is given, ready once it has printed "listening on HOST:PORT", stopped (SIGTERM,
// then SIGKILL after five seconds) with the object. SqliteServer adds a fresh SQLite file in a
// folder of its own; a PostgreSQL database is passed by URL (tests/server provisions them).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace wardrobe_test {

// tests/test_env.cpp points WARDROBE_BIN_DIR at the build's binaries.
inline std::string serverBinary() { return std::string(std::getenv("WARDROBE_BIN_DIR")) + "/wardrobe-server"; }

struct ProcessResult {
  int status = -1;  // the exit code; -1 when the process did not exit normally
  std::string out;  // its standard output
};

namespace detail {

// Runs `args` (argv[0] a path) in a child whose standard output is `out` and standard error
// `err` (-1 keeps the parent's); returns its pid, -1 when fork failed. Callers open their
// descriptors close-on-exec, so no child holds another's pipe open.
inline pid_t spawn(const std::vector<std::string>& args, int out, int err) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  dup2(out, 1);
  if (err >= 0) dup2(err, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace detail

// Runs a program to its end and collects its standard output.
inline ProcessResult runProcess(const std::vector<std::string>& args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t pid = detail::spawn(args, out[1], -1);
  close(out[1]);
  ProcessResult r;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(out[0]);
  if (pid < 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class ServerProcess {
 public:
  // `flags` follow "serve --listen 127.0.0.1:0 --db DB_URL"; the server's standard error is
  // appended to `logFile`. port() is 0 when it did not start.
  ServerProcess(const std::string& dbUrl, const std::vector<std::string>& flags,
                std::filesystem::path logFile)
      : logFile_(std::move(logFile)) {
    std::vector<std::string> args = {serverBinary(), "serve", "--listen", "127.0.0.1:0", "--db", dbUrl};
    args.insert(args.end(), flags.begin(), flags.end());
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_ = detail::spawn(args, out[1], log);
    if (log >= 0) close(log);
    close(out[1]);
    std::string line = firstLine(out[0]);
    close(out[0]);
    size_t colon = line.rfind(':');
    if (line.rfind("listening on", 0) == 0 && colon != std::string::npos)
      port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Waits up to `seconds` for the process to end by itself; its wait status, -1 if it did not.
  int awaitExit(double seconds) {
    int status = 0;
    for (int i = 0; pid_ > 0 && i < seconds * 20; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Everything the server has written to standard error so far.
  std::string log() const {
    std::ifstream in(logFile_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  // The first line the server prints, or what came of it within 30 seconds.
  static std::string firstLine(int fd) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string line;
    pollfd p{fd, POLLIN, 0};
    char c;
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) break;
      if (read(fd, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

  std::filesystem::path logFile_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A server on a fresh SQLite file, its folder (database and log) removed with the object.
// Request lines stay out of its log, which the game's tests read for errors only.
class SqliteServer {
 public:
  explicit SqliteServer(const std::vector<std::string>& flags = {})
      : process_("sqlite:" + (dir_.path() / "server.db").string(), withQuietLog(flags),
                 dir_.path() / "server.log") {}

  int port() const { return process_.port(); }
  std::string url() const { return process_.url(); }
  std::string log() const { return process_.log(); }
  // For the admin command on the same database (seeding, banners).
  std::string dbUrl() const { return "sqlite:" + (dir_.path() / "server.db").string(); }

 private:
  static std::vector<std::string> withQuietLog(std::vector<std::string> flags) {
    flags.insert(flags.begin(), {"--log-requests", "0"});
    return flags;
  }

  TempDir dir_;  // declared first: it outlives the process
  ServerProcess process_;
};

}  // namespace wardrobe_test
