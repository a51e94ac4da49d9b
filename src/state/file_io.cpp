#include "src/state/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"

namespace state {
namespace fs = std::filesystem;

namespace {

std::string errnoText(const char* what, const fs::path& path) {
  return engine::log::concat(what, " ", path.string(), ": ", std::strerror(errno));
}

// Closes a descriptor on every path out of a function.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

bool writeAll(int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A name no other job in this or another process is using: two jobs on the same file may run
// at once, and each must rename its own complete file.
fs::path tempPathFor(const fs::path& path) {
  static std::atomic<uint64_t> counter{0};
  std::string name = path.filename().string() + kTempSuffix + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1));
  return path.parent_path() / name;
}

// Removes the temporary files of `path` that a process which no longer runs left behind (it was
// killed mid-save). Files of this process, or of a process still alive, may be a write in
// progress and stay.
void sweepStaleTemps(const fs::path& path) {
  const std::string prefix = path.filename().string() + kTempSuffix;
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    pid_t pid = 0;
    size_t i = 0;
    for (; i < rest.size() && i < 9 && rest[i] >= '0' && rest[i] <= '9'; ++i)
      pid = pid * 10 + (rest[i] - '0');
    if (i == 0 || i == rest.size() || rest[i] != '-' || pid == self) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlink((folder / std::string(name)).c_str());
  }
  ::closedir(dir);
}

std::optional<std::vector<uint8_t>> readWholeFile(const fs::path& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; the flag has no
  // effect on the regular file read below.
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(st.st_size) > kMaxWholeFileBytes) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& path) {
  // A file too large for memory is a file that cannot be read, not the end of the program.
  try {
    return readWholeFile(path);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

engine::Status WriteWholeFileAtomic(const fs::path& path, std::span<const uint8_t> data) {
  fs::path temp = tempPathFor(path);
  Fd file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  if (file.fd < 0) return engine::Error{errnoText("cannot create", temp)};
  bool written = writeAll(file.fd, data) && ::fsync(file.fd) == 0;
  std::string failure = written ? std::string() : errnoText("cannot write", temp);
  if (::close(file.release()) != 0 && written) {
    written = false;
    failure = errnoText("cannot close", temp);
  }
  if (!written) {
    ::unlink(temp.c_str());
    return engine::Error{failure};
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string message = errnoText("cannot replace", path);
    ::unlink(temp.c_str());
    return engine::Error{message};
  }
  // The new content is in place; flushing the folder makes the rename itself durable.
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0 || ::fsync(dir.fd) != 0)
    return engine::Error{errnoText("cannot flush folder", folder)};
  sweepStaleTemps(path);
  return {};
}

}  // namespace state
