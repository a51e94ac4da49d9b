#include "server/store/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <mutex>
#include <string>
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

// Writers of one process queue on this lock instead of in SQLite's busy handler, which sleeps
// in coarse steps and lets latecomers overtake; other processes still meet the file lock.
class SqliteSession final : public Session {
 public:
  SqliteSession(sqlite3* db, std::mutex* writer) : db_(db), writer_(writer) {}
  ~SqliteSession() override {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
  }

  DbResult<Rows> query(std::string_view sql, const std::vector<Value>& params) override {
    std::unique_lock<std::mutex> alone;
    if (!writeLock_.owns_lock() && isWrite(sql)) alone = std::unique_lock(*writer_);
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

  // A write transaction is synced to disk at its commit (synchronous=FULL). Single statements
  // outside one run at NORMAL, which in WAL mode keeps the file sound but may lose the last
  // commits in a power cut: that is kept for bookkeeping (one-time passes, rate counters),
  // while coins, purchases and saves always run in write transactions.
  DbResult<Rows> beginWrite() override {
    writeLock_ = std::unique_lock(*writer_);
    (void)script("PRAGMA synchronous=FULL");
    auto r = script("BEGIN IMMEDIATE");
    if (!r.ok()) endWrite();
    return r;
  }
  DbResult<Rows> commit() override {
    auto r = script("COMMIT");
    if (r.ok()) endWrite();
    return r;
  }
  void rollback() override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    endWrite();
  }
  const char* lockClause() const override { return ""; }
  bool healthy() const override { return true; }

 private:
  void endWrite() {
    if (!writeLock_.owns_lock()) return;
    (void)script("PRAGMA synchronous=NORMAL");
    writeLock_.unlock();
  }

  sqlite3* db_;
  std::mutex* writer_;
  std::unique_lock<std::mutex> writeLock_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}

  std::unique_ptr<Session> open() override {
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
    return std::make_unique<SqliteSession>(db, &writer_);
  }

  const char* dialect() const override { return "sqlite"; }

 private:
  std::string path_;
  std::mutex writer_;
};

}  // namespace

engine::Result<std::shared_ptr<Database>> openSqlite(const std::string& path) {
  auto db = std::make_shared<SqliteDatabase>(path);
  if (!db->open()) return engine::Error{"cannot open the SQLite database " + path};
  return std::shared_ptr<Database>(db);
}

}  // namespace server
