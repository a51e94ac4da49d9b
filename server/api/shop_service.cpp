/*
 * Answers one shop call. handleShopCall looks the endpoint up in a table, checks the fields common
 * to all calls, borrows a database session, applies the rate limit and the pass check, and then
 * runs the row's handler. Handlers get a Call that ties together the request, the reply, the
 * session and the account. They return nothing and leave their outcome in the reply, where an
 * empty JSON object without an error number means success.
 */
#include "server/api/shop_service.h"

#include <array>

#include "engine/core/log.h"
#include "server/api/fields.h"
#include "server/api/login_guard.h"
#include "src/net/protocol/protocol.h"
#include "server/core/clock.h"
#include "server/store/accounts.h"
#include "server/store/campaign.h"
#include "server/store/codes.h"
#include "server/store/rate_limits.h"
#include "server/store/saves.h"
#include "server/store/shop.h"

namespace server {
namespace {

namespace endpoint = protocol::endpoint;
namespace field = protocol::field;

// Title 1 is this game; its goals 1 and 2 are the first and the true ending.
constexpr int64_t kThisTitle = 1, kGoalFirstEnding = 1, kGoalTrueEnding = 2;

struct Call {
  // These references belong to the caller of handleShopCall, so a Call must not outlive that
  // function's run.
  const Settings& settings;
  Session& db;
  ShopCall& in;
  Reply& out;
  // Stays 0 for calls without a pass and for login, which takes the id from its own field.
  int64_t account = 0;
  std::string onePass;  // for a handler that checks the pass itself (Auth::OneTimeInHandler)

  // Null when the form lacks the field. Handlers dereference the result unchecked only for fields
  // that handleShopCall has already required.
  const std::string* field(std::string_view name) const { return in.form.text(name); }

