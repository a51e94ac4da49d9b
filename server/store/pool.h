// Sessions shared by the worker threads. A session is a connection, not request state: a
// request borrows one for its duration and gives it back.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "server/store/database.h"

namespace server {

class SessionPool {
 public:
  SessionPool(std::shared_ptr<Database> db, size_t maxSessions);

  class Lease {
   public:
    Lease(SessionPool* pool, std::unique_ptr<Session> s) : pool_(pool), s_(std::move(s)) {}
    Lease(Lease&&) = default;
    ~Lease();
    Session* operator->() { return s_.get(); }
    Session& operator*() { return *s_; }
    explicit operator bool() const { return s_ != nullptr; }

   private:
    SessionPool* pool_;
    std::unique_ptr<Session> s_;
  };

  // Blocks while every session is lent out; an empty lease when the database cannot be reached.
  Lease acquire();
  Database& database() { return *db_; }

  struct Stats {
    size_t max = 0, open = 0, inUse = 0;
    uint64_t waits = 0;       // acquisitions that found every session lent out
    double waitSeconds = 0;   // time they spent waiting
  };
  Stats stats();

 private:
  void giveBack(std::unique_ptr<Session> s);

  std::shared_ptr<Database> db_;
  size_t max_;
  size_t open_ = 0;
  uint64_t waits_ = 0;
  double waitSeconds_ = 0;
  std::vector<std::unique_ptr<Session>> idle_;
  std::mutex mutex_;
  std::condition_variable freed_;
};

}  // namespace server
