// wardrobe-advdump: prints a binary story script as the game's loader reads it - one kept
// record per line as JSON, in list order, with the load actions where they happen - or, with
// --conditions, a condition table's groups. Exits 1 when the file is damaged.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "src/script/adv_loader.h"

namespace {

using json = nlohmann::ordered_json;

// A record with its fields by their schema names; a line's choices under the name of its
// choice count ("q", null when it has none), a function's arguments as an array.
json recordJson(const ADV_DATA_CLASS& r, size_t index) {
  json j = {{"index", index}, {"class", r.className()}, {"kind", static_cast<int32_t>(r.kind)}};
  for (const auto& [name, value] : r.fields()) j[name] = value;
  if (auto* t = dynamic_cast<const TevScriptText*>(&r)) {
    json choices = nullptr;
    if (t->q) {
      choices = json::array();
      for (const auto& q : *t->q) choices.push_back({{kAdvChoiceFields[0], q.text}, {kAdvChoiceFields[1], q.jump}});
    }
    for (const AdvField& f : AdvSchemaOf(r.kind)->fields())
      if (f.word == AdvWord::kChoiceCount) j[f.name] = choices;
  }
  if (auto* f = dynamic_cast<const TevScriptFunction*>(&r)) j[kAdvArgumentsName] = f->argArray;
  return j;
}

void print(const json& j) { std::printf("%s\n", j.dump(-1, ' ', false, json::error_handler_t::replace).c_str()); }

}  // namespace

int main(int argc, char** argv) {
  bool conditions = argc == 3 && std::string(argv[1]) == "--conditions";
  if (argc != 2 && !conditions) {
    std::fprintf(stderr, "usage: wardrobe-advdump FILE\n       wardrobe-advdump --conditions FILE\n");
    return 2;
  }
  const char* file = argv[argc - 1];
  std::error_code ec;
  std::ifstream in(file, std::ios::binary);
  if (!in || std::filesystem::is_directory(file, ec)) {  // a folder opens, then throws on reading
    std::fprintf(stderr, "%s: cannot open the file\n", file);
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::string problem;
  if (conditions) {
    AdvConditionTable table = ReadAdvConditions(bytes);
    for (size_t g = 0; g < table.groups.size(); ++g) {
      json conds = json::array();
      for (const auto& c : table.groups[g].conditions) conds.push_back({{"f", c.f}, {"c", c.c}, {"n", c.n}});
      print({{"group", g}, {"conditions", conds}, {"result", table.groups[g].result}});
    }
    problem = table.problem;
  } else {
    // Load actions are printed where they happen, between the records parsed so far; the
    // registries behave as a fresh script's: a background is registered once, a character
    // already registered moves to the end of the character list.
    AdvParseResult result;
    std::vector<int32_t> bgs, charas;
    std::vector<std::pair<size_t, json>> loads;  // (records parsed before it, line)
    AdvLoadActions actions;
    actions.loadBg = [&](int32_t id) {
      bool fresh = std::find(bgs.begin(), bgs.end(), id) == bgs.end();
      if (fresh) bgs.push_back(id);
      loads.push_back({result.records.size(),
                       {{"action", "loadBg"}, {"id", id}, {"key", "bg" + std::to_string(id)}, {"registered", fresh}}});
    };
    actions.loadChara = [&](int32_t id) {
      auto it = std::find(charas.begin(), charas.end(), id);
      bool fresh = it == charas.end();
      if (!fresh) charas.erase(it);
      charas.push_back(id);
      loads.push_back({result.records.size(),
                       {{"action", "loadChara"}, {"id", id}, {"key", "chara" + std::to_string(id)}, {"registered", fresh}}});
    };
    ParseAdvScript(bytes, actions, result);
    size_t next = 0;
    for (size_t r = 0; r <= result.records.size(); ++r) {
      while (next < loads.size() && loads[next].first == r) print(loads[next++].second);
      if (r < result.records.size()) print(recordJson(*result.records[r], r));
    }
    problem = result.problem;
  }
  if (!problem.empty()) {
    print({{"problem", problem}});
    std::fprintf(stderr, "%s: damaged: %s\n", file, problem.c_str());
    return 1;
  }
  return 0;
}
