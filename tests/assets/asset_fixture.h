// A temporary asset folder with its index, an engine on it and the asset service.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/log_capture.h"

namespace wardrobe_test {

// Random numbers in the name keep parallel or repeated runs from sharing a folder. The caller has
// to remove it.
inline std::filesystem::path makeTempDir(const std::string& tag) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("wardrobe-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Creates missing parent folders. Binary mode and the explicit size write the bytes unchanged,
// zero bytes included.
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 3 x 2 picture: red, green, blue over white, black, half-transparent grey.
inline std::string tinyPng() {
  engine::Bitmap b(3, 2);
  const engine::Color px[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                              {1, 1, 1, 1}, {0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
  // Index i runs along the rows from the top: i = 4 is column 1, row 1, the black pixel.
  for (int i = 0; i < 6; ++i) {
    uint8_t* p = b.at(i % 3, i / 3);
    uint32_t v = px[i].packed();
    std::memcpy(p, &v, 4);
  }
  auto png = engine::encodePng(b);
  return std::string(png->begin(), png->end());
}

// Sets up files, index, engine and service in that order, since each step needs the one before it.
class AssetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = makeTempDir("assets");
    writeFile(dir / "strings/string.json", R"([["id","JA","EN"],["ST_A","あ","a"]])");
    writeFile(dir / "prefabs/Answer1.json",
              R"({"node": {"name": "Answer1", "children": [{"name": "Page1"}, {"name": "Page2"}]}})");
    writeFile(dir / "prefabs/chara3.json", R"({"node": {"name": "chara3"}})");
    writeFile(dir / "art/chara3.png", tinyPng());
    // Starts with the PNG signature but has no valid picture after it, so the load fails at
    // decoding and not for want of a file.
    writeFile(dir / "art/broken.png", "\x89PNG\r\n\x1a\n garbage");
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    writeFile(dir / "scripts/adv1.bin", std::string("\x01\x00\x00\x00\x07\x00\x00\x00", 8));
    writeFile(dir / "audio/se00_kettei.ogg", "OggS not really");
    writeFile(dir / "scenes/Empty.json", R"({"nodes": [{"name": "Canvas"}]})");
    // Collected before index.json is written, so the index does not list itself. A file that a
    // test adds later is not in the index.
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), dir));
    auto index = engine::AssetIndex::fromFiles(files);
    ASSERT_TRUE(index.ok()) << index.error().message;
    writeFile(dir / "index.json", index->toJson());
    eng = std::make_unique<engine::Engine>(engine::EngineConfig{dir});
    auto root = nlohmann::json::parse(R"({"nodes": [{"name": "Holder"}]})");
    // Gives the tests a live node, "Holder", to use as a parent for instances.
    ASSERT_TRUE(eng->scenes().loadFromJson("Root", root, "Root.json").ok());
    assets = std::make_unique<engine::Assets>(*eng);
  }
  void TearDown() override {
    // The service was built on a reference to the engine, so it goes first. The error code keeps a
    // failed clean-up from throwing.
    assets.reset();
    eng.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Runs frames until the load is done; returns how many frames that took.
  int finish(const engine::AssetHandle& h, int limit = 2000) {
    // The short sleep gives worker threads time between frames. The limit ends the wait for a load
    // that does not finish, so callers still have to check done or failed. A handle that is
    // already done returns 0.
    int frames = 0;
    while (!h->done && frames < limit) {
      eng->frame(1.0f / 60);
      ++frames;
      if (!h->done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return frames;
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::Assets> assets;
};

}  // namespace wardrobe_test
