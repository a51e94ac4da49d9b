// A writer process killed in the middle of saving leaves the old or the new file, never a
// broken one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <thread>

#include "engine/platform/paths.h"
#include "src/state/file_io.h"
#include "src/state/tev_file.h"
#include "src/state/kigae_save_data.h"
#include "tests/support/temp_dir.h"

namespace {

// The writer is built next to this test program.
std::string helperPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "state_save_writer")
      .string();
}

// Starts the writer and waits until its first save is complete.
pid_t startWriter(const std::string& dataDir) {
  std::string helper = helperPath();
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execl(helper.c_str(), helper.c_str(), dataDir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char line[16] = {};
  ssize_t n = ::read(pipeFds[0], line, sizeof line - 1);
  ::close(pipeFds[0]);
  if (n <= 0) return -1;
  return pid;
}

TEST(SaveCrash, KilledWriterLeavesAWholeFile) {
  ASSERT_TRUE(std::filesystem::exists(helperPath())) << helperPath();
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int lastVersion = 0;
  for (int round = 0; round < 25; ++round) {
    TempDir dir;
    pid_t pid = startWriter(dir.str());
    ASSERT_GT(pid, 0) << "the writer did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto bytes = state::ReadWholeFile(dir.path() / "kigaeSave.bin");
    ASSERT_TRUE(bytes) << "round " << round << ": the save is gone";
    ASSERT_EQ(bytes->size(), KigaeSaveData::SaveDataByteSize()) << "round " << round;
    auto record = KigaeSaveData::SaveDataFromByte(*bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->IDPass, "writer");
    int version = record->kigae[0][0];
    ASSERT_GE(version, 1);
    for (const auto& row : record->kigae)
      for (int v : row) ASSERT_EQ(v, version) << "round " << round << ": a torn grid";
    const auto expected = static_cast<uint8_t>(version);
    ASSERT_EQ(std::count(record->flag.begin(), record->flag.end(), expected),
              static_cast<long>(record->flag.size()))
        << "round " << round << ": a torn flag array";
    lastVersion = version;

    // The killed writer may have left its temporary file; the next save clears it away.
    {
      engine::platform::setDataDir(dir.path());
      TevFile job;
      job.SaveFileData("kigaeSave.bin", *bytes);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename(), "kigaeSave.bin") << "round " << round;
  }
  RecordProperty("last_version", lastVersion);
}

}  // namespace
