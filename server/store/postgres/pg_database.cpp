/*
 * Runs the store's statements over libpq. A query is prepared once per session under a generated
 * name, Params lays its values out in libpq's arrays, and take turns the result into Rows and
 * frees it. A batch sends its prepared statements through one pipeline and reads the results back
 * in the same order. Write units run between BEGIN and COMMIT on the session's own connection and
 * are rolled back when a step fails. Opening the database makes one trial connection, so an
 * unreachable server is reported there.
 */
#include "server/store/postgres/pg_database.h"

#include <libpq-fe.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace server {
namespace {

// Type ids of the columns the schema uses, for reading binary results.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23;

// Builds a signed integer from n bytes, highest first. Values shorter than 8 bytes are
// sign-extended by hand: FF FE gives 0xFFFE, its top bit is set, the bits above the lowest 16 are
// filled with ones and the result is -2. At 8 bytes nothing is left to fill, and a shift by 64
// would be undefined.
int64_t bigEndian(const char* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  if (n < 8 && n > 0 && (static_cast<unsigned char>(p[0]) & 0x80)) v |= ~uint64_t{0} << (8 * n);
  return static_cast<int64_t>(v);
}

// With a null res the message comes from the connection, and without an SQLSTATE both flags keep
// their defaults. Nothing is freed here: the caller clears res afterwards.
DbError pgError(PGconn* conn, PGresult* res) {
  DbError e;
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  const char* msg = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
  e.message = std::string("postgres: ") + (msg && *msg ? msg : PQerrorMessage(conn));
  while (!e.message.empty() && e.message.back() == '\n') e.message.pop_back();
  if (state) {
    // 40001 serialization failure, 40P01 deadlock: the transaction may run again.
    e.retryable = std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0;
    e.uniqueViolation = std::strcmp(state, "23505") == 0;
  }
  return e;
}

class PgSession final : public Session {
 public:
  explicit PgSession(PGconn* conn) : conn_(conn) {}
  ~PgSession() override { PQfinish(conn_); }

  DbResult<Rows> query(std::string_view sql, const std::vector<Value>& params) override {
    DB_TRY(name, prepare(sql, params.size()));
    Params p(params);
    PGresult* res = PQexecPrepared(conn_, name.c_str(), p.count(),
                                   p.values.data(), p.lengths.data(), p.formats.data(), 1);
    return take(res);
  }

  std::vector<DbResult<Rows>> batch(const std::vector<Statement>& statements) override {
    std::vector<DbResult<Rows>> out;
    std::vector<std::string> names;
    for (const Statement& st : statements) {
      // Preparing comes before pipeline mode, because PQprepare is synchronous and libpq refuses
      // it there. If one text fails to prepare, none of the statements is sent and every slot gets
      // that error.
      auto name = prepare(st.sql, st.params.size());
      if (!name.ok()) {
        out.assign(statements.size(), name.error());
        return out;
      }
      names.push_back(std::move(name).value());
    }
    if (PQenterPipelineMode(conn_) != 1) return Session::batch(statements);
    bool sent = true;
    for (size_t i = 0; i < statements.size() && sent; ++i) {
      Params p(statements[i].params);
      sent = PQsendQueryPrepared(conn_, names[i].c_str(), p.count(), p.values.data(),
                                 p.lengths.data(), p.formats.data(), 1) == 1;
    }
    // One sync ends the whole batch: after a failing statement the server skips the rest up to
    // this point, so the later slots hold errors too.
    sent = sent && PQpipelineSync(conn_) == 1;
    if (!sent) {
      DbError e = pgError(conn_, nullptr);
      out.assign(statements.size(), e);
      drainPipeline();
      return out;
    }
    // Each statement yields its result and then a null; the sync marker comes last.
    for (size_t i = 0; i < statements.size(); ++i) {
      PGresult* res = PQgetResult(conn_);
      out.push_back(res ? take(res) : DbResult<Rows>(pgError(conn_, nullptr)));
      while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
    }
    drainPipeline();
    return out;
  }

  DbResult<Rows> script(std::string_view sql) override {
    std::string text(sql);
    return take(PQexec(conn_, text.c_str()));
  }

  // Read committed, with every money-moving transaction locking the rows it changes
  // (SELECT ... FOR UPDATE) in one fixed order: the account first, then a code. Serialization
  // failures and deadlocks, which stricter engines may still raise, are retried.
  DbResult<bool> runWrite(const WriteUnit& unit) override {
    auto begun = script("BEGIN ISOLATION LEVEL READ COMMITTED");
    if (!begun.ok()) {
      rollback();
      return std::move(begun).error();
    }
    if (auto done = unit(*this); !done.ok()) {
      rollback();
      return done;
    }
    if (auto committed = script("COMMIT"); !committed.ok()) {
      rollback();
      return std::move(committed).error();
    }
    return true;
  }
  const char* lockClause() const override { return " FOR UPDATE"; }
  bool healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

