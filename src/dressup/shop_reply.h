// The shop service's "GetData" reply as the shop scene takes it in: numbered maps under counts
// ("getCoinTitleNum" / "getCoinTitle" + n, ...). A missing count reads 0 and a negative one
// counts as 0; a missing map reads as zeros; goals of a title that is not listed are dropped;
// outfit ids outside the flag range are skipped. A pure function of the reply, so any reply,
// however malformed, gives a value.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/dressup/coin_campaign.h"

// This game's own campaign title and its goals.
inline constexpr int kThisGameTitle = 1;
inline constexpr int kFlagGoal = 1;  // the first ending
inline constexpr int kCardGoal = 2;  // the true ending

struct ShopData {
  std::optional<int> coin;  // absent when the reply states no integer balance
  std::vector<GetCoinTitle> titles;
  bool flagGoal = false;  // the server holds goal 1 of title 1 as reached
  bool cardGoal = false;  // and goal 2
  std::vector<int> owned;
  std::vector<int> favourites;
};

// `goalName` gives a goal's text from its "titleID" (the "ServerString" table).
ShopData ParseGetData(const nlohmann::json& data, const std::function<std::string(int titleId)>& goalName);
// The campaign goals a "Code" reply reports as reached by the code: (title id, goal kind).
std::vector<std::pair<int, int>> ParseCodeGoals(const nlohmann::json& data);
// The balance a reply states, when it states one as an integer.
std::optional<int> ReplyCoin(const nlohmann::json& data);
// Marks the goals of this game's title that this device has reached; true when any was new.
bool ReachLocalGoals(std::vector<GetCoinTitle>& titles);
// The first goal `kind` of the first title `id`, or none.
GetCoinKind* FindGoal(std::vector<GetCoinTitle>& titles, int id, int kind);
