// A process that saves "kigaeSave.bin" in a loop through file jobs, as the game would, until it
// is killed. Every version it writes is self-describing: all flag bytes and every grid entry
// hold the version number, so a reader can tell a whole file from a torn one.
//   state_save_writer DATA_DIR
#include <cstdio>

#include "engine/platform/paths.h"
#include "src/state/kigae_save_data.h"
#include "src/state/tev_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: state_save_writer DATA_DIR\n");
    return 2;
  }
  engine::platform::setDataDir(argv[1]);
  KigaeSaveData record;
  record.IDPass = "writer";
  for (int version = 1;; ++version) {
    std::fill(record.flag.begin(), record.flag.end(), static_cast<uint8_t>(version));
    for (auto& row : record.kigae) row.fill(version);
    TevFile job;
    job.SaveFileData("kigaeSave.bin", KigaeSaveData::SaveDataToByte(record));
    while (!job.IsEnd()) {
    }
    if (version == 1) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}
