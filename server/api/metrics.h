// What an operator reads at /metrics, in the Prometheus text format: requests and their
// latency by endpoint and result, the database pool's use and waits, rate-limit refusals,
// and the coins granted and spent. Counted per process, from its start; thread-safe.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "server/store/pool.h"

namespace server {

class Metrics {
 public:
  // `endpoint` comes from a fixed set of names (never a raw path), so the series stay few.
  void request(std::string_view endpoint, int status, int errorNo, double seconds);
  void refused(std::string_view limit);
  void coinsGranted(std::string_view reason, int64_t coins);
  void coinsSpent(int64_t coins);

  std::string render(const SessionPool::Stats& pool) const;

  static constexpr double kBuckets[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                        0.25,  0.5,    1,     2.5,  5,     10};

 private:
  struct Latency {
    uint64_t buckets[std::size(kBuckets) + 1] = {};  // per upper bound, the last one +Inf
    uint64_t count = 0;
    double sum = 0;
  };
  using RequestKey = std::tuple<std::string, int, int>;  // endpoint, status, error number

  mutable std::mutex mutex_;
  std::map<RequestKey, Latency> requests_;
  std::map<std::string, uint64_t> refusals_;
  std::map<std::string, uint64_t> granted_;
  uint64_t spent_ = 0;
};

}  // namespace server
