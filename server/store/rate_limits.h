// Request counters in fixed time windows, kept in the database so that every server process
// counts against the same limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/database.h"

namespace server {

// Counts one hit for the bucket in the window that holds `now` and returns the hits so far in
// that window, this one included.
DbResult<int64_t> countHit(Session& s, const std::string& bucket, int64_t windowSeconds,
                           int64_t now);

struct BucketState {
  int64_t hits = 0;
  int64_t lastAt = 0;  // Unix seconds of the last hit; 0 when none
};
// The buckets' counts in the window that holds `now`, in the order asked, without a hit.
DbResult<std::vector<BucketState>> readBuckets(Session& s, const std::vector<std::string>& buckets,
                                               int64_t windowSeconds, int64_t now);

}  // namespace server
