// The system browser and the file manager, launched without a shell.
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/services.h"

// POSIX leaves this declaration to the program; it passes our environment on to the opener.
extern char** environ;

namespace engine::platform {
namespace {

// Guards the three variables below.
std::mutex g_mutex;
std::vector<std::string> g_opener{"xdg-open"};
bool g_recording = false;
std::vector<std::string> g_recorded;

// Only `s` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

Status launch(const std::string& target) {
  std::vector<std::string> args;
  {
    // The lock covers just the recording and the copy of the command; the process is started
    // without it.
    std::lock_guard lock(g_mutex);
    if (g_recording) {
      g_recorded.push_back(target);
      log::info("browser: would open ", target, " (headless: recorded, not started)");
      return {};
    }
    args = g_opener;
  }
  args.push_back(target);
  // These pointers lead into the strings of `args`, which must not change from here until the
  // spawn. The target is one argument of its own, so spaces or "&" in it need no quoting.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not through errno. Success means the opener started,
  // not that it showed anything.
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return Error{"cannot start " + args[0] + ": " + std::strerror(rc)};
  // Reap the opener when it ends so no zombie is left behind; nobody waits for it.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return {};
}

}  // namespace

bool isWebAddress(std::string_view url) {
  std::string_view rest;
  if (startsWithNoCase(url, "http://")) rest = url.substr(7);
  else if (startsWithNoCase(url, "https://")) rest = url.substr(8);
  else return false;
  if (rest.empty() || rest[0] == '/') return false;  // no host
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

Status openUrl(const std::string& url) {
  if (!isWebAddress(url)) {
    log::warn("browser: refused to open \"", url, "\" (only http and https addresses)");
    return Error{"only http and https addresses can be opened"};
  }
  Status s = launch(url);
  if (!s) log::warn("browser: ", s.error().message);
  return s;
}

Status openFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return Error{folder.string() + " is not a folder"};
  // An absolute path begins with a slash, so the opener cannot take it for an option.
  return launch(std::filesystem::absolute(folder).string());
}

// Switching either way empties the list, so read recordedOpens() before turning recording off.
void setOpenerRecording(bool on) {
  std::lock_guard lock(g_mutex);
  g_recording = on;
  g_recorded.clear();
}

std::vector<std::string> recordedOpens() {
  std::lock_guard lock(g_mutex);
  return g_recorded;
}

// launch() needs at least a program name, hence the default for an empty command.
void setOpenerCommand(std::vector<std::string> argv) {
  std::lock_guard lock(g_mutex);
  g_opener = argv.empty() ? std::vector<std::string>{"xdg-open"} : std::move(argv);
}

}  // namespace engine::platform
