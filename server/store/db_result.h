// The result of a storage call: a value or the DbError that stopped it. Steps in a row read best
// with DB_TRY (bind the value or return the error); a single step that only reshapes its value
// with map.
#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace server {

// A statement failure; `retryable` marks a serialization failure, a deadlock or a busy
// database, after which the whole transaction may simply run again.
struct DbError {
  std::string message;
  bool retryable = false;
  bool uniqueViolation = false;
};

template <class T>
class [[nodiscard]] DbResult {
 public:
  DbResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  DbResult(DbError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  const DbError& error() const& { assert(!ok()); return std::get<1>(v_); }
  DbError&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

  // The value turned into another by `f`; an error passes through without calling it.
  template <class F>
  auto map(F&& f) && -> DbResult<std::invoke_result_t<F, T&&>> {
    if (!ok()) return std::move(*this).error();
    return std::forward<F>(f)(std::move(*this).value());
  }

 private:
  std::variant<T, DbError> v_;
};

}  // namespace server

// In a function returning some DbResult: runs `expr` and returns its error, or else binds its
// value to the new variable `name`.
#define DB_TRY(name, expr)                                        \
  auto name##_result_ = (expr);                                   \
  if (!name##_result_.ok()) return std::move(name##_result_).error(); \
  auto& name = name##_result_.value()

// As DB_TRY for a step whose value is not needed.
#define DB_CHECK(expr)                                            \
  do {                                                            \
    if (auto db_check_result_ = (expr); !db_check_result_.ok())   \
      return std::move(db_check_result_).error();                 \
  } while (false)
