#include "server/store/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

namespace server {
namespace {

DbError sqliteError(sqlite3* db, int rc) {
  DbError e;
  e.message = std::string("sqlite: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  int primary = rc & 0xff;
  e.retryable = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
  e.uniqueViolation = rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY;
  return e;
}

bool isWrite(std::string_view sql) {
  for (std::string_view verb : {"INSERT", "UPDATE", "DELETE"}) {
    if (sql.substr(0, verb.size()) == verb) return true;
  }
  return false;
}

class Writer;

// A connection of the file. Its reads run on it; its writes go to the process's one writer
// (below), unless it is that writer's own connection.
class SqliteSession final : public Session {
 public:
  SqliteSession(sqlite3* db, Writer* writer) : db_(db), writer_(writer) {}
  ~SqliteSession() override {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
  }

  DbResult<Rows> query(std::string_view sql, const std::vector<Value>& params) override;
  DbResult<Rows> run(std::string_view sql, const std::vector<Value>& params) {
    sqlite3_stmt* st = nullptr;
    std::string key(sql);
    if (auto it = statements_.find(key); it != statements_.end()) {
      st = it->second;
    } else {
      int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &st, nullptr);
      if (rc != SQLITE_OK) return sqliteError(db_, rc);
      statements_.emplace(std::move(key), st);
    }
    int rc;
    struct Reset {
      sqlite3_stmt* st;
      ~Reset() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
      }
    } reset{st};
    // Parameters are named $1, $2, ... so that one statement text serves both engines.
    for (size_t i = 0; i < params.size(); ++i) {
      std::string name = "$" + std::to_string(i + 1);
      int index = sqlite3_bind_parameter_index(st, name.c_str());
      if (index == 0) continue;
      const Value& v = params[i];
      if (auto* n = std::get_if<int64_t>(&v)) {
        rc = sqlite3_bind_int64(st, index, *n);
      } else if (auto* t = std::get_if<std::string>(&v)) {
        rc = sqlite3_bind_text(st, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
      } else if (auto* b = std::get_if<Blob>(&v)) {
        rc = sqlite3_bind_blob(st, index, b->bytes.data(), static_cast<int>(b->bytes.size()),
                               SQLITE_TRANSIENT);
      } else {
        rc = sqlite3_bind_null(st, index);
      }
      if (rc != SQLITE_OK) return sqliteError(db_, rc);
    }
    Rows out;
    int columns = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      Row row;
      row.values.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: row.values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st, c))); break;
          case SQLITE_NULL: row.values.emplace_back(std::monostate{}); break;
          case SQLITE_BLOB: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
            row.values.emplace_back(Blob{std::string(p ? p : "", sqlite3_column_bytes(st, c))});
            break;
          }
          default: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            row.values.emplace_back(std::string(p ? p : "", sqlite3_column_bytes(st, c)));
          }
        }
      }
      out.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return sqliteError(db_, sqlite3_extended_errcode(db_));
    out.affected = sqlite3_changes64(db_);
    return out;
  }

  DbResult<Rows> script(std::string_view sql) override {
    std::string text(sql);
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
      DbError e = sqliteError(db_, rc);
      if (msg) {
        e.message = std::string("sqlite: ") + msg;
        sqlite3_free(msg);
      }
      return e;
    }
    return Rows{};
  }

  DbResult<bool> runWrite(const WriteUnit& unit) override;
  const char* lockClause() const override { return ""; }
  bool healthy() const override { return true; }
  bool inTransaction() const { return !sqlite3_get_autocommit(db_); }

 private:
  sqlite3* db_;
  Writer* writer_;  // null on the writer's own connection
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// The one writer of the file in this process: a thread with a connection of its own that takes
// the queued write units in batches, each unit in a savepoint of one transaction, and commits
// the batch with one sync (synchronous=FULL) before any of its callers is answered. So writers
// queue in order instead of retrying against each other, and a busy moment costs one disk
// sync per batch rather than per purchase. Other processes still meet the file lock, which
// SQLite's busy handler waits for.
class Writer {
 public:
  explicit Writer(std::unique_ptr<SqliteSession> session)
      : session_(std::move(session)), thread_([this] { loop(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_one();
    thread_.join();
  }

  DbResult<bool> run(const WriteUnit& unit) {
    Job job{&unit, std::nullopt};
    std::unique_lock lock(mutex_);
    queue_.push_back(&job);
    work_.notify_one();
    done_.wait(lock, [&] { return job.result.has_value(); });
    return std::move(*job.result);
  }

 private:
  struct Job {
    const WriteUnit* unit;
    std::optional<DbResult<bool>> result;
  };
  static constexpr size_t kMaxBatch = 256;

  void loop() {
    while (true) {
      std::vector<Job*> batch;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        while (!queue_.empty() && batch.size() < kMaxBatch) {
          batch.push_back(queue_.front());
          queue_.pop_front();
        }
      }
      std::vector<DbResult<bool>> results = runBatch(batch);
      {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < batch.size(); ++i) batch[i]->result.emplace(std::move(results[i]));
      }
      done_.notify_all();
    }
  }