 private:
  // The session may be lent out again, so no transaction should stay open on it. With none open,
  // ROLLBACK is skipped, as the server would only answer with a warning.
  void rollback() {
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
  }

  // Parameters in libpq's arrays: integers and texts as text, blobs as binary.
  struct Params {
    // The pointers in values lead into texts and into the caller's params, so both must live until
    // the libpq call returns. Formats start at 0, which means text; libpq then ignores the length
    // and reads up to the terminating zero. A null pointer stands for SQL NULL.
    explicit Params(const std::vector<Value>& params)
        : texts(params.size()), values(params.size()), lengths(params.size()),
          formats(params.size()) {
      for (size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        if (auto* n = std::get_if<int64_t>(&v)) {
          texts[i] = std::to_string(*n);
          values[i] = texts[i].c_str();
        } else if (auto* t = std::get_if<std::string>(&v)) {
          values[i] = t->c_str();
        } else if (auto* b = std::get_if<Blob>(&v)) {
          values[i] = b->bytes.data();
          lengths[i] = static_cast<int>(b->bytes.size());
          formats[i] = 1;
        } else {
          values[i] = nullptr;
        }
      }
    }
    int count() const { return static_cast<int>(values.size()); }
    std::vector<std::string> texts;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
  };

  // The name of the session's prepared statement for this text, preparing it the first time.
  DbResult<std::string> prepare(std::string_view sql, size_t paramCount) {
    std::string key(sql);
    auto it = prepared_.find(key);
    if (it != prepared_.end()) return it->second;
    // Entries are not removed and only a successful prepare adds one, so the map's size gives an
    // unused name: s0, then s1. A failed text leaves the map as it was.
    std::string name = "s" + std::to_string(prepared_.size());
    PGresult* res = PQprepare(conn_, name.c_str(), key.c_str(), static_cast<int>(paramCount), nullptr);
    if (PQresultStatus(res) != PGRES_COMMAND_OK) {
      DbError e = pgError(conn_, res);
      PQclear(res);
      return e;
    }
    PQclear(res);
    prepared_.emplace(std::move(key), name);
    return name;
  }

  void drainPipeline() {
    while (PGresult* res = PQgetResult(conn_)) {
      bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
      PQclear(res);
      if (sync) break;
    }
    PQexitPipelineMode(conn_);
  }

  // Owns res and clears it on both paths. A null res is fine: PQresultStatus reports it as a fatal
  // error, and pgError falls back to the connection's message.
  DbResult<Rows> take(PGresult* res) {
    ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      DbError e = pgError(conn_, res);
      PQclear(res);
      return e;
    }
    Rows out;
    const char* affected = PQcmdTuples(res);
    // Commands without a row count, such as BEGIN, yield an empty string, which becomes 0.
    out.affected = affected && *affected ? std::strtoll(affected, nullptr, 10) : 0;
    int n = PQntuples(res), columns = PQnfields(res);
    // Prepared statements ask for binary results, but PQexec in script returns text, where the
    // digits of 42 must not be read as big-endian bytes.
    bool binary = columns > 0 && PQfformat(res, 0) == 1;
    out.rows.resize(n);
    for (int r = 0; r < n; ++r) {
      auto& row = out.rows[r].values;
      row.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(res, r, c)) {
          row.emplace_back(std::monostate{});
          continue;
        }
        const char* p = PQgetvalue(res, r, c);
        int len = PQgetlength(res, r, c);
        Oid type = PQftype(res, c);
        if (binary && (type == kInt8 || type == kInt4 || type == kInt2 || type == kBool)) {
          row.emplace_back(bigEndian(p, len));
        } else if (type == kBytea) {
          row.emplace_back(Blob{std::string(p, len)});
        } else {
          row.emplace_back(std::string(p, len));
        }
      }
    }
    PQclear(res);
    return out;
  }

  PGconn* conn_;
  std::unordered_map<std::string, std::string> prepared_;
};

class PgDatabase final : public Database {
 public:
  explicit PgDatabase(std::string url) : url_(std::move(url)) {}

  std::unique_ptr<Session> open() override {
    PGconn* conn = PQconnectdb(url_.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
      // The message belongs to conn, so it is copied before PQfinish, which libpq requires even
      // after a failed connect.
      lastError_ = PQerrorMessage(conn);
      PQfinish(conn);
      return nullptr;
    }
    PQclear(PQexec(conn, "SET client_min_messages = warning"));
    return std::make_unique<PgSession>(conn);
  }

  const char* dialect() const override { return "postgres"; }
  std::string lastError_;

 private:
  std::string url_;
};

}  // namespace

engine::Result<std::shared_ptr<Database>> openPostgres(const std::string& url) {
  auto db = std::make_shared<PgDatabase>(url);
  if (!db->open()) {
    std::string why = db->lastError_;
    while (!why.empty() && why.back() == '\n') why.pop_back();
    return engine::Error{"cannot connect to PostgreSQL: " + why};
  }
  return std::shared_ptr<Database>(db);
}

}  // namespace server
