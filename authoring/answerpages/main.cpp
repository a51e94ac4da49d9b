// wardrobe-answerpages ROOMS.json PREFAB_DIR SVG_DIR
// Builds the answer viewer's content from the world table: PREFAB_DIR/Answer1.json and
// Answer2.json, and SVG_DIR/where<play>_<page>.svg, the map of each page. Exits with 1 and one
// line per problem when the table cannot explain a step.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "authoring/answerpages/answer_pages.h"

namespace fs = std::filesystem;

namespace {

bool Write(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary);
  out << text;
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wardrobe-answerpages ROOMS.json PREFAB_DIR SVG_DIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  nlohmann::json world = nlohmann::json::parse(text.str(), nullptr, false, true);
  if (!in || world.is_discarded() || !world.contains("rooms")) {
    std::fprintf(stderr, "%s: not a readable world table\n", argv[1]);
    return 2;
  }
  std::vector<std::string> problems;
  std::vector<answerpages::Page> pages = answerpages::BuildPages(world, problems);
  for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", argv[1], p.c_str());
  if (!problems.empty()) return 1;
  for (int play : {1, 2}) {
    const fs::path prefab = fs::path(argv[2]) / ("Answer" + std::to_string(play) + ".json");
    if (!Write(prefab, "// Built by wardrobe-answerpages from the world table; do not edit.\n" +
                           answerpages::ContentPrefab(play, pages).dump(1) + "\n")) {
      std::fprintf(stderr, "cannot write %s\n", prefab.string().c_str());
      return 2;
    }
  }
  for (const answerpages::Page& page : pages) {
    const fs::path svg = fs::path(argv[3]) / fs::path(answerpages::WhereName(page.play, page.no)).filename().replace_extension(".svg");
    if (!Write(svg, answerpages::WhereSvg(world, page))) {
      std::fprintf(stderr, "cannot write %s\n", svg.string().c_str());
      return 2;
    }
  }
  return 0;
}