  std::vector<DbResult<bool>> runBatch(const std::vector<Job*>& batch) {
    SqliteSession& s = *session_;
    auto all = [&](const DbError& e) { return std::vector<DbResult<bool>>(batch.size(), DbResult<bool>(e)); };
    if (auto begun = s.script("BEGIN IMMEDIATE"); !begun.ok()) return all(begun.error());
    std::vector<DbResult<bool>> out;
    for (Job* job : batch) {
      (void)s.script("SAVEPOINT unit");
      DbResult<bool> r = (*job->unit)(s);
      if (!r.ok()) (void)s.script("ROLLBACK TO unit");
      if (!s.inTransaction()) {
        // SQLite ended the whole transaction on an error (a full disk, an I/O error): the
        // units before this one are gone too, and each may simply run again.
        DbError lost = r.ok() ? DbError{"sqlite: the transaction was rolled back"} : r.error();
        lost.retryable = true;
        return all(lost);
      }
      (void)s.script("RELEASE unit");
      out.push_back(std::move(r));
    }
    if (auto committed = s.script("COMMIT"); !committed.ok()) {
      if (s.inTransaction()) (void)s.script("ROLLBACK");
      return all(committed.error());
    }
    return out;
  }

  std::unique_ptr<SqliteSession> session_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

DbResult<Rows> SqliteSession::query(std::string_view sql, const std::vector<Value>& params) {
  if (!writer_ || !isWrite(sql)) return run(sql, params);
  // A lone write (a one-time pass, a rate counter) is a unit of its own.
  std::optional<DbResult<Rows>> out;
  auto done = writer_->run([&](Session& w) -> DbResult<bool> {
    out.emplace(static_cast<SqliteSession&>(w).run(sql, params));
    if (!out->ok()) return out->error();
    return true;
  });
  if (!done.ok()) return std::move(done).error();
  return std::move(*out);
}

DbResult<bool> SqliteSession::runWrite(const WriteUnit& unit) {
  if (writer_) return writer_->run(unit);
  return unit(*this);  // the writer's own connection is already inside its batch
}

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}

  std::unique_ptr<Session> open() override {
    std::call_once(writerMade_, [&] {
      if (sqlite3* own = connect()) {
        auto session = std::make_unique<SqliteSession>(own, nullptr);
        (void)session->script("PRAGMA synchronous=FULL");
        writer_ = std::make_unique<Writer>(std::move(session));
      }
    });
    if (!writer_) return nullptr;
    sqlite3* db = connect();
    if (!db) return nullptr;
    return std::make_unique<SqliteSession>(db, writer_.get());
  }

  const char* dialect() const override { return "sqlite"; }

 private:
  sqlite3* connect() {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path_.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    // WAL lets readers run beside the one writer.
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db);
      return nullptr;
    }
    return db;
  }

  std::string path_;
  std::once_flag writerMade_;
  std::unique_ptr<Writer> writer_;
};

}  // namespace

engine::Result<std::shared_ptr<Database>> openSqlite(const std::string& path) {
  auto db = std::make_shared<SqliteDatabase>(path);
  if (!db->open()) return engine::Error{"cannot open the SQLite database " + path};
  return std::shared_ptr<Database>(db);
}

}  // namespace server
