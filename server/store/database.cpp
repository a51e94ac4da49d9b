/*
 * Converts SQL values to C++ types and picks the storage engine from the URL's prefix. The
 * conversions are lenient, so callers need not care which type an engine returned for a column.
 */
#include "server/store/database.h"

#include "server/store/postgres/pg_database.h"
#include "server/store/sqlite/sqlite_database.h"

namespace server {

// Text is parsed as decimal, so "42" gives 42 and text without a leading number gives 0. NULL and
// blobs also give 0; use isNull where that differs from a real zero. A column index out of range
// throws.
int64_t Row::integer(size_t i) const {
  const Value& v = values.at(i);
  if (auto* n = std::get_if<int64_t>(&v)) return *n;
  if (auto* t = std::get_if<std::string>(&v)) return std::strtoll(t->c_str(), nullptr, 10);
  return 0;
}

std::string Row::text(size_t i) const {
  const Value& v = values.at(i);
  if (auto* t = std::get_if<std::string>(&v)) return *t;
  if (auto* b = std::get_if<Blob>(&v)) return b->bytes;
  if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return {};
}

bool Row::isNull(size_t i) const { return std::holds_alternative<std::monostate>(values.at(i)); }

engine::Result<std::shared_ptr<Database>> openDatabase(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) {
    std::string path = url.substr(7);
    if (path.empty()) return engine::Error{"sqlite: URL without a file path"};
    return openSqlite(path);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    return openPostgres(url);
  }
  return engine::Error{"unknown database URL (expected sqlite:PATH or postgresql://...)"};
}

}  // namespace server
