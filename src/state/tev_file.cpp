/*
 * Runs one file read or write on a thread of its own. The public calls pick a folder, build the
 * path and hand it to StartWrite or StartRead, which fill the members, clear m_end and start the
 * thread. From then until m_end is set, m_path and m_data belong to that thread; the owner may
 * look at m_data again once IsEnd answers true.
 */
#include "src/state/tev_file.h"

#include "engine/core/log.h"
#include "engine/platform/paths.h"
#include "src/state/file_io.h"

namespace {

std::string inFolder(const std::filesystem::path& folder, const std::string& fileName) {
  return folder.string() + "/" + fileName;
}

}  // namespace

TevFile::~TevFile() {
  JoinPrevious();
}

void TevFile::JoinPrevious() {
  // A std::thread destroyed or assigned to while joinable ends the program, so the destructor and
  // both starters come through here.
  if (m_thread.joinable()) m_thread.join();
}

const std::optional<std::vector<uint8_t>>& TevFile::GetData() const {
  static const std::optional<std::vector<uint8_t>> kNone;
  // A running read may be writing m_data, so callers get a static empty value until the end flag
  // is seen.
  return IsEnd() ? m_data : kNone;
}

void TevFile::StartWrite(std::string path, std::vector<uint8_t> data) {
  JoinPrevious();
  m_path = std::move(path);
  m_data = std::move(data);
  // Cleared before the thread starts; afterwards it could overwrite a fast job's true, and IsEnd
  // would stay false.
  m_end.store(false, std::memory_order_relaxed);
  m_thread = std::thread([this] {
    // A failed write is not reported to the caller, but the player's data is at stake: log it.
    // Whatever happens, the job ends, so callers waiting for it go on.
    try {
      engine::Status status = state::WriteWholeFileAtomic(m_path, *m_data);
      if (!status) engine::log::error("save failed: ", status.error().message);
    } catch (const std::exception& e) {
      engine::log::error("save failed: ", m_path, ": ", e.what());
    }
    m_end.store(true, std::memory_order_release);
  });
}

void TevFile::StartRead(std::string path) {
  JoinPrevious();
  m_path = std::move(path);
  m_data.reset();
  m_end.store(false, std::memory_order_relaxed);
  m_thread = std::thread([this] {
    m_data = state::ReadWholeFile(m_path);  // never throws: any failure is none
    m_end.store(true, std::memory_order_release);
  });
}

void TevFile::SaveFileData(const std::string& fileName, std::vector<uint8_t> data) {
  StartWrite(inFolder(engine::platform::dataDir(), fileName), std::move(data));
}

void TevFile::SaveAssetsFileData(const std::string& fileName, std::vector<uint8_t> data) {
  StartWrite(inFolder(engine::platform::cacheDir(), fileName), std::move(data));
}

void TevFile::LoadFileData(const std::string& fileName) {
  StartRead(inFolder(engine::platform::dataDir(), fileName));
}

void TevFile::LoadAssetsFileData(const std::string& fileName) {
  StartRead(inFolder(engine::platform::cacheDir(), fileName));
}

void TevFile::LoadFileData(const std::string& path, const std::string& fileName) {
  StartRead(path + "/" + fileName);
}

void TevFile::LoadFullPathFileData(const std::string& fileName) {
  StartRead(fileName);
}
