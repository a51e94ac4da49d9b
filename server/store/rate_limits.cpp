#include "server/store/rate_limits.h"

#include <random>

namespace server {

DbResult<int64_t> countHit(Session& s, const std::string& bucket, int64_t windowSeconds,
                           int64_t now) {
  int64_t window = now - now % windowSeconds;
  DB_TRY(rows, s.query(
      "INSERT INTO rate_limits (bucket, window_start, hits) VALUES ($1, $2, 1) "
      "ON CONFLICT (bucket, window_start) DO UPDATE SET hits = rate_limits.hits + 1 "
      "RETURNING hits",
      {bucket, window}));
  // Now and then, sweep windows that are over; any process may do it.
  thread_local std::minstd_rand sweep{std::random_device{}()};
  if (sweep() % 256 == 0) {
    (void)s.query("DELETE FROM rate_limits WHERE window_start < $1", {window - windowSeconds});
  }
  return rows.empty() ? int64_t{1} : rows[0].integer(0);
}

}  // namespace server
