/*
 * Filters log lines and hands them to a replaceable sink, or to standard error when none is set.
 * All functions share one state object, built on first use, and take its mutex before touching it.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_set>

namespace engine::log {
namespace {

struct LogState {
  std::mutex mutex;
  Sink sink;
  Level minimum = Level::Info;
  std::unordered_set<std::string> seen;

  LogState() {
    const char* env = std::getenv("WARDROBE_LOG");
    if (env && std::string(env) == "debug") minimum = Level::Debug;
  }
};

LogState& state() {
  static LogState s;
  return s;
}

const char* prefix(Level level) {
  static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
  return kNames[static_cast<int>(level)];
}

}  // namespace

void write(Level level, std::string_view message) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (level < s.minimum) return;
  if (s.sink) {
    // The sink runs with the mutex held, so lines arrive one at a time, but a sink must not call
    // back into this log: the mutex is not recursive.
    s.sink(level, message);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s\n", prefix(level), static_cast<int>(message.size()), message.data());
}

Sink setSink(Sink sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  Sink previous = std::move(s.sink);
  s.sink = std::move(sink);
  return previous;
}

Level setMinimumLevel(Level level) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  Level previous = s.minimum;
  s.minimum = level;
  return previous;
}

void warnOnce(const std::string& message) {
  {
    // This inner block releases the lock before write() takes the same mutex.
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.seen.insert(message).second) return;
  }
  write(Level::Warning, message);
}

}  // namespace engine::log
