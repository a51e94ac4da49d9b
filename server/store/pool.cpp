#include "server/store/pool.h"

namespace server {

SessionPool::SessionPool(std::shared_ptr<Database> db, size_t maxSessions)
    : db_(std::move(db)), max_(maxSessions == 0 ? 1 : maxSessions) {}

SessionPool::Lease::~Lease() {
  if (s_) pool_->giveBack(std::move(s_));
}

SessionPool::Lease SessionPool::acquire() {
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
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
