// The story-script compiler: a readable source (content/scripts/README.md describes it) into
// script data (little-endian 32-bit records), its text table (JSON rows, one column per
// language), and condition tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/result.h"

namespace advc {

struct Compiled {
  std::vector<uint8_t> script;  // the script data
  nlohmann::json textTable;     // [["id", "JA", "EN"], ["ST_NAME0001", ...], ...]
};

// A scene function whose first argument must lie in [min, max] wherever a script calls it (the
// game scene's room change takes a room number).
struct ArgRange {
  int function = 0;
  int min = 0;
  int max = 0;
};

// Compiles a script source. Every error names the file and line; any error means no output.
engine::Result<Compiled> compileScript(const std::string& source, const std::string& fileName,
                                       const std::vector<ArgRange>& ranges = {});
// Compiles a condition source into a condition table.
engine::Result<std::vector<uint8_t>> compileConditions(const std::string& source, const std::string& fileName);

// The text table column of a source language code ("ja" -> "JA", "nl" -> "NL ", "zh-hant" ->
// "ZH1"); empty for a code the game does not know.
std::string languageColumn(const std::string& code);

// The statements of the source language, one form a line with the record it writes.
std::string statementHelp();

}  // namespace advc
