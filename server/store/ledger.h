// The coin book. A balance changes only through credit(), which writes the new balance and
// appends a ledger row with the change, the balance after it and the reason, in the caller's
// transaction. Ledger rows are never updated or deleted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/database.h"

namespace server {

// Adds delta (negative to spend) to the account; the caller holds the account's row lock.
// Returns the new balance. A change that would go below zero fails and changes nothing.
DbResult<int64_t> credit(Session& s, int64_t account, int64_t delta, const std::string& reason,
                         const std::string& ref);

// Locks the account's row for the rest of the transaction and returns its balance; an
// absent value when the account does not exist.
DbResult<std::optional<int64_t>> lockAccount(Session& s, int64_t account);

}  // namespace server
