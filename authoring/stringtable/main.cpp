// wardrobe-stringtable: merges the per-language string sources of one table into the table
// shape the game reads: a JSON array of rows of strings, row 0 the header ["id", "JA", "AF",
// ..., "AR"] with one column per game language (Dutch is "NL " with its blank), then one row
// per string id.
//
//   wardrobe-stringtable --out TABLE.json SOURCE...
//
// A source is TABLE.LANG.json: a JSON object from string id to text (comments allowed), LANG
// being the authors' code of a game language ("ja", "en", "nl", "zh-hant", "id"). Every source
// given becomes its column. The English source is required. A cell a language lacks stays empty
// (one warning per language names how many): the shipped table never passes English off as
// another language, and the completeness test fails on it. Ids keep the order of the English
// source, followed by ids that only other languages have.
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/file.h"
#include "src/state/language_columns.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr size_t kLanguages = kLanguageColumns.size();
constexpr int kEn = kLanguageEn;

int fail(const std::string& why) {
  std::fprintf(stderr, "wardrobe-stringtable: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  std::vector<fs::path> sources;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else sources.push_back(a);
  }
  if (out.empty() || sources.empty()) return fail("usage: wardrobe-stringtable --out TABLE.json SOURCE...");

  std::array<std::map<std::string, std::string>, kLanguages> cells;
  std::array<std::vector<std::string>, kLanguages> order;
  std::array<bool, kLanguages> have{};
  std::string table;
  for (const auto& src : sources) {
    // TABLE.LANG.json
    std::string stem = src.stem().string();
    size_t dot = stem.rfind('.');
    if (dot == std::string::npos || src.extension() != ".json") {
      return fail(src.string() + ": a source is named TABLE.LANG.json");
    }
    std::string name = stem.substr(0, dot), code = stem.substr(dot + 1);
    if (!table.empty() && name != table) return fail(src.string() + ": another table than " + table);
    table = name;
    int col = LanguageOfCode(code);
    if (col < 0) return fail(src.string() + ": unknown language \"" + code + "\"");
    if (have[col]) return fail(src.string() + ": a second source for " + code);
    have[col] = true;
    std::ifstream in(src);
    if (!in) return fail("cannot read " + src.string());
    std::ostringstream text;
    text << in.rdbuf();
    json doc;
    try {
      doc = json::parse(text.str(), nullptr, true, true);
    } catch (const json::parse_error& e) {
      return fail(src.string() + ": " + e.what());
    }
    if (!doc.is_object()) return fail(src.string() + ": not a JSON object of id -> text");
    for (auto& [id, value] : doc.items()) {
      if (!value.is_string()) return fail(src.string() + ": the text of " + id + " is not a string");
      if (id.empty()) return fail(src.string() + ": an empty id");
      if (!cells[col].emplace(id, value.get<std::string>()).second) {
        return fail(src.string() + ": " + id + " twice");
      }
      order[col].push_back(id);
    }
  }
  if (!have[kEn]) return fail("table " + table + " has no English source (" + table + ".en.json)");

  std::vector<std::string> ids;
  std::map<std::string, bool> seen;
  auto addIds = [&](int col) {
    for (const auto& id : order[col])
      if (seen.emplace(id, true).second) ids.push_back(id);
  };
  addIds(kEn);
  for (int c = 0; c < int(kLanguages); ++c) addIds(c);

  json rows = json::array();
  json header = json::array({"id"});
  for (const auto& l : kLanguageColumns) header.push_back(std::string(l.column));
  rows.push_back(header);
  std::array<int, kLanguages> missing{};
  for (const auto& id : ids) {
    json row = json::array({id});
    for (size_t c = 0; c < kLanguages; ++c) {
      auto it = cells[c].find(id);
      if (it == cells[c].end() || it->second.empty()) ++missing[c];
      row.push_back(it == cells[c].end() ? std::string() : it->second);
    }
    rows.push_back(std::move(row));
  }
  for (size_t c = 0; c < kLanguages; ++c) {
    if (missing[c] == 0) continue;
    std::fprintf(stderr, "wardrobe-stringtable: warning: %s: %d of %zu texts missing in \"%s\"%s\n",
                 table.c_str(), missing[c], ids.size(), std::string(kLanguageColumns[c].code).c_str(),
                 have[c] ? "" : " (no source)");
  }

  // One row per line: readable in a diff, still the plain table shape.
  std::string text = "[\n";
  for (size_t i = 0; i < rows.size(); ++i) text += rows[i].dump() + (i + 1 < rows.size() ? ",\n" : "\n");
  text += "]\n";
  if (engine::Status s = engine::replaceFile(out, text); !s) return fail(s.error().message);
  return 0;
}