  // A database failure ends the call with 100 and one log line; true when it happened.
  template <class T>
  bool failed(const DbResult<T>& r) {
    if (r.ok()) return false;
    engine::log::error("shop ", in.endpoint, ": ", r.error().message);
    // fail also replaces any JSON set so far, so no half-built answer goes out with the error.
    out.fail(RESULT_ERROR_NO_DBERROR);
    return true;
  }
};

// OneTimeInHandler: the handler checks the pass in the same round trip as its own reads.
enum class Auth { None, LoginId, OneTime, OneTimeInHandler };
// Logins have limits of their own, on wrong passwords (login_guard.h).
enum class Limit { None, Create, Code };
using Handler = void (*)(Call&);

// --- handlers ------------------------------------------------------------------------------

void createUser(Call& c) {
  auto made = createAccount(c.db);
  if (c.failed(made)) return;
  auto& a = made.value();
  // This call carries no user id that handleShopCall could note for the log, so the new one is
  // noted here.
  c.in.logUser = maskedUserId(a.id);
  c.out.json = {{protocol::reply::kUserId, a.id}, {protocol::reply::kPassword, a.password}};
}

void loginCall(Call& c) {
  // handleShopCall has already parsed this same field and refused the call if that failed, so id
  // holds a value here.
  auto id = parseIdPass(*c.field(protocol::field::kIdPass));
  // One reading of the clock serves both the gate and the count, so both work on the same window.
  int64_t now = nowSeconds();
  // The gate comes before the password check, so a refused address learns nothing about whether
  // its password was right.
  auto gate = loginGate(c.db, c.settings, id->id, c.in.peer, now);
  if (c.failed(gate)) return;
  if (!gate.value().open) {
    c.out.fail(RESULT_ERROR_NO_SERVER);
    c.out.retryAfter = gate.value().retryAfter;
    c.out.refusedBy = "login";
    return;
  }
  auto pass = login(c.db, id->id, id->secret, c.settings.passTtl);
  if (c.failed(pass)) return;
  auto& p = pass.value();
  // A result without a pass is a refused login, not a database failure. It is counted before the
  // reply, and if the counting fails the caller gets the database error instead.
  if (!p) {
    if (c.failed(countWrongLogin(c.db, c.settings, id->id, c.in.peer, now))) return;
    return c.out.fail(RESULT_ERROR_NO_USER_ERROR);
  }
  c.out.json = {{protocol::reply::kOnePass, *p}};
}

// Nothing is left to do: the pass was checked before the handler ran, and the empty reply reports
// success.
void getAcountData(Call&) {}

void serverSave(Call& c) {
  const FormFile* file = c.in.form.file(protocol::field::kFile);
  // The file must have exactly the fixed size; a shorter or longer one is refused before it can
  // replace the stored save.
  if (!file || file->bytes.size() != protocol::kCloudSaveSize) return c.out.fail(RESULT_ERROR_NO_ARGUMENT);
  // failed writes the error into the reply itself, so its result is not needed in a last step.
  c.failed(putSave(c.db, c.account, file->bytes));
}

void serverLoad(Call& c) {
  auto blob = getSave(c.db, c.account);
  if (c.failed(blob)) return;
  auto& b = blob.value();
  c.out.binary = true;
  // An account without a save gets empty bytes, not an error number.
  c.out.bytes = b ? *b : std::string();
}

// Both endings give codeNum 2 with code0 as kind 1 and code1 as kind 2; the true ending alone
// gives codeNum 1 with code0 as kind 2. The numbering follows the list, not the kind.
void progressCode(Call& c, const protocol::Progress& p) {
  std::vector<GoalRef> goals;
  if (p.firstEnding) goals.push_back({kThisTitle, kGoalFirstEnding});
  if (p.trueEnding) goals.push_back({kThisTitle, kGoalTrueEnding});
  auto reached = reachGoals(c.db, c.account, goals);
  if (c.failed(reached)) return;
  auto& r = reached.value();
  // Every goal the code stands for is listed, new or not, so the game's marks always agree.
  nlohmann::json& j = c.out.json;
  j["coin"] = r.coins;
  j["codeNum"] = goals.size();
  for (size_t n = 0; n < goals.size(); ++n) {
    j["code" + std::to_string(n)] = {{"id", goals[n].titleId}, {"kind", goals[n].kind}};
  }
  j["okNum"] = 1;
  j["getCoin"] = r.granted;
  c.out.coinsGranted = r.granted;
  c.out.grantedFor = "goal";
}

void codeCall(Call& c) {
  const std::string& raw = *c.field(protocol::field::kCode);
  // Two sorts of code share one field. Text that looks like a progress code but does not parse is
  // refused here and not tried as a coin code.
  if (protocol::looksLikeProgressCode(raw)) {
    auto p = protocol::parseProgressCode(raw);
    if (!p) return c.out.fail(RESULT_ERROR_NO_ARGUMENT);
    return progressCode(c, *p);
  }
  auto code = normaliseCode(raw);
  if (!code) return c.out.fail(RESULT_ERROR_NO_ARGUMENT);
  auto redeemed = redeemCode(c.db, c.account, *code);
  if (c.failed(redeemed)) return;
  auto& r = redeemed.value();
  // A spent code has its own error number, whereas an unknown one is a normal reply with okNum 0.
  if (r.status == RedeemStatus::Spent) return c.out.fail(RESULT_ERROR_NO_CODE_COUNT);
  // okNum 0: no such code; okNum 1 and getCoin 0: this account has redeemed it already.
  c.out.json = {{"coin", r.coins},
                {"codeNum", 0},
                {"okNum", r.status == RedeemStatus::Unknown ? 0 : 1},
                {"getCoin", r.granted}};
  c.out.coinsGranted = r.granted;
  c.out.grantedFor = "code";
}

void setMailCall(Call& c) {
  const std::string& mail = *c.field(protocol::field::kMail);
  if (!isValidMail(mail)) return c.out.fail(RESULT_ERROR_NO_ARGUMENT);
  c.failed(setMail(c.db, c.account, mail));
}

void versionCall(Call& c) { c.out.json = {{protocol::reply::kGameVersion, c.settings.gameVersion}}; }

void getData(Call& c) {
  // The pass check with the balance, the campaign, the reached goals and the account's
  // outfits: four reads sent together, one round trip on PostgreSQL. Nothing read goes out
  // unless the pass holds.
  auto r = c.db.batch({passQuery(c.account), campaignQuery(), reachedQuery(c.account),
                       outfitsOfAccountQuery(c.account)});
  // All four results are checked before any is used, because rows() below takes the value without
  // a check.
  for (const auto& one : r) {
    if (c.failed(one)) return;
  }
  // The index follows the order of the batch: 0 pass and balance, 1 campaign, 2 reached goals, 3
  // outfits. Reordering the batch means changing these numbers.
  auto rows = [&](size_t i) -> const Rows& { return r[i].value(); };
  if (!passMatches(rows(0), c.onePass)) return c.out.fail(RESULT_ERROR_NO_USER_ERROR);
  std::vector<Title> t;
  std::vector<Goal> g;
  campaignFrom(rows(1), t, g);
  std::vector<int64_t> o, f;
  outfitsOfAccountFrom(rows(3), o, f);

  nlohmann::json& j = c.out.json;
  j["coin"] = passBalance(rows(0));
  // Lists go out flat: a count, then keys numbered from 0. Outfits 7 and 12 become KigaeNum 2,
  // kigae0 7 and kigae1 12.
  j["getCoinTitleNum"] = t.size();
  for (size_t n = 0; n < t.size(); ++n) {
    j["getCoinTitle" + std::to_string(n)] = {
        {"id", t[n].id}, {"title", t[n].title}, {"Android", t[n].android}, {"iOS", t[n].ios}};
  }
  j["getCoinKindNum"] = g.size();
  for (size_t n = 0; n < g.size(); ++n) {
    j["getCoinKind" + std::to_string(n)] = {
        {"id", g[n].titleId}, {"kind", g[n].kind}, {"titleID", g[n].stringId}, {"coin", g[n].coin}};
  }
  auto reached = reachedFrom(rows(2));
  j["getCoinNum"] = reached.size();
  for (size_t n = 0; n < reached.size(); ++n) {
    j["getCoin" + std::to_string(n)] = {{"id", reached[n].titleId}, {"kind", reached[n].kind}};
  }
  j["KigaeNum"] = o.size();
  for (size_t n = 0; n < o.size(); ++n) j["kigae" + std::to_string(n)] = o[n];
  j["OkiniiriNum"] = f.size();
  for (size_t n = 0; n < f.size(); ++n) j["Okiniiri" + std::to_string(n)] = f[n];
}

void buyOkigae(Call& c) {
  auto id = parseInteger(*c.field(protocol::field::kOutfitId));
  if (!id || *id <= 0) return c.out.fail(RESULT_ERROR_NO_ARGUMENT);
  auto bought = buyOutfit(c.db, c.account, *id);
  if (c.failed(bought)) return;
  auto& b = bought.value();
  switch (b.status) {
    case BuyStatus::NotForSale: return c.out.fail(RESULT_ERROR_NO_ARGUMENT);
    case BuyStatus::Bought:
      c.out.json = {{"coin", b.coins}, {"useCoin", b.price}};
      // Set only for a real purchase, so the coins-spent figure leaves out outfits that were owned
      // already.
      c.out.coinsSpent = b.price;
      break;
    // Owned already: nothing charged, and "useCoin" 0 so the game marks it owned.
    case BuyStatus::AlreadyOwned:
      c.out.json = {{"coin", b.coins}, {"useCoin", 0}, {"owned", 1}};
      break;
    // No error number here: the reply has the balance but no useCoin, which sets it apart from a
    // purchase.
    case BuyStatus::NotEnoughCoins: c.out.json = {{"coin", b.coins}}; break;
  }
}

void setOkiniiri(Call& c) {
  auto id = parseInteger(*c.field(protocol::field::kFavouriteId));
  auto flag = parseInteger(*c.field(protocol::field::kFavouriteFlag));
  // Only 0 and 1 are taken as the flag; a missing number, or any other one, is refused before the
  // database is touched.
  if (!id || *id <= 0 || !flag || (*flag != 0 && *flag != 1)) {
    return c.out.fail(RESULT_ERROR_NO_ARGUMENT);
  }
  auto set = setFavourite(c.db, c.account, *id, *flag == 1);
  if (c.failed(set)) return;
  if (!set.value()) c.out.fail(RESULT_ERROR_NO_ARGUMENT);
}

// --- the table -----------------------------------------------------------------------------

struct Endpoint {
  std::string_view name;
  Handler handler;
  Auth auth;
  Limit limit;
  // Unused slots stay empty and are skipped by the check in handleShopCall.
  std::array<std::string_view, 2> required;  // text fields besides version, app and IdPass
};

// A handler that uses the account needs a row with a pass check, or it would work on account 0. A
// text field it dereferences must be listed as required. The save's file is not text, so
// serverSave checks for it itself.
constexpr Endpoint kEndpoints[] = {
    {endpoint::kCreateUser, createUser, Auth::None, Limit::Create, {}},
    {endpoint::kLogin, loginCall, Auth::LoginId, Limit::None, {}},
    {endpoint::kGetAcountData, getAcountData, Auth::OneTime, Limit::None, {}},
    {endpoint::kServerSave, serverSave, Auth::OneTime, Limit::None, {}},
    {endpoint::kServerLoad, serverLoad, Auth::OneTime, Limit::None, {}},
    {endpoint::kCode, codeCall, Auth::OneTime, Limit::Code, {field::kCode}},
    {endpoint::kSetMail, setMailCall, Auth::OneTime, Limit::None, {field::kMail}},
    {endpoint::kVersion, versionCall, Auth::None, Limit::None, {}},
    {endpoint::kGetData, getData, Auth::OneTimeInHandler, Limit::None, {}},
    {endpoint::kBuyOkigae, buyOkigae, Auth::OneTime, Limit::None, {field::kOutfitId}},
    {endpoint::kSetOkiniiri, setOkiniiri, Auth::OneTime, Limit::None,
     {field::kFavouriteId, field::kFavouriteFlag}},
};

// True when the call may go on; otherwise the reply says why not.
bool withinLimit(Call& c, const Endpoint& e, const std::string& scope, int64_t max) {
  // Zero or less switches the limit off, and then nothing is counted.
  if (max <= 0) return true;
  // The call is counted before it is judged, so refused calls count as well. With max 5, a count
  // of 5 passes and 6 is refused.
  auto hits = countHit(c.db, std::string(e.name) + ":" + scope, c.settings.rateWindow,
                       nowSeconds());
  if (c.failed(hits)) return false;
  if (hits.value() > max) {
    c.out.fail(RESULT_ERROR_NO_SERVER);
    // limitOf gives a max above 0 only for Create and Code, so whatever is not Create here is
    // Code.
    c.out.refusedBy = e.limit == Limit::Create ? "create" : "code";
    return false;
  }
  return true;
}

int64_t limitOf(const Settings& s, Limit l) {
  switch (l) {
    case Limit::Create: return s.limitCreate;
    case Limit::Code: return s.limitCode;
    case Limit::None: break;
  }
  // withinLimit reads 0 as no limit.
  return 0;
}

}  // namespace

// Returns false only for an unknown endpoint, with the reply untouched. Otherwise it returns true,
// and the reply holds the answer or the error number.
bool handleShopCall(const Settings& settings, SessionPool& pool, ShopCall& in, Reply& out) {
  const Endpoint* e = nullptr;
  for (const Endpoint& candidate : kEndpoints) {
    if (candidate.name == in.endpoint) e = &candidate;
  }
  if (!e) return false;
  // Takes the name from the table, a fixed set, and not the text the caller sent.
  in.known = e->name;

  const std::string* version = in.form.text(protocol::field::kVersion);
  const std::string* app = in.form.text(protocol::field::kApp);
  // A missing field and one that is not a number both end up empty, so one test below covers both.
  auto versionNo = version ? parseInteger(*version) : std::nullopt;
  auto appNo = app ? parseInteger(*app) : std::nullopt;
  if (!versionNo || !appNo || *appNo != settings.app) {
    out.fail(RESULT_ERROR_NO_ARGUMENT);
    return true;
  }
  // "Version" answers any version, so an old game can learn that it is old.
  if (*versionNo != protocol::kShopVersion && e->name != protocol::endpoint::kVersion) {
    out.fail(RESULT_ERROR_NO_VERSION);
    return true;
  }
  for (std::string_view name : e->required) {
    // Only presence is checked here; whether the content makes sense is left to the handler.
    if (!name.empty() && !in.form.text(name)) {
      out.fail(RESULT_ERROR_NO_ARGUMENT);
      return true;
    }
  }
  // Stays empty only for rows with Auth::None, so the code below may dereference it wherever a
  // pass is involved.
  std::optional<IdPass> id;
  if (e->auth != Auth::None) {
    const std::string* raw = in.form.text(protocol::field::kIdPass);
    id = raw ? parseIdPass(*raw) : std::nullopt;
    if (!id) {
      out.fail(RESULT_ERROR_NO_USER_ERROR);
      return true;
    }
    // Noted before the pass is checked, so a call refused for a wrong pass still shows the id it
    // named.
    in.logUser = maskedUserId(id->id);
  }

  // The checks above need no database, so a call they refuse does not take a session from the
  // pool.
  auto session = pool.acquire();
  if (!session) {
    engine::log::error("shop ", in.endpoint, ": no database connection");
    out.fail(RESULT_ERROR_NO_DBERROR);
    return true;
  }
  Call c{settings, *session, in, out, 0, {}};

  // Codes count per account only once the pass is proven, so nobody can use up another
  // player's allowance.
  int64_t max = limitOf(settings, e->limit);
  std::string perAccount = id ? "user:" + std::to_string(id->id) : "";
  // A code call is held to the same max twice, in separate buckets: by address here, before the
  // pass check, so calls with a wrong pass count too, and by account after it.
  if (!withinLimit(c, *e, "addr:" + in.peer, max)) return true;
  if (e->auth == Auth::OneTime) {
    auto ok = checkPass(c.db, id->id, id->secret);
    if (c.failed(ok)) return true;
    if (!ok.value()) {
      out.fail(RESULT_ERROR_NO_USER_ERROR);
      return true;
    }
    // From here on the account is proven; until then the id is only what the caller claims.
    c.account = id->id;
    if (e->limit != Limit::None && !withinLimit(c, *e, perAccount, max)) return true;
  }
  // The account is still only a claim here. The handler must compare onePass with the stored pass
  // before it puts anything about the account into the reply.
  if (e->auth == Auth::OneTimeInHandler) {
    c.account = id->id;
    c.onePass = id->secret;
  }
  e->handler(c);
  return true;
}

}  // namespace server
