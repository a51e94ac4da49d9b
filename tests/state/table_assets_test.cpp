// The boot's tables loaded through the real asset service, by key.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "src/state/global_data.h"
#include "src/state/table_assets.h"
#include "state_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since opening an output stream does not. Binary mode keeps the
// bytes as given on every platform.
void writeText(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class TableAssetsTest : public GlobalStateTest {
 protected:
  // Order matters: the table files and index.json must be on disk before the engine and the asset
  // service are built on that folder, and the loader is installed last because it needs the
  // service.
  void SetUp() override {
    GlobalStateTest::SetUp();
    writeText(dir.path() / "strings/string.json",
              R"([["id","JA","EN"],["ST_BOOT001","読めません","Cannot read"],["ST_HELP001","h","Help"]])");
    writeText(dir.path() / "world/kigae.json",
              R"([["id","kind","no","flag","cardNum","coinNum"],["7","2","1","0","0","30"]])");
    // The tables are requested by the keys "string" and "kigae", without folder or extension.
    auto index = engine::AssetIndex::fromFiles({"strings/string.json", "world/kigae.json"});
    ASSERT_TRUE(index.ok()) << index.error().message;
    writeText(dir.path() / "index.json", index->toJson());
    eng = std::make_unique<engine::Engine>(engine::EngineConfig{dir.path()});
    ASSERT_TRUE(eng->scenes().loadFromJson("Root", nlohmann::json::parse(R"({"nodes": []})"),
                                           "Root.json").ok());
    assets = std::make_unique<engine::Assets>(*eng);
    state::UseAssetsForTables(*assets);
  }
  void TearDown() override {
    // Takes down in reverse: the loader goes before the asset service it uses, and the service
    // before the engine it was built on.
    TevJsonFile::SetTextLoader(nullptr);
    assets.reset();
    eng.reset();
    GlobalStateTest::TearDown();
  }

  // Runs frames, as the boot scene does, until the tables are in.
  bool loadWithinFrames(int limit) {
    // The short sleep gives background work real time between frames. 2000 frames allow at least
    // 0.4 seconds, and the limit turns a stuck load into a failure instead of a hang.
    for (int frame = 0; frame < limit; ++frame) {
      if (GlobalData::IsLoad()) return true;
      eng->frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  TempDir dir;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::Assets> assets;
};

TEST_F(TableAssetsTest, BootTablesComeFromTheAssets) {
  GlobalData::Init();
  EXPECT_FALSE(GlobalData::IsLoad());  // asset loads complete in a later frame
  ASSERT_TRUE(loadWithinFrames(2000));
  EXPECT_EQ(GlobalData::GetStringData("ST_BOOT001"), "Cannot read");
  EXPECT_EQ(GlobalData::GetHelpStringData(1), "Help");
  ASSERT_EQ(GlobalData::GetKigaeData(1).size(), 1u);
  EXPECT_EQ(GlobalData::GetKigaeData(1)[0].coinNum, 30);
  EXPECT_EQ(assets->loadedCount(), 0);  // the bytes were handed back once parsed
}

TEST_F(TableAssetsTest, AMissingTableCountsAsLoadedWithNoData) {
  // No such key is in the index, so the load fails. It must still complete, or a caller polling
  // IsInit() would wait forever.
  TevJsonString missing("ServerString");
  for (int frame = 0; frame < 2000 && !missing.IsInit(); ++frame) {
    eng->frame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(missing.IsInit());
  EXPECT_FALSE(missing.GetData());
  EXPECT_EQ(missing.GetStringData("ST_BOOT001"), "");
}

}  // namespace
