// Reading story-script files: the script data (records and load actions), the text table's
// name and line lists, and the condition table.
//
// Script data comes from the game's own compiler, but a damaged or truncated asset must never
// crash the game or read outside the file: a record cut off by the end of the file, or one with
// a negative count, ends the parse there; the records before it are kept and `problem` says
// what was wrong and where, for the caller to log. Record lengths and layouts come from the
// schema (src/script/adv_schema.h); nothing here needs the engine, so the tools link it too.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "src/script/adv_data.h"

// The load actions met while parsing, called in file order.
struct AdvLoadActions {
  std::function<void(int32_t id)> loadBg;     // ADV_DATA_KIND_LOAD_BG: background id
  std::function<void(int32_t id)> loadChara;  // ADV_DATA_KIND_LOAD_CHARA: character id
};

struct AdvParseResult {
  AdvRecordList records;
  std::string problem;  // empty when the whole file was read
};

// Parses script data (little-endian 32-bit words; a trailing remainder under 4 bytes ignored).
// The y of character and character-move records is stored negated.
AdvParseResult ParseAdvScript(std::span<const uint8_t> data, const AdvLoadActions& actions = {});
// The same into `out`, which the actions may look at while the parse runs (records so far).
void ParseAdvScript(std::span<const uint8_t> data, const AdvLoadActions& actions, AdvParseResult& out);

// Splits a text table's rows into the speaker-name list ("ST_NAME" ids) and the line list
// ("ST_TEXT" ids), in table order, numbered by the id's last four digits. Other ids are
// skipped, as are role ids that do not end in four digits.
void BuildAdvStringLists(const std::vector<std::string>& ids, const std::vector<std::string>& texts,
                         std::vector<StringIdData>& names, std::vector<StringIdData>& lines);
// The first entry with that id; "" when none.
const std::string& FindAdvString(const std::vector<StringIdData>& list, int32_t id);

struct AdvConditionGroup {
  std::vector<ConditonFuncData> conditions;
  int32_t result = 0;
};

struct AdvConditionTable {
  std::vector<AdvConditionGroup> groups;
  std::string problem;  // empty when the whole file was read
};

AdvConditionTable ReadAdvConditions(std::span<const uint8_t> data);
// The result word of the first group whose conditions all pass (a group without conditions
// passes at once), or -1. A group stops at its first failing condition.
int32_t CheckAdvConditions(const AdvConditionTable& table, const std::function<int32_t(const ConditonFuncData&)>& test);
int32_t CheckAdvConditions(std::span<const uint8_t> data, const std::function<int32_t(const ConditonFuncData&)>& test);
