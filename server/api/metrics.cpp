/*
 * Keeps counters in memory under one mutex and prints them as Prometheus text. Each recording call
 * takes the lock, finds its series and adds to it. render holds the same lock for its whole run,
 * so a scrape sees no half-made update. The pool's figures are passed in by the caller and not
 * kept here.
 */
#include "server/api/metrics.h"

#include <sstream>

namespace server {
namespace {

void family(std::ostringstream& out, const char* name, const char* type, const char* help) {
  out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}

}  // namespace

void Metrics::request(std::string_view endpoint, int status, int errorNo, double seconds) {
  std::lock_guard lock(mutex_);
  // The first request with a given key creates its entry with all counts at zero, so a series
  // appears only once it has occurred.
  Latency& l = requests_[{std::string(endpoint), status, errorNo}];
  // Finds the first bound that is not below the time: 0.003 s and exactly 0.005 s both land in
  // slot 2 (0.005), while 12 s passes all 13 bounds and lands in the extra last slot.
  size_t i = 0;
  while (i < std::size(kBuckets) && seconds > kBuckets[i]) ++i;
  ++l.buckets[i];
  ++l.count;
  l.sum += seconds;
}

void Metrics::refused(std::string_view limit) {
  std::lock_guard lock(mutex_);
  ++refusals_[std::string(limit)];
}

void Metrics::coinsGranted(std::string_view reason, int64_t coins) {
  std::lock_guard lock(mutex_);
  // The amount must not be negative, as the cast would turn it into a huge count.
  granted_[std::string(reason)] += static_cast<uint64_t>(coins);
}

void Metrics::coinsSpent(int64_t coins) {
  std::lock_guard lock(mutex_);
  spent_ += static_cast<uint64_t>(coins);
}

std::string Metrics::render(const SessionPool::Stats& pool) const {
  std::lock_guard lock(mutex_);
  std::ostringstream out;
  family(out, "wardrobe_http_request_duration_seconds", "histogram",
         "Requests answered and the time from their first byte to their reply, by endpoint, "
         "HTTP status and the shop's error number (0: none).");
  for (const auto& [key, l] : requests_) {
    const auto& [endpoint, status, errorNo] = key;
    std::string labels = "endpoint=\"" + endpoint + "\",status=\"" + std::to_string(status) +
                         "\",error_no=\"" + std::to_string(errorNo) + "\"";
    // The slots are stored separately, but the format wants running totals: slots 2, 0, 1 are
    // printed as 2, 2, 3. The +Inf line therefore equals the count.
    uint64_t below = 0;
    for (size_t i = 0; i <= std::size(kBuckets); ++i) {
      below += l.buckets[i];
      out << "wardrobe_http_request_duration_seconds_bucket{" << labels << ",le=\"";
      if (i < std::size(kBuckets)) {
        out << kBuckets[i];
      } else {
        out << "+Inf";
      }
      out << "\"} " << below << '\n';
    }
    out << "wardrobe_http_request_duration_seconds_sum{" << labels << "} " << l.sum << '\n'
        << "wardrobe_http_request_duration_seconds_count{" << labels << "} " << l.count << '\n';
  }
  family(out, "wardrobe_db_sessions", "gauge", "Database sessions: the most allowed, open, lent to a request.");
  out << "wardrobe_db_sessions{state=\"max\"} " << pool.max << "\nwardrobe_db_sessions{state=\"open\"} "
      << pool.open << "\nwardrobe_db_sessions{state=\"in_use\"} " << pool.inUse << '\n';
  family(out, "wardrobe_db_session_waits_total", "counter", "Requests that waited for a free database session.");
  out << "wardrobe_db_session_waits_total " << pool.waits << '\n';
  family(out, "wardrobe_db_session_wait_seconds_total", "counter", "Time requests spent waiting for a database session.");
  out << "wardrobe_db_session_wait_seconds_total " << pool.waitSeconds << '\n';
  family(out, "wardrobe_rate_limit_refusals_total", "counter", "Calls refused by a rate limit, by limit.");
  // Before the first refusal the family has its HELP and TYPE lines but no sample.
  for (const auto& [limit, n] : refusals_) out << "wardrobe_rate_limit_refusals_total{limit=\"" << limit << "\"} " << n << '\n';
  family(out, "wardrobe_coins_granted_total", "counter", "Coins credited to players by coin codes and reached goals.");
  for (const auto& [reason, n] : granted_) out << "wardrobe_coins_granted_total{reason=\"" << reason << "\"} " << n << '\n';
  family(out, "wardrobe_coins_spent_total", "counter", "Coins players spent on outfits.");
  out << "wardrobe_coins_spent_total " << spent_ << '\n';
  return out.str();
}

}  // namespace server
