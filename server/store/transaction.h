// Runs a unit of work as one write transaction and runs it again after a serialization
// failure, a deadlock or a busy database. The work must be repeatable: everything it decides
// comes from what it reads inside the transaction.
#pragma once

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "server/store/database.h"

namespace server {

inline constexpr int kTransactionAttempts = 40;

template <class T, class Work>
DbResult<T> transact(Session& s, Work&& work) {
  thread_local std::minstd_rand jitter{std::random_device{}()};
  DbError last;
  for (int attempt = 0; attempt < kTransactionAttempts; ++attempt) {
    if (attempt > 0) {
      int cap = std::min(50, 1 << std::min(attempt, 6));
      std::this_thread::sleep_for(std::chrono::milliseconds(1 + jitter() % cap));
    }
    std::optional<DbResult<T>> out;
    auto done = s.runWrite([&](Session& tx) -> DbResult<bool> {
      out.emplace(work(tx));
      if (!out->ok()) return out->error();
      return true;
    });
    if (done.ok()) return std::move(*out);
    last = std::move(done).error();
    if (!last.retryable) return last;
  }
  last.message = "gave up after repeated conflicts: " + last.message;
  last.retryable = false;
  return last;
}

}  // namespace server
