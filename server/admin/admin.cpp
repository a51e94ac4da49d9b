/*
 * Runs one operator command against the database and turns the outcome into an exit status.
 * runAdmin finds the command in the table, checks the number of arguments, opens and migrates the
 * database, opens a session and calls the handler. Handlers index their arguments directly,
 * relying on the table's counts having been enforced by then. They return failures as a Status,
 * which runAdmin prints to standard error after the command's name, while reports go to standard
 * output as JSON.
 */
#include "server/admin/admin.h"

#include <cstdio>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>

#include "server/admin/seed.h"
#include "server/api/banner_service.h"
#include "server/api/fields.h"
#include "server/core/secrets.h"
#include "server/store/banners.h"
#include "server/store/campaign.h"
#include "server/store/codes.h"
#include "server/store/ledger.h"
#include "server/store/migrate.h"
#include "server/store/shop.h"
#include "server/store/transaction.h"
#include "src/net/protocol/protocol.h"

namespace server {
namespace {

using Args = std::vector<std::string>;

// One row of the command table. The argument counts leave out the command's own name, and a
// handler that reads an optional argument must check the size itself.
struct Command {
  const char* name;
  const char* usage;
  size_t minArgs, maxArgs;
  std::function<engine::Status(Session&, const Args&)> run;
};

// Both bounds are inclusive. Text that is no number and a number out of range give the same
// message, with `what` naming the argument as the usage line does.
engine::Result<int64_t> integer(const std::string& s, const char* what, int64_t min, int64_t max) {
  auto n = parseInteger(s);
  if (!n || *n < min || *n > max) {
    return engine::Error{std::string(what) + " must be a whole number from " + std::to_string(min) +
                         " to " + std::to_string(max) + ": " + s};
  }
  return *n;
}

// Drops the value and keeps success or the message, so that results of different types can be
// returned, or checked in one loop, as a Status.
template <class T>
engine::Status done(const DbResult<T>& r) {
  if (!r.ok()) return engine::Error{r.error().message};
  return engine::Status::success();
}

// Upper bound for ids and amounts. An int64_t holds more than nine million times this, which
// leaves ample room for adding such amounts.
constexpr int64_t kBig = 1'000'000'000'000;

engine::Status addOutfit(Session& s, const Args& a) {
  auto id = integer(a[0], "ID", 1, kBig);
  auto kind = integer(a[1], "KIND", 1, 5);
  auto no = integer(a[2], "NO", 1, 100000);
  auto coin = integer(a[3], "COIN", 0, kBig);
  // All four are parsed first and then checked in argument order, so the first bad one is
  // reported. No value may be read before this loop; the casts to int below rely on the ranges
  // above.
  for (auto* r : {&id, &kind, &no, &coin}) {
    if (!*r) return r->error();
  }
  return done(upsertOutfit(s, {*id, static_cast<int>(*kind), static_cast<int>(*no), *coin}));
}

engine::Status listOutfitsCmd(Session& s, const Args&) {
  auto outfits = listOutfits(s);
  if (auto st = done(outfits); !st) return st;
  nlohmann::json out = nlohmann::json::array();
  for (const Outfit& o : outfits.value()) {
    out.push_back({{"id", o.id}, {"kind", o.kind}, {"no", o.no}, {"coin", o.coin}});
  }
  std::cout << out.dump(2) << "\n";
  return engine::Status::success();
}

engine::Status removeOutfitCmd(Session& s, const Args& a) {
  auto id = integer(a[0], "ID", 1, kBig);
  if (!id) return id.error();
  return done(removeOutfit(s, *id));
}

engine::Status addCode(Session& s, const Args& a) {
  // The normalised form is what gets checked and stored, not the text as typed. Codes shaped like
  // a progress code are refused, which keeps the two kinds apart.
  auto code = normaliseCode(a[0]);
  if (!code || protocol::looksLikeProgressCode(*code)) {
    return engine::Error{"CODE must be 1 to 32 letters, digits or '-' and not a progress code"};
  }
  auto coins = integer(a[1], "COINS", 0, kBig);
  auto uses = integer(a[2], "USES", 0, kBig);
  if (!coins) return coins.error();
  if (!uses) return uses.error();
  return done(upsertCode(s, {*code, *coins, *uses}));
}

engine::Status addTitle(Session& s, const Args& a) {
  auto id = integer(a[0], "ID", 1, kBig);
  auto ios = integer(a[3], "IOS", 0, INT64_MAX / 10);
  if (!id) return id.error();
  if (!ios) return ios.error();
  auto r = upsertTitle(s, {*id, a[1], a[2], *ios});
  if (auto st = done(r); !st) return st;
  // The title is stored first, so its row exists when the banner is set by id. Without the fifth
  // argument no banner is written here.
  if (a.size() > 4) {
    auto bytes = readFile(a[4]);
    if (!bytes) return bytes.error();
    return done(setTitleBanner(s, *id, *bytes, pictureType(*bytes)));
  }
  return engine::Status::success();
}

engine::Status addGoal(Session& s, const Args& a) {
  auto title = integer(a[0], "TITLE", 1, kBig);
  auto kind = integer(a[1], "KIND", 0, 1000);
  auto stringId = integer(a[2], "STRING", 0, 999);
  auto coin = integer(a[3], "COIN", 0, kBig);
  for (auto* r : {&title, &kind, &stringId, &coin}) {
    if (!*r) return r->error();
  }
  // NAME is optional and is stored as an empty string when left out.
  return done(upsertGoal(s, {*title, *kind, *stringId, *coin, a.size() > 4 ? a[4] : ""}));
}

engine::Status addBanner(Session& s, const Args& a) {
  // Read before anything is written, so an unreadable picture leaves the banner as it was.
  auto bytes = readFile(a[4]);
  if (!bytes) return bytes.error();
  int64_t weight = 1;
  if (a.size() > 7) {
    auto w = integer(a[7], "WEIGHT", 0, 1000000);
    if (!w) return w.error();
    weight = *w;
  }
  // a[4] is absent from the banner's fields because it is the picture's path; its bytes go in the
  // second argument.
  return done(upsertBanner(s, {a[0], a[1], a[2], a[3], a[5], a[6], weight},
                           {*bytes, pictureType(*bytes)}));
}

engine::Status grantCoins(Session& s, const Args& a) {
  auto user = integer(a[0], "USERID", 1, kMaxUserId);
  // Negative amounts are allowed and take coins away.
  auto coins = integer(a[1], "COINS", -kBig, kBig);
  if (!user) return user.error();
  if (!coins) return coins.error();
  // The account is locked and credited in one transaction, so no other change to the balance comes
  // between the check and the credit.
  auto r = transact<int64_t>(s, [&](Session& tx) -> DbResult<int64_t> {
    DB_TRY(balance, lockAccount(tx, *user));
    // An unknown user comes back as an empty balance, not as a database error, so it needs its own
    // check.
    if (!balance) return DbError{"no such user"};
    return credit(tx, *user, *coins, "admin", "grant-coins");
  });
  if (auto st = done(r); !st) return st;
  std::cout << nlohmann::json{{"coin", r.value()}}.dump() << "\n";
  return engine::Status::success();
}

engine::Status userReport(Session& s, const Args& a) {
  auto user = integer(a[0], "USERID", 1, kMaxUserId);
  if (!user) return user.error();
  // The numbers passed to rows[0] below are positions in this column list; adding or reordering
  // columns means changing them too.
  auto account = s.query("SELECT coins, mail, created_at FROM accounts WHERE id = $1", {*user});
  if (auto st = done(account); !st) return st;
  const Rows& rows = account.value();
  if (rows.empty()) return engine::Error{"no such user"};
  auto owned = ownedOutfits(s, *user);
  auto favourites = favouriteOutfits(s, *user);
  auto reached = reachedGoals(s, *user);
  auto save = s.query("SELECT length(data), updated_at FROM saves WHERE account_id = $1", {*user});
  // The results must be checked before value() is read from them further down. The first failure
  // in this order is the one returned.
  for (auto st : {done(owned), done(favourites), done(reached), done(save)}) {
    if (!st) return st;
  }
  nlohmann::json goals = nlohmann::json::array();
  for (const GoalRef& g : reached.value()) {
    goals.push_back({{"id", g.titleId}, {"kind", g.kind}});
  }
  // An account without mail shows null, and one without a save shows 0 bytes.
  nlohmann::json out = {
      {"userId", *user},
      {"coins", rows[0].integer(0)},
      {"mail", rows[0].isNull(1) ? nlohmann::json(nullptr) : nlohmann::json(rows[0].text(1))},
      {"createdAt", rows[0].integer(2)},
      {"outfits", owned.value()},
      {"favourites", favourites.value()},
      {"goals", goals},
      {"saveBytes", save.value().empty() ? 0 : save.value()[0].integer(0)},
  };
  // By default dump throws on invalid UTF-8. The replace handler writes a substitute character, so
  // a badly encoded stored string cannot stop the report.
  std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return engine::Status::success();
}

// The table is built on the first call and lives until the program ends, so runAdmin may keep a
// pointer to a row. The "migrate" row does nothing itself because runAdmin migrates before it
// calls any handler. A new command needs only a row here to appear in the help.
const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"migrate", "migrate", 0, 0, [](Session&, const Args&) { return engine::Status::success(); }},
      {"seed", "seed FILE", 1, 1, [](Session& s, const Args& a) { return loadSeed(s, a[0]); }},
      {"add-outfit", "add-outfit ID KIND NO COIN   (KIND: 1 head, 2 neck, 3 tops, 4 bottoms, 5 hand)",
       4, 4, addOutfit},
      {"remove-outfit", "remove-outfit ID", 1, 1, removeOutfitCmd},
      {"outfits", "outfits   (the catalogue as JSON)", 0, 0, listOutfitsCmd},
      {"add-code", "add-code CODE COINS USES", 3, 3, addCode},
      {"add-title", "add-title ID TITLE ANDROID IOS [BANNER_PICTURE]", 4, 5, addTitle},
      {"add-goal", "add-goal TITLE KIND STRING_ID COIN [NAME]", 4, 5, addGoal},
      {"add-banner", "add-banner ID GAME LANG IMAGE PICTURE_FILE GOOGLE URL [WEIGHT]", 7, 8, addBanner},
      {"grant-coins", "grant-coins USERID COINS   (negative COINS take coins away)", 2, 2, grantCoins},
      {"user", "user USERID   (the account as JSON; never its password)", 1, 1, userReport},
  };
  return table;
}

}  // namespace

