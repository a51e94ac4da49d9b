/*
 * Keeps the campaign's titles and goals and pays accounts for goals they reach. Reads come as a
 * statement plus a function that decodes its rows, so that callers can batch them; the decoders
 * depend on the column order of their statement. reachGoals is the one path that moves coins: it
 * locks the account, marks each goal and credits it through the ledger, all in one transaction.
 */
#include "server/store/campaign.h"

#include "server/core/clock.h"
#include "server/store/ledger.h"
#include "server/store/transaction.h"

namespace server {

Statement reachedQuery(int64_t account) {
  return {"SELECT title_id, kind FROM reached_goals WHERE account_id = $1 ORDER BY title_id, kind",
          {account}};
}

std::vector<GoalRef> reachedFrom(const Rows& rows) {
  std::vector<GoalRef> out;
  for (const Row& row : rows.rows) out.push_back({row.integer(0), row.integer(1)});
  return out;
}

Statement campaignQuery() {
  // The LEFT JOIN keeps titles without goals, whose goal columns come back NULL. Ordering by t.id
  // puts a title's rows next to each other, which campaignFrom relies on.
  return {"SELECT t.id, t.title, t.android, t.ios, g.kind, g.string_id, g.coin, g.name "
          "FROM titles t LEFT JOIN goals g ON g.title_id = t.id ORDER BY t.id, g.kind",
          {}};
}

// Splits the joined rows into two flat lists, tied together by the title id. A title with three
// goals arrives as three rows and yields one Title and three Goals. Both vectors are appended to,
// so pass them in empty.
void campaignFrom(const Rows& rows, std::vector<Title>& titles, std::vector<Goal>& goals) {
  for (const Row& row : rows.rows) {
    int64_t id = row.integer(0);
    // Comparing with the last title alone is enough to drop repeats because the rows are sorted by
    // title id.
    if (titles.empty() || titles.back().id != id) {
      titles.push_back({id, row.text(1), row.text(2), row.integer(3)});
    }
    // A NULL kind marks a title without goals.
    if (!row.isNull(4)) {
      goals.push_back({id, row.integer(4), row.integer(5), row.integer(6), row.text(7)});
    }
  }
}

DbResult<std::vector<GoalRef>> reachedGoals(Session& s, int64_t account) {
  Statement st = reachedQuery(account);
  return s.query(st.sql, st.params).map(reachedFrom);
}

DbResult<bool> upsertTitle(Session& s, const Title& t) {
  DB_CHECK(s.query(
      "INSERT INTO titles (id, title, android, ios) VALUES ($1, $2, $3, $4) ON CONFLICT (id) "
      "DO UPDATE SET title = excluded.title, android = excluded.android, ios = excluded.ios",
      {t.id, t.title, t.android, t.ios}));
  return true;
}

// Returns false when no title has this id: the picture is added to an existing row and never
// creates one, so upsertTitle has to come first.
DbResult<bool> setTitleBanner(Session& s, int64_t titleId, const std::string& bytes,
                              const std::string& type) {
  return s.query("UPDATE titles SET banner = $2, banner_type = $3 WHERE id = $1",
                 {titleId, Blob{bytes}, type})
      .map([](const Rows& r) { return r.affected == 1; });
}

DbResult<bool> upsertGoal(Session& s, const Goal& g) {
  DB_CHECK(s.query(
      "INSERT INTO goals (title_id, kind, string_id, coin, name) VALUES ($1, $2, $3, $4, $5) "
      "ON CONFLICT (title_id, kind) DO UPDATE SET string_id = excluded.string_id, "
      "coin = excluded.coin, name = excluded.name",
      {g.titleId, g.kind, g.stringId, g.coin, g.name}));
  return true;
}

DbResult<std::optional<Picture>> titleBanner(Session& s, int64_t titleId) {
  // A title without a picture is filtered out here, so it gives the same absent result as an
  // unknown title.
  DB_TRY(rows, s.query("SELECT banner, banner_type FROM titles WHERE id = $1 AND banner IS NOT NULL",
                       {titleId}));
  if (rows.empty()) return std::optional<Picture>{};
  return std::optional<Picture>{Picture{rows[0].text(0), rows[0].text(1)}};
}

DbResult<ReachResult> reachGoals(Session& s, int64_t account, const std::vector<GoalRef>& goals) {
  return transact<ReachResult>(s, [&](Session& tx) -> DbResult<ReachResult> {
    DB_TRY(coins, lockAccount(tx, account));
    // Returning an error rather than a result makes the transaction roll back.
    if (!coins) return DbError{"account vanished"};
    ReachResult out{*coins, 0};
    for (const GoalRef& g : goals) {
      DB_TRY(goal, tx.query("SELECT coin FROM goals WHERE title_id = $1 AND kind = $2",
                            {g.titleId, g.kind}));
      if (goal.empty()) continue;
      int64_t coin = goal[0].integer(0);
      // The insert itself is the test for a first reach: a conflict leaves affected at 0. This
      // also covers a goal listed twice in one call, whose second insert changes nothing.
      DB_TRY(mark, tx.query(
          "INSERT INTO reached_goals (account_id, title_id, kind, reached_at) VALUES ($1, $2, $3, $4) "
          "ON CONFLICT (account_id, title_id, kind) DO NOTHING",
          {account, g.titleId, g.kind, nowSeconds()}));
      // A goal worth 0 coins is still marked as reached, but gets no ledger row.
      if (mark.affected != 1 || coin == 0) continue;  // reached before
      // With a balance of 100, a new goal worth 30 and an old one worth 20, the call ends with
      // coins 130 and granted 30. If a credit fails, the marks made so far are undone with it, so
      // those goals can still be paid later.
      DB_TRY(after, credit(tx, account, coin, "goal",
                           "title:" + std::to_string(g.titleId) + ":" + std::to_string(g.kind)));
      out.coins = after;
      out.granted += coin;
    }
    return out;
  });
}

}  // namespace server
