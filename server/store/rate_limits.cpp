/*
 * Counts hits per bucket and time window with a single upsert, so parallel callers cannot lose an
 * increment between a read and a write. Reading uses the same window arithmetic, which is what
 * makes it find the rows that counting wrote.
 */
#include "server/store/rate_limits.h"

#include <random>

namespace server {

DbResult<int64_t> countHit(Session& s, const std::string& bucket, int64_t windowSeconds,
                           int64_t now) {
  // Rounds down to the window's start: with 60-second windows, 1000037 % 60 is 17, so the window
  // is 1000020. windowSeconds must not be 0.
  int64_t window = now - now % windowSeconds;
  DB_TRY(rows, s.query(
      "INSERT INTO rate_limits (bucket, window_start, hits, last_at) VALUES ($1, $2, 1, $3) "
      "ON CONFLICT (bucket, window_start) DO UPDATE SET hits = rate_limits.hits + 1, "
      "last_at = $3 RETURNING hits",
      {bucket, window, now}));
  // Now and then, sweep windows that are over; any process may do it.
  thread_local std::minstd_rand sweep{std::random_device{}()};
  if (sweep() % 256 == 0) {
    (void)s.query("DELETE FROM rate_limits WHERE window_start < $1", {window - windowSeconds});
  }
  return rows.empty() ? int64_t{1} : rows[0].integer(0);
}

DbResult<std::vector<BucketState>> readBuckets(Session& s, const std::vector<std::string>& buckets,
                                               int64_t windowSeconds, int64_t now) {
  int64_t window = now - now % windowSeconds;
  std::vector<Statement> reads;
  for (const std::string& b : buckets) {
    reads.push_back({"SELECT hits, last_at FROM rate_limits WHERE bucket = $1 AND window_start = $2",
                     {b, window}});
  }
  std::vector<BucketState> out;
  for (auto& r : s.batch(reads)) {
    DB_TRY(rows, std::move(r));
    // No row means no hit in this window, so both fields stay 0.
    out.push_back(rows.empty() ? BucketState{} : BucketState{rows[0].integer(0), rows[0].integer(1)});
  }
  return out;
}

}  // namespace server