std::string adminHelp() {
  std::string out =
      "usage: wardrobe-server admin --db URL COMMAND [ARGS]\n"
      "The database is migrated to the newest schema first.\ncommands:\n";
  for (const Command& c : commands()) out += std::string("  ") + c.usage + "\n";
  return out;
}

// Returns 0 on success, 1 when the database or the command fails, and 2 for wrong usage. Usage is
// checked before the database is opened, so a mistyped command cannot start a migration.
int runAdmin(const Settings& settings, const Args& args) {
  if (args.empty() || args[0] == "--help") {
    std::cout << adminHelp();
    // Help that was asked for is a success; a call with no command prints the same text but counts
    // as wrong usage.
    return args.empty() ? 2 : 0;
  }
  const Command* cmd = nullptr;
  for (const Command& c : commands()) {
    if (args[0] == c.name) cmd = &c;
  }
  // The empty list has returned above, so begin() + 1 is valid here.
  Args rest(args.begin() + 1, args.end());
  if (!cmd) {
    std::cerr << "unknown admin command " << args[0] << "\n" << adminHelp();
    return 2;
  }
  if (rest.size() < cmd->minArgs || rest.size() > cmd->maxArgs) {
    std::cerr << "usage: wardrobe-server admin --db URL " << cmd->usage << "\n";
    return 2;
  }
  if (settings.db.empty()) {
    std::cerr << "admin needs --db URL\n";
    return 2;
  }
  auto db = openDatabase(settings.db);
  if (!db) {
    std::cerr << db.error().message << "\n";
    return 1;
  }
  // Must come before the handler, whose queries expect the newest schema.
  if (auto st = migrate(**db); !st) {
    std::cerr << st.error().message << "\n";
    return 1;
  }
  auto session = (*db)->open();
  if (!session) {
    std::cerr << "cannot open the database\n";
    return 1;
  }
  if (auto st = cmd->run(*session, rest); !st) {
    std::cerr << args[0] << ": " << st.error().message << "\n";
    return 1;
  }
  return 0;
}

}  // namespace server
