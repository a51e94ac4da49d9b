// wardrobe-worldcheck ROOMS.json KIGAE.json
// Checks the world table; prints one line per problem and exits with 1 when there is any.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "authoring/worldcheck/world_check.h"

namespace {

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
  if (argc != 3) {
    std::fprintf(stderr, "usage: wardrobe-worldcheck ROOMS.json KIGAE.json\n");
    return 2;
  }
  std::string roomsText, kigaeText;
  if (!ReadFile(argv[1], roomsText) || !ReadFile(argv[2], kigaeText)) {
    std::fprintf(stderr, "cannot read %s\n", !ReadFile(argv[1], roomsText) ? argv[1] : argv[2]);
    return 2;
  }
  std::vector<std::string> problems;
  worldcheck::World world = worldcheck::ParseWorld(roomsText, problems);
  std::vector<worldcheck::OutfitRow> outfits = worldcheck::ParseOutfits(kigaeText, problems);
  worldcheck::PlayStats stats;
  if (problems.empty()) problems = worldcheck::CheckWorld(world, outfits, stats);
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::printf("world ok: %zu rooms, both plays can be completed in every order (%zu first-play "
              "states, %zu ways to end it, %zu second-play states)\n",
              world.rooms.size(), stats.firstStates, stats.firstEnds, stats.secondStates);
  return 0;
}
