/*
 * Swaps in new file contents by writing every byte to a sibling temporary file, closing it, and
 * only then renaming it over the target. The text overload passes its bytes to the binary one. The
 * name check is separate and looks only at the characters, not at the disk.
 */
#include "engine/core/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace engine {

Status replaceFile(const std::filesystem::path& path, std::span<const uint8_t> data) {
  std::filesystem::path temp = path;
  temp += ".part";
  std::FILE* f = std::fopen(temp.string().c_str(), "wb");
  if (!f) return Error{path.string() + ": cannot create: " + std::strerror(errno)};
  bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  int savedErrno = errno;
  // Closing flushes buffered bytes, so a full disk may show up only here. fclose() stands left of
  // && so that it runs even after a short write.
  written = (std::fclose(f) == 0) && written;
  if (!written) {
    std::remove(temp.string().c_str());
    return Error{path.string() + ": cannot write: " + std::strerror(savedErrno)};
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Error{path.string() + ": cannot replace the file: " + ec.message()};
  }
  return {};
}

Status replaceFile(const std::filesystem::path& path, std::string_view text) {
  return replaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool isSafeFileName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace engine
