// Background file jobs on real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/platform/paths.h"
#include "src/state/file_io.h"
#include "src/state/tev_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Polls like a frame loop would, without a timed assertion: a job that never ends hangs the
// test, which CTest's timeout reports.
void waitEnd(const TevFile& job) {
  while (!job.IsEnd()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class FileJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::platform::setDataDir(data.path());
    engine::platform::setCacheDir(cache.path() / "nested");
  }
  TempDir data;
  TempDir cache;
};

TEST_F(FileJobTest, ReadingAnAbsentFileEndsWithNone) {
  TevFile job;
  job.LoadFileData("save.bin");
  waitEnd(job);
  EXPECT_FALSE(job.GetData());
  EXPECT_EQ(job.m_path, data.str() + "/save.bin");

  TevFile inMissingFolder;
  inMissingFolder.LoadFileData(data.str() + "/no/such/folder", "x.bin");
  waitEnd(inMissingFolder);
  EXPECT_FALSE(inMissingFolder.GetData());

  TevFile aFolder;  // a folder is no file
  aFolder.LoadFullPathFileData(data.str());
  waitEnd(aFolder);
  EXPECT_FALSE(aFolder.GetData());
}

// The boot reads both saves through these jobs; a FIFO in their place once kept the job (and the
// boot) waiting for a writer forever.
TEST_F(FileJobTest, ReadingAFifoEndsWithNone) {
  for (const char* name : {"save.bin", "kigaeSave.bin"}) {
    ASSERT_EQ(::mkfifo((data.path() / name).c_str(), 0600), 0) << name;
    TevFile job;
    job.LoadFileData(name);
    waitEnd(job);
    EXPECT_FALSE(job.GetData()) << name;
  }
}

TEST_F(FileJobTest, ReadingAnEmptyFileGivesEmptyBytes) {
  writeFile(data.path() / "save.bin", {});
  TevFile job;
  job.LoadFileData("save.bin");
  waitEnd(job);
  ASSERT_TRUE(job.GetData());
  EXPECT_TRUE(job.GetData()->empty());
}

TEST_F(FileJobTest, WriteThenReadEveryFolder) {
  Bytes big(125108);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  {
    TevFile save;
    save.SaveFileData("kigaeSave.bin", big);
    EXPECT_FALSE(save.GetData());  // none while running; a write has no data to hand over
    waitEnd(save);
  }
  TevFile load;
  load.LoadFileData("kigaeSave.bin");
  waitEnd(load);
  ASSERT_TRUE(load.GetData());
  EXPECT_EQ(*load.GetData(), big);

  TevFile cacheSave;
  cacheSave.SaveAssetsFileData("ShareImage.png", Bytes{1, 2, 3});
  waitEnd(cacheSave);
  TevFile cacheLoad;
  cacheLoad.LoadAssetsFileData("ShareImage.png");
  waitEnd(cacheLoad);
  ASSERT_TRUE(cacheLoad.GetData());
  EXPECT_EQ(*cacheLoad.GetData(), (Bytes{1, 2, 3}));

  TevFile byPath;
  byPath.LoadFileData(cache.str() + "/nested", "ShareImage.png");
  waitEnd(byPath);
  EXPECT_EQ(byPath.GetData(), cacheLoad.GetData());
  TevFile full;
  full.LoadFullPathFileData(cache.str() + "/nested/ShareImage.png");
  waitEnd(full);
  EXPECT_EQ(full.GetData(), cacheLoad.GetData());
}

