// wardrobe-worldcheck ROOMS.json KIGAE.json [--layout LAYOUT.json]
// Checks the world table (and, when given, the room layouts against it); prints one line per
// problem and exits with 1 when there is any.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "authoring/worldcheck/world_check.h"
#include "authoring/worldcheck/world_layout.h"

namespace {

// An empty file still counts as read: inserting an empty buffer sets the fail bit on the string
// stream, but only the open is tested, so `out` becomes empty and the result is true. When the
// open fails, `out` keeps its old content.
bool ReadFile(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested first, so argv[3] is read only when it exists.
  const bool withLayout = argc == 5 && std::strcmp(argv[3], "--layout") == 0;
  if (argc != 3 && !withLayout) {
    std::fprintf(stderr,
                 "usage: wardrobe-worldcheck ROOMS.json KIGAE.json [--layout LAYOUT.json]\n");
    // Usage and read errors give 2, which lets a caller tell them from problems in the data.
    return 2;
  }
  std::string roomsText, kigaeText, layoutText;
  // Without --layout the third path is null and is skipped, so layoutText stays empty.
  for (auto [path, text] : {std::pair{argv[1], &roomsText}, std::pair{argv[2], &kigaeText},
                            std::pair{withLayout ? argv[4] : nullptr, &layoutText}}) {
    if (path && !ReadFile(path, *text)) {
      std::fprintf(stderr, "cannot read %s\n", path);
      return 2;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> problems;
  worldcheck::World world = worldcheck::ParseWorld(roomsText, problems);
  std::vector<worldcheck::OutfitRow> outfits = worldcheck::ParseOutfits(kigaeText, problems);
  worldcheck::PlayStats stats;
  // The world is checked only when both tables parsed without a problem, and the layout only
  // against a world that passed. Each assignment therefore replaces an empty list.
  if (problems.empty()) problems = worldcheck::CheckWorld(world, outfits, stats);
  if (problems.empty() && withLayout) problems = worldcheck::CheckLayout(world, layoutText);
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (!problems.empty()) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "world ok: %zu rooms%s, both plays can be completed in every order (%zu first-play "
      "states, %zu ways to end it, %zu second-play states, %.2f s)\n",
      world.rooms.size(), withLayout ? " laid out" : "", stats.firstStates, stats.firstEnds,
      stats.secondStates, seconds);
  return 0;
}
