#include "server/store/saves.h"

#include "server/core/clock.h"
#include "server/store/transaction.h"

namespace server {

DbResult<bool> putSave(Session& s, int64_t account, const std::string& blob) {
  // A write transaction, so that the save is on disk before the game is told it is stored.
  DB_CHECK(transact<Rows>(s, [&](Session& tx) {
    return tx.query(
        "INSERT INTO saves (account_id, data, updated_at) VALUES ($1, $2, $3) ON CONFLICT "
        "(account_id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at",
        {account, Blob{blob}, nowSeconds()});
  }));
  return true;
}

DbResult<std::optional<std::string>> getSave(Session& s, int64_t account) {
  DB_TRY(rows, s.query("SELECT data FROM saves WHERE account_id = $1", {account}));
  if (rows.empty()) return std::optional<std::string>{};
  return std::optional<std::string>{rows[0].text(0)};
}

}  // namespace server
