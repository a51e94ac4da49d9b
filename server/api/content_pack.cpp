/*
 * Reads one group's folder into memory and builds a JSON manifest with each file's name, size and
 * SHA-256; lookups then use the loaded bytes, not the disk. An unreadable file or an oversized
 * total fails the whole load, while entries of an unfit kind or name are logged and skipped.
 */
#include "server/api/content_pack.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "server/core/secrets.h"
#include "src/net/protocol/protocol.h"

namespace server {

namespace fs = std::filesystem;

constexpr size_t kMaxPackBytes = size_t{512} << 20;

engine::Result<ContentPack> ContentPack::load(const std::string& dir, const std::string& group) {
  ContentPack pack;
  pack.group_ = group;
  fs::path folder = fs::path(dir) / group;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    return engine::Error{"content folder " + folder.string() + " does not exist"};
  }
  size_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    // is_regular_file follows links, so a link to a file needs the separate symlink test to be
    // skipped.
    if (!entry.is_regular_file() || entry.is_symlink() || !protocol::isSafePackName(name)) {
      engine::log::warn("content: skipping ", entry.path().string());
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open has failbit without eofbit, so it ends the load here.
    if (!in.good() && !in.eof()) return engine::Error{"cannot read " + entry.path().string()};
    total += bytes.size();
    if (total > kMaxPackBytes) return engine::Error{"content pack larger than 512 MiB"};
    pack.files_.emplace(name, std::move(bytes));
  }
  // When the folder cannot be opened the iterator starts at its end, the loop body never runs and
  // the error shows here.
  if (ec) return engine::Error{"cannot list " + folder.string() + ": " + ec.message()};
  nlohmann::json files = nlohmann::json::array();
  for (const auto& [name, bytes] : pack.files_) {
    files.push_back({{"name", name}, {"size", bytes.size()}, {"sha256", sha256Hex(bytes)}});
  }
  pack.manifest_ = nlohmann::json{{"group", group}, {"files", files}}.dump();
  engine::log::info("content: ", group, " has ", pack.files_.size(), " files, ", total, " bytes");
  return pack;
}

const std::string* ContentPack::file(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}

}  // namespace server
