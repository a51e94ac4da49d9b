// Shared helpers of the world tests: paths of the source tree and the built tools, whole-file
// reads, a scratch folder, and running a tool to collect its output.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace worldtest {

std::filesystem::path SourceDir();
std::filesystem::path BinDir();
std::string ReadText(const std::filesystem::path& path);
nlohmann::json ReadJson(const std::filesystem::path& path);  // comments allowed

// A string table as the game reads it (row 0 the header of language columns, then one row per
// id): one line per game language that lacks its column or any text, naming how many texts and
// the first id; empty when all 42 languages are complete.
std::vector<std::string> IncompleteLanguages(const nlohmann::json& table);

// A fresh empty folder for one test, removed when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string output;
};
// Runs `command` through the shell; the caller builds it from known paths only.
RunResult Run(const std::string& command);

}  // namespace worldtest
