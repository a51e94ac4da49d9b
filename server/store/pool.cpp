/*
 * Lends out a bounded number of sessions. A slot in open_ is reserved under the lock before
 * connecting, so the cap holds during slow connects; a failed connect or an unhealthy return frees
 * the slot and wakes one waiter. Idle sessions are reused before a new one is opened.
 */
#include "server/store/pool.h"

#include <chrono>

namespace server {

// A limit of 0 becomes 1, since with 0 acquire would wait forever.
SessionPool::SessionPool(std::shared_ptr<Database> db, size_t maxSessions)
    : db_(std::move(db)), max_(maxSessions == 0 ? 1 : maxSessions) {}

SessionPool::Lease::~Lease() {
  if (s_) pool_->giveBack(std::move(s_));
}

SessionPool::Lease SessionPool::acquire() {
  {
    std::unique_lock lock(mutex_);
    auto available = [&] { return !idle_.empty() || open_ < max_; };
    if (!available()) {
      auto since = std::chrono::steady_clock::now();
      freed_.wait(lock, available);
      ++waits_;
      waitSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }
    if (!idle_.empty()) {
      auto s = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(s));
    }
    ++open_;
  }
  // Connect outside the lock: a slow connect must not hold up the sessions that are idle.
  auto s = db_->open();
  if (!s) {
    std::lock_guard lock(mutex_);
    --open_;
    freed_.notify_one();
  }
  return Lease(this, std::move(s));
}

SessionPool::Stats SessionPool::stats() {
  std::lock_guard lock(mutex_);
  return {max_, open_, open_ - idle_.size(), waits_, waitSeconds_};
}

void SessionPool::giveBack(std::unique_ptr<Session> s) {
  std::lock_guard lock(mutex_);
  if (s->healthy()) {
    idle_.push_back(std::move(s));
  } else {
    --open_;
  }
  freed_.notify_one();
}

}  // namespace server
