// The debug log. Lines go to standard error with a level prefix; a test can capture them.
// Thread-safe: worker threads may log.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Debug, Info, Warning, Error };

void write(Level level, std::string_view message);

// Replaces where lines go (nullptr restores standard error); returns the previous sink.
using Sink = std::function<void(Level, std::string_view)>;
Sink setSink(Sink sink);

// Lines below this level are dropped (default Info; WARDROBE_LOG=debug lowers it); returns the
// previous level.
Level setMinimumLevel(Level level);

template <class... Args>
std::string concat(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

template <class... Args> void debug(const Args&... a) { write(Level::Debug, concat(a...)); }
template <class... Args> void info(const Args&... a) { write(Level::Info, concat(a...)); }
template <class... Args> void warn(const Args&... a) { write(Level::Warning, concat(a...)); }
template <class... Args> void error(const Args&... a) { write(Level::Error, concat(a...)); }

// Logs a warning only the first time this exact message is seen during the run.
void warnOnce(const std::string& message);

}  // namespace engine::log
