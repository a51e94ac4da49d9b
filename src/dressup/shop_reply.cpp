/*
 * Turns the server's JSON replies into plain values and campaign goals for the scene. Lists arrive
 * flat, as a count under one key and entries under a numbered key, and ForEach walks them for the
 * parsers. ParseGetData builds titles first, hangs goals on them and then marks the cleared ones,
 * so its passes depend on that order. ReachLocalGoals works on the finished titles and adds what
 * this game's own flags prove. Game state is read here but not changed.
 */
#include "src/dressup/shop_reply.h"

#include <algorithm>

#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"

namespace {

// A negative count is treated as an empty list.
int64_t Count(const nlohmann::json& data, const std::string& key) {
  return std::max<int64_t>(0, TevMain::GetJsonDataNum(&data, key));
}

// The number is appended without padding, so "kigae" and 2 give "kigae2".
const nlohmann::json* Entry(const nlohmann::json& data, const std::string& key, int64_t n) {
  return TevMain::GetJsonData(&data, key + std::to_string(n));
}

int Num(const nlohmann::json* map, std::string_view key) {
  return static_cast<int>(TevMain::GetJsonDataNum(map, key));
}

// Entry n of a numbered list, for n below its count. A reply holds at most as many entries as
// it has keys, so the walk ends there however large the count (a count of 10^18 would
// otherwise hold the frame for good).
template <class F>
void ForEach(const nlohmann::json& data, const std::string& count, const std::string& key, F f) {
  int64_t total = Count(data, count);
  int64_t present = data.is_object() ? static_cast<int64_t>(data.size()) : 0;
  // The callback also runs for numbers that have no entry, so it must cope with a null pointer, as
  // the one in Ids does.
  for (int64_t n = 0; n < total && n <= present; ++n) f(Entry(data, key, n));
}

// The outfit ids of a numbered list; entries that are missing or outside the flag range are
// skipped.
std::vector<int> Ids(const nlohmann::json& data, const std::string& count, const std::string& key) {
  std::vector<int> ids;
  ForEach(data, count, key, [&](const nlohmann::json* entry) {
    if (!entry || !entry->is_number_integer()) return;
    int64_t id = entry->get<int64_t>();
    // The range is checked on the 64-bit value before narrowing; a huge id could otherwise wrap to
    // a valid one.
    if (id >= 0 && id < GLOBAL_DATA_CONST::KIGAE_FLAG_MAX) ids.push_back(static_cast<int>(id));
  });
  return ids;
}

// The pointer refers into the vector, so it must not be kept once titles are added or the list is
// replaced.
GetCoinTitle* FindTitle(std::vector<GetCoinTitle>& titles, int id) {
  for (GetCoinTitle& t : titles)
    if (t.id == id) return &t;
  return nullptr;
}

bool LocalGoalHolds(int kind) {
  switch (kind) {
    case 0:
    case 3:  // the answer unlock, always available
    case 4:  // memo saving, always available
      return true;
    case kFlagGoal: return GlobalData::IsFlag(FLAG_ID_CLEAR);
    case kCardGoal: return GlobalData::IsFlag(FLAG_ID_SCRIPT_SP_003);
    // A goal kind this code does not know never counts as reached, so it is not reported.
    default: return false;
  }
}

}  // namespace

// An empty result means no usable balance was sent, which callers must keep apart from a real
// balance of 0.
std::optional<int> ReplyCoin(const nlohmann::json& data) {
  const nlohmann::json* value = TevMain::GetJsonData(&data, "coin");
  if (!value || !value->is_number_integer()) return std::nullopt;
  return static_cast<int>(value->get<int64_t>());
}

GetCoinKind* FindGoal(std::vector<GetCoinTitle>& titles, int id, int kind) {
  GetCoinTitle* title = FindTitle(titles, id);
  if (!title) return nullptr;
  for (GetCoinKind& goal : title->kind)
    if (goal.kind == kind) return &goal;
  return nullptr;
}

ShopData ParseGetData(const nlohmann::json& data, const std::function<std::string(int)>& goalName) {
  ShopData out;
  out.coin = ReplyCoin(data);
  ForEach(data, "getCoinTitleNum", "getCoinTitle", [&](const nlohmann::json* map) {
    GetCoinTitle title;
    title.id = Num(map, "id");
    title.title = TevMain::GetJsonDataText(map, "title").value_or("");
    title.Android = TevMain::GetJsonDataText(map, "Android").value_or("");
    title.iOS = TevMain::GetJsonDataNum(map, "iOS");
    out.titles.push_back(std::move(title));
  });
  ForEach(data, "getCoinKindNum", "getCoinKind", [&](const nlohmann::json* map) {
    // No title is added after the first pass, so this pointer stays valid while the goal is
    // appended. A goal whose title id is not listed is dropped.
    GetCoinTitle* title = FindTitle(out.titles, Num(map, "id"));
    if (!title) return;
    GetCoinKind goal;
    goal.kind = Num(map, "kind");
    goal.title = goalName ? goalName(Num(map, "titleID")) : "";
    goal.coin = Num(map, "coin");
    title->kind.push_back(std::move(goal));
  });
  ForEach(data, "getCoinNum", "getCoin", [&](const nlohmann::json* map) {
    int id = Num(map, "id"), kind = Num(map, "kind");
    GetCoinKind* goal = FindGoal(out.titles, id, kind);
    if (!goal) return;
    // A cleared entry counts only if its goal was listed above. flagGoal and cardGoal are set
    // solely from these server entries, before ReachLocalGoals adds local ones.
    goal->clear = true;
    if (id == kThisGameTitle && kind == kFlagGoal) out.flagGoal = true;
    if (id == kThisGameTitle && kind == kCardGoal) out.cardGoal = true;
  });
  out.owned = Ids(data, "KigaeNum", "kigae");
  out.favourites = Ids(data, "OkiniiriNum", "Okiniiri");
  return out;
}

// Returns (title id, goal kind) pairs as sent, without checking that such goals exist; the caller
// looks them up.
std::vector<std::pair<int, int>> ParseCodeGoals(const nlohmann::json& data) {
  std::vector<std::pair<int, int>> goals;
  ForEach(data, "codeNum", "code", [&](const nlohmann::json* map) { goals.emplace_back(Num(map, "id"), Num(map, "kind")); });
  return goals;
}

bool ReachLocalGoals(std::vector<GetCoinTitle>& titles) {
  GetCoinTitle* own = FindTitle(titles, kThisGameTitle);
  if (!own) return false;
  bool reached = false;
  for (GetCoinKind& goal : own->kind) {
    // Only goals that change from open to cleared count. With kind 0 cleared and kind 3 open, kind
    // 3 is marked and the result is true; a second call on the same list returns false, so nothing
    // is reported twice.
    if (goal.clear || !LocalGoalHolds(goal.kind)) continue;
    goal.clear = true;
    reached = true;
  }
  return reached;
}