TEST_F(FileJobTest, AWriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  writeFile(data.path() / "save.bin", Bytes(500, 0xAA));
  {
    TevFile job;
    job.SaveFileData("save.bin", Bytes(77, 0x11));
    waitEnd(job);
  }
  auto bytes = state::ReadWholeFile(data.path() / "save.bin");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, Bytes(77, 0x11));
  int entries = 0;
  for (const auto& e : fs::directory_iterator(data.path())) {
    EXPECT_EQ(e.path().filename(), "save.bin");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(FileJobTest, ASaveClearsTemporaryFilesOfKilledWriters) {
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string base = "save.bin" + std::string(state::kTempSuffix);
  const std::string stale = base + std::to_string(dead) + "-0";
  const std::string mine = base + std::to_string(::getpid()) + "-99";  // maybe a write in flight
  const std::string alive = base + "1-0";                              // pid 1 always runs
  const std::string other = "memo0.bin" + std::string(state::kTempSuffix) + std::to_string(dead) + "-0";
  for (const auto& name : {stale, mine, alive, other}) writeFile(data.path() / name, Bytes(3, 1));
  {
    TevFile job;
    job.SaveFileData("save.bin", Bytes(77, 0x11));
  }
  EXPECT_FALSE(fs::exists(data.path() / stale));
  EXPECT_TRUE(fs::exists(data.path() / mine));
  EXPECT_TRUE(fs::exists(data.path() / alive));
  EXPECT_TRUE(fs::exists(data.path() / other));  // another file's leftovers wait for its save
}

TEST_F(FileJobTest, AFailedWriteStillEndsAndLeavesWhatWasThere) {
  {
    TevFile job;  // the folder does not exist
    job.SaveFileData("no/such/folder/save.bin", Bytes(77, 1));
    waitEnd(job);
    EXPECT_FALSE(fs::exists(data.path() / "no"));
  }
  // A rename that fails (a folder holds the name): the job ends, the temporary file is gone and
  // what was there stays.
  fs::create_directories(data.path() / "memo1.bin" / "inside");
  {
    TevFile job;
    job.SaveFileData("memo1.bin", Bytes(10, 1));
    waitEnd(job);
  }
  EXPECT_TRUE(fs::is_directory(data.path() / "memo1.bin" / "inside"));
  for (const auto& e : fs::directory_iterator(data.path()))
    EXPECT_EQ(e.path().filename().string().find(state::kTempSuffix), std::string::npos);

}

TEST_F(FileJobTest, AReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  writeFile(data.path() / "save.bin", Bytes(77, 0x22));
  ::chmod(data.str().c_str(), 0555);
  TevFile job;
  job.SaveFileData("save.bin", Bytes(77, 0x33));
  waitEnd(job);
  ::chmod(data.str().c_str(), 0755);
  EXPECT_EQ(state::ReadWholeFile(data.path() / "save.bin"), Bytes(77, 0x22));
}

TEST_F(FileJobTest, DestroyingARunningJobFinishesTheWrite) {
  Bytes big(4 << 20, 0x5A);
  {
    TevFile job;
    job.SaveFileData("memo0.bin", big);
  }
  EXPECT_EQ(state::ReadWholeFile(data.path() / "memo0.bin"), big);
}

TEST_F(FileJobTest, ManyJobsOnOneFileEachWriteAWholeFile) {
  // The callers avoid overlapping writes of one file, but if two overlap, the file is still
  // one complete version.
  std::vector<std::unique_ptr<TevFile>> jobs;
  for (int i = 0; i < 16; ++i) {
    jobs.push_back(std::make_unique<TevFile>());
    jobs.back()->SaveFileData("save.bin", Bytes(20000 + i, static_cast<uint8_t>(i)));
  }
  for (auto& job : jobs) waitEnd(*job);
  auto bytes = state::ReadWholeFile(data.path() / "save.bin");
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 20000u);
  size_t i = bytes->size() - 20000;
  EXPECT_EQ(*bytes, Bytes(20000 + i, static_cast<uint8_t>(i)));
}

TEST(DataFolder, DefaultsFollowXdgAndAreCreated) {
  TempDir home;
  ::setenv("XDG_DATA_HOME", (home.str() + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home.str() + "/cache").c_str(), 1);
  // The override of another test would win; this checks the defaults on a fresh process only.
  if (engine::platform::dataDir().string().find(home.str()) != 0)
    GTEST_SKIP() << "the data folder was set by an earlier test";
  EXPECT_EQ(engine::platform::dataDir(), home.path() / "data" / "wardrobe");
  EXPECT_TRUE(fs::is_directory(home.path() / "data" / "wardrobe"));
  EXPECT_EQ(engine::platform::cacheDir(), home.path() / "cache" / "wardrobe");
  ::setenv("XDG_DATA_HOME", "relative/path", 1);  // invalid: falls back to ~/.local/share
  ::setenv("HOME", home.str().c_str(), 1);
  EXPECT_EQ(engine::platform::dataDir(), home.path() / ".local" / "share" / "wardrobe");
}

}  // namespace
