/*
 * Chooses the data and cache folders and creates them when asked for. An override wins, then the
 * XDG variable, then a folder under the home directory. One mutex guards both overrides, and the
 * getters hold it while creating the folder too.
 */
#include "engine/platform/paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/core/log.h"

namespace engine::platform {
namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
std::optional<fs::path> g_dataOverride;
std::optional<fs::path> g_cacheOverride;

// XDG says a relative value in these variables is invalid and must be ignored.
std::optional<fs::path> absoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// Without an absolute HOME the folders land under the system's temporary directory, so a path is
// still found.
fs::path homeDir() {
  if (auto home = absoluteEnv("HOME")) return *home;
  return fs::temp_directory_path();
}

fs::path ensured(fs::path dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) log::warnOnce(log::concat("cannot create folder ", dir.string(), ": ", ec.message()));
  return dir;
}

}  // namespace

fs::path dataDir() {
  std::lock_guard lock(g_mutex);
  // An override is used exactly as given, with no "wardrobe" added.
  if (g_dataOverride) return ensured(*g_dataOverride);
  if (auto xdg = absoluteEnv("XDG_DATA_HOME")) return ensured(*xdg / "wardrobe");
  return ensured(homeDir() / ".local" / "share" / "wardrobe");
}

void setDataDir(const fs::path& path) {
  std::lock_guard lock(g_mutex);
  std::error_code ec;
  // Resolved now, so a later change of working directory does not move the folder; if that fails,
  // the path is kept as it came.
  fs::path absolute = fs::absolute(path, ec);
  g_dataOverride = ec ? path : absolute;
}

fs::path cacheDir() {
  std::lock_guard lock(g_mutex);
  if (g_cacheOverride) return ensured(*g_cacheOverride);
  if (auto xdg = absoluteEnv("XDG_CACHE_HOME")) return ensured(*xdg / "wardrobe");
  return ensured(homeDir() / ".cache" / "wardrobe");
}

void setCacheDir(const fs::path& path) {
  std::lock_guard lock(g_mutex);
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  g_cacheOverride = ec ? path : absolute;
}

}  // namespace engine::platform
