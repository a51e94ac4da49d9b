// The coin campaign: titles (the maker's games), their goals with the coins each gives, and
// the goals an account has reached. Each goal's coins are granted once per account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/database.h"

namespace server {

struct Title {
  int64_t id = 0;
  std::string title;
  std::string android;  // package id or full address of the game's market page
  int64_t ios = 0;
};

struct Goal {
  int64_t titleId = 0;
  int64_t kind = 0;
  int64_t stringId = 0;  // the game shows the text "ST_SERVER" + three digits of this
  int64_t coin = 0;
  std::string name;      // for operators only
};

struct GoalRef {
  int64_t titleId = 0;
  int64_t kind = 0;
};

DbResult<std::vector<GoalRef>> reachedGoals(Session& s, int64_t account);

// Reads as statements and readers of their rows, for running them in one batch: the reached
// goals of an account, and the titles with their goals (titles joined with goals).
Statement reachedQuery(int64_t account);
std::vector<GoalRef> reachedFrom(const Rows& rows);
Statement campaignQuery();
void campaignFrom(const Rows& rows, std::vector<Title>& titles, std::vector<Goal>& goals);

DbResult<bool> upsertTitle(Session& s, const Title& t);
DbResult<bool> setTitleBanner(Session& s, int64_t titleId, const std::string& bytes,
                              const std::string& type);
DbResult<bool> upsertGoal(Session& s, const Goal& g);

struct Picture {
  std::string bytes;
  std::string type;
};
DbResult<std::optional<Picture>> titleBanner(Session& s, int64_t titleId);

struct ReachResult {
  int64_t coins = 0;    // balance afterwards
  int64_t granted = 0;  // coins granted by this call
};

// Marks the goals reached (those the campaign knows; others are ignored) and credits the coins
// of each one reached for the first time, in one transaction.
DbResult<ReachResult> reachGoals(Session& s, int64_t account, const std::vector<GoalRef>& goals);

}  // namespace server
