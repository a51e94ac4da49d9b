// TevFile: a one-shot job that reads or writes one whole file on a background thread of its
// own, so the frame never waits for storage. Start it with one operation, poll IsEnd once a
// frame, then take GetData (reads). Make a new job for every operation.
//
// Threading: the starting operations, IsEnd and GetData are for one owning thread (the main
// thread). The job's data is published before its end flag (release/acquire), so a caller that
// sees IsEnd true also sees the final data. Writes replace the file atomically (see
// state::WriteWholeFileAtomic): a crash leaves the old or the new file, never a broken one.
// Destroying a job that is still running waits for it, so a save in flight is never dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TevFile {
 public:
  TevFile() = default;
  ~TevFile();
  TevFile(const TevFile&) = delete;
  TevFile& operator=(const TevFile&) = delete;

  // Writes `data` as the whole content of fileName in the app's persistent data folder.
  void SaveFileData(const std::string& fileName, std::vector<uint8_t> data);
  // Writes into the app's temporary cache folder.
  void SaveAssetsFileData(const std::string& fileName, std::vector<uint8_t> data);
  // Reads fileName from the persistent data folder.
  void LoadFileData(const std::string& fileName);
  // Reads fileName from the temporary cache folder.
  void LoadAssetsFileData(const std::string& fileName);
  // Reads fileName from the folder `path`.
  void LoadFileData(const std::string& path, const std::string& fileName);
  // Reads the file at the full path fileName.
  void LoadFullPathFileData(const std::string& fileName);

  // The job has finished (a failed job too).
  bool IsEnd() const { return m_end.load(std::memory_order_acquire); }
  // After a read job has ended: the file's bytes, or none when it could not be read (also
  // none while the job runs).
  const std::optional<std::vector<uint8_t>>& GetData() const;

  std::thread m_thread;
  std::optional<std::vector<uint8_t>> m_data;
  std::string m_path;
  std::atomic<bool> m_end{false};

 private:
  void StartWrite(std::string path, std::vector<uint8_t> data);
  void StartRead(std::string path);
  // Waits for an earlier operation of this job (callers should not reuse jobs; this keeps a
  // reuse safe).
  void JoinPrevious();
};
