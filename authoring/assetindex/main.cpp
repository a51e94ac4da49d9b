// wardrobe-assetindex: writes the asset index (index.json) of the built asset folder.
//
//   wardrobe-assetindex --root ASSET_DIR --list FILE_LIST --out INDEX
//
// FILE_LIST names the built assets, one path relative to ASSET_DIR per line. A listed file that
// does not exist, a file of no asset kind and two files with one key in one namespace are
// errors: the build stops with a message naming them.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/file.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "wardrobe-assetindex: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root, list, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--root") root = argv[i + 1];
    else if (flag == "--list") list = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
    else return fail("unknown option " + flag);
  }
  if (root.empty() || list.empty() || out.empty() || argc % 2 == 0) {
    return fail("usage: wardrobe-assetindex --root ASSET_DIR --list FILE_LIST --out INDEX");
  }
  std::ifstream in(list);
  if (!in) return fail("cannot read " + list.string());
  std::vector<fs::path> files;
  std::vector<std::string> missing;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    fs::path rel = line;
    if (!engine::assetKindForFile(rel)) return fail(rel.string() + " is of no asset kind");
    std::error_code ec;
    if (!fs::is_regular_file(root / rel, ec)) missing.push_back(rel.string());
    files.push_back(rel);
  }
  if (!missing.empty()) {
    std::string names;
    for (const auto& m : missing) names += "\n  " + m;
    return fail("missing asset files:" + names);
  }
  auto index = engine::AssetIndex::fromFiles(files);
  if (!index) return fail(index.error().message);
  std::string text = index->toJson();
  if (engine::Status s = engine::replaceFile(out, text); !s) return fail(s.error().message);
  std::printf("asset index: %zu assets\n", index->size());
  return 0;
}
