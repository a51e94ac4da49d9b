// The one storage interface of the server. Everything the server remembers lives behind it, so
// that any number of server processes can share one database. Two implementations: SQLite
// (store/sqlite/, one file in WAL mode) and PostgreSQL (store/postgres/, libpq).
//
// Statements are written once in the SQL both engines accept: parameters as $1, $2, ...,
// INSERT ... ON CONFLICT, RETURNING; no triggers, no LISTEN/NOTIFY, no sequences.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/result.h"
#include "server/store/db_result.h"

namespace server {

struct Blob {
  std::string bytes;
};

// One SQL value: NULL, a 64-bit integer, a text or a blob.
using Value = std::variant<std::monostate, int64_t, std::string, Blob>;

struct Row {
  std::vector<Value> values;
  int64_t integer(size_t i) const;
  std::string text(size_t i) const;  // also the bytes of a blob
  bool isNull(size_t i) const;
};

struct Rows {
  std::vector<Row> rows;
  int64_t affected = 0;  // rows changed by INSERT/UPDATE/DELETE
  bool empty() const { return rows.empty(); }
  const Row& operator[](size_t i) const { return rows[i]; }
  size_t size() const { return rows.size(); }
};

struct Statement {
  std::string_view sql;
  std::vector<Value> params;
};

class Session;
// The work of one write transaction: its statements on the session it is given.
using WriteUnit = std::function<DbResult<bool>(Session&)>;

// One session with the database. Not thread-safe: a session serves one request at a time.
class Session {
 public:
  virtual ~Session() = default;
  virtual DbResult<Rows> query(std::string_view sql, const std::vector<Value>& params) = 0;
  // Several independent reads at once: PostgreSQL sends them in one round trip (pipeline);
  // elsewhere they simply run one after the other.
  virtual std::vector<DbResult<Rows>> batch(const std::vector<Statement>& statements) {
    std::vector<DbResult<Rows>> out;
    for (const Statement& st : statements) out.push_back(query(st.sql, st.params));
    return out;
  }
  // Runs a script of several statements without parameters (migrations).
  virtual DbResult<Rows> script(std::string_view sql) = 0;
  // Runs `unit` as a write transaction, serializable against every other one touching the
  // same rows, and returns once it is committed (durably) or rolled back with the unit's or
  // the commit's error. The unit may run on another session than this one (SQLite's one
  // writer), so it uses only the session it is handed.
  virtual DbResult<bool> runWrite(const WriteUnit& unit) = 0;
  // Appended to a SELECT that reads a row about to be changed, so that it is locked until the
  // end of the transaction ("" where the engine locks the whole database for a writer).
  virtual const char* lockClause() const = 0;
  // False once the connection is lost; the pool then drops the session.
  virtual bool healthy() const = 0;
};

// The engine behind a URL, handing out sessions. Thread-safe.
class Database {
 public:
  virtual ~Database() = default;
  virtual std::unique_ptr<Session> open() = 0;
  virtual const char* dialect() const = 0;  // "sqlite" or "postgres"
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://...").
engine::Result<std::shared_ptr<Database>> openDatabase(const std::string& url);

}  // namespace server
