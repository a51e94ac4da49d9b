// Collects the engine's log lines at or above a level while alive, then restores the previous
// sink. The logger drops lines below its threshold before any sink sees them, so the capture
// sets the threshold to its own level for its lifetime and restores it afterwards. Lines may
// arrive from worker threads.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace wardrobe_test {

class LogCapture {
 public:
  explicit LogCapture(engine::log::Level minimum) : previousMinimum_(engine::log::setMinimumLevel(minimum)) {
    previous_ = engine::log::setSink([this, minimum](engine::log::Level level, std::string_view line) {
      if (level < minimum) return;
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() {
    engine::log::setSink(previous_);
    engine::log::setMinimumLevel(previousMinimum_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Every line, each ended by "\n".
  std::string text() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
  }
  bool contains(std::string_view part) const {
    for (const auto& l : lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  engine::log::Level previousMinimum_;
  engine::log::Sink previous_;
};

}  // namespace wardrobe_test
