// Sessions shared by the worker threads. A session is a connection, not request state: a
// request borrows one for its duration and gives it back.
#pragma once

#include <condition_variable>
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

 private:
  void giveBack(std::unique_ptr<Session> s);

  std::shared_ptr<Database> db_;
  size_t max_;
  size_t open_ = 0;
  std::vector<std::unique_ptr<Session>> idle_;
  std::mutex mutex_;
  std::condition_variable freed_;
};

}  // namespace server
