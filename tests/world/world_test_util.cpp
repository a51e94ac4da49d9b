/*
 * Locates the source tree and built tools, reads text and JSON, and runs commands for the world
 * tests. File and process failures come back as values instead of exceptions: an unreadable file
 * as empty text, bad JSON as a discarded value, a command that could not be started as status -1.
 * Callers check these before using the result.
 */
#include "tests/world/world_test_util.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "src/state/language_columns.h"

namespace worldtest {

namespace {
// A variable that is set but empty counts as unset.
std::filesystem::path FromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::filesystem::path(v) : std::filesystem::path(fallback);
}
}  // namespace

// Without the variable, the tree this file was compiled from (tests/world/ is two levels down).
std::filesystem::path SourceDir() {
  return FromEnv("WARDROBE_SOURCE_DIR",
                 std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().c_str());
}
// The fallback is relative to the working directory.
std::filesystem::path BinDir() { return FromEnv("WARDROBE_BIN_DIR", "build/bin"); }

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

nlohmann::json ReadJson(const std::filesystem::path& path) {
  // The arguments mean no callback, no exceptions and comments skipped.
  return nlohmann::json::parse(ReadText(path), nullptr, false, true);
}

std::vector<std::string> IncompleteLanguages(const nlohmann::json& table) {
  std::vector<std::string> out;
  if (!table.is_array() || table.size() < 2 || !table[0].is_array()) return {"not a table with rows"};
  const nlohmann::json& header = table[0];
  for (const LanguageColumn& lang : kLanguageColumns) {
    // Column 0 holds the ids, so 0 can stand for a language without a column; every row then
    // counts as missing.
    size_t col = 0;
    for (size_t c = 1; c < header.size(); ++c)
      if (header[c] == lang.column) col = c;
    size_t missing = 0;
    std::string first;
    for (size_t r = 1; r < table.size(); ++r) {
      const nlohmann::json& row = table[r];
      const bool has = col > 0 && col < row.size() && row[col].is_string() && !row[col].get<std::string>().empty();
      if (has) continue;
      if (missing++ == 0) first = row.empty() ? "?" : row[0].dump();
    }
    if (missing > 0) {
      out.push_back(std::string(lang.code) + ": " + std::to_string(missing) + " of " +
                    std::to_string(table.size() - 1) + " texts missing, first " + first);
    }
  }
  return out;
}

ScratchDir::ScratchDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("wardrobe-world-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

RunResult Run(const std::string& command) {
  RunResult r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  // The pipe is read to its end first, so the command cannot block on a full pipe while pclose
  // waits for it.
  int status = pclose(pipe);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

}  // namespace worldtest
