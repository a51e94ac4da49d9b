// The app's folders on this platform: the persistent data folder (saves, memo pages) and the
// cache folder (downloaded content, shared pictures). Thread-safe.
#pragma once

#include <filesystem>

namespace engine::platform {

// The persistent data folder: the folder given to setDataDir, else $XDG_DATA_HOME/wardrobe, else
// ~/.local/share/wardrobe. Created on first use; a folder that cannot be created is logged once
// and still returned, so the file operations on it fail and report as usual.
std::filesystem::path dataDir();

// Replaces the data folder for the rest of the run (the game's --data-dir flag; tests).
void setDataDir(const std::filesystem::path& path);

// The temporary cache folder: the folder given to setCacheDir, else $XDG_CACHE_HOME/wardrobe,
// else ~/.cache/wardrobe. Created on first use, like dataDir.
std::filesystem::path cacheDir();

// Replaces the cache folder for the rest of the run (tests).
void setCacheDir(const std::filesystem::path& path);

}  // namespace engine::platform
