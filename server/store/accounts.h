// Player accounts: creation with a random id and password, login handing out a one-time pass,
// the pass check every other call makes, and the mail address. Secrets are stored as digests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/database.h"

namespace server {

struct NewAccount {
  int64_t id = 0;
  std::string password;  // handed to the player once, never stored
};

DbResult<NewAccount> createAccount(Session& s);

// A fresh one-time pass valid for ttlSeconds, replacing the previous one; absent when the id
// or the password is refused.
DbResult<std::optional<std::string>> login(Session& s, int64_t id, const std::string& password,
                                           int64_t ttlSeconds);

// True when the pass is the account's current one and has not expired.
DbResult<bool> checkPass(Session& s, int64_t id, const std::string& pass);
// The same check split in two, so that a caller can send the read with others in one batch.
// The row also carries the balance, which passBalance() reads.
Statement passQuery(int64_t id);
bool passMatches(const Rows& rows, const std::string& pass);
int64_t passBalance(const Rows& rows);

DbResult<bool> setMail(Session& s, int64_t id, const std::string& mail);

}  // namespace server
