// Runs a unit of work as one write transaction and runs it again after a serialization
// failure, a deadlock or a busy database. The work must be repeatable: everything it decides
// comes from what it reads inside the transaction.
#pragma once

#include <chrono>
#include <random>
#include <thread>

#include "server/store/database.h"

namespace server {

inline constexpr int kTransactionAttempts = 40;

template <class T, class Work>
DbResult<T> transact(Session& s, Work&& work) {
  thread_local std::minstd_rand jitter{std::random_device{}()};
  DbError last;
  // A failed step rolls the attempt back; true when another attempt may follow.
  auto retry = [&](const DbError& e) {
    last = e;
    s.rollback();
    return e.retryable;
  };
  for (int attempt = 0; attempt < kTransactionAttempts; ++attempt) {
    if (attempt > 0) {
      int cap = std::min(50, 1 << std::min(attempt, 6));
      std::this_thread::sleep_for(std::chrono::milliseconds(1 + jitter() % cap));
    }
    auto begun = s.beginWrite();
    if (!begun.ok()) {
      if (retry(begun.error())) continue;
      return last;
    }
    DbResult<T> out = work(s);
    if (!out.ok()) {
      if (retry(out.error())) continue;
      return last;
    }
    auto committed = s.commit();
    if (!committed.ok()) {
      if (retry(committed.error())) continue;
      return last;
    }
    return out;
  }
  last.message = "gave up after repeated conflicts: " + last.message;
  last.retryable = false;
  return last;
}

}  // namespace server
