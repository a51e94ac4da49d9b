/*
 * Loads a JSON seed file into the database, and provides the whole-file reader that the admin
 * commands share. loadSeed first turns the entire file into typed lists, checking values and
 * reading pictures into memory, and only then writes the lists in one transaction. Mistakes in the
 * JSON's shape arrive as exceptions and are caught at the end. Database errors are thrown by check
 * and turned back into a result inside the transaction.
 */
#include "server/admin/seed.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "server/api/banner_service.h"
#include "server/api/fields.h"
#include "server/store/banners.h"
#include "server/store/campaign.h"
#include "server/store/codes.h"
#include "server/store/shop.h"
#include "server/store/transaction.h"
#include "src/net/protocol/protocol.h"

namespace server {

using nlohmann::json;

// Binary mode keeps picture bytes unchanged on platforms that translate line ends. An empty file
// gives an empty string, not an error.
engine::Result<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return engine::Error{"cannot read " + path};
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

// Lets each write below be one line. Call it only inside the transaction's own try block: the
// outer handler catches JSON exceptions, not database errors.
template <class T>
void check(const DbResult<T>& r) {
  if (!r.ok()) throw r.error();
}

}  // namespace

engine::Status loadSeed(Session& s, const std::string& path) {
  auto text = readFile(path);
  if (!text) return text.error();
  // With exceptions turned off, a syntax error gives a discarded value. That is not an object
  // either, so the next check covers both cases.
  json seed = json::parse(*text, nullptr, false);
  if (!seed.is_object()) return engine::Error{path + " is not a JSON object"};
  // Picture paths are relative to the seed file's folder: for data/seed.json, "img/a.png" is read
  // from data/img/a.png.
  std::filesystem::path base = std::filesystem::path(path).parent_path();

  // Pictures are read before the transaction, so that a missing file changes nothing.
  auto picture = [&](const std::string& rel) -> engine::Result<Picture> {
    auto bytes = readFile((base / rel).string());
    if (!bytes) return bytes.error();
    return Picture{*bytes, pictureType(*bytes)};
  };

  try {
    std::vector<Outfit> outfits;
    // A section left out reads as an empty array, so a seed may hold just some of them. Fields
    // read with at() are required and throw when missing.
    for (const json& o : seed.value("outfits", json::array())) {
      Outfit out{o.at("id").get<int64_t>(), o.at("kind").get<int>(), o.at("no").get<int>(),
                 o.at("coin").get<int64_t>()};
      if (out.id <= 0 || out.kind < 1 || out.kind > 5 || out.no < 1 || out.coin < 0) {
        return engine::Error{"bad outfit " + o.dump()};
      }
      outfits.push_back(out);
    }
    std::vector<std::pair<Title, std::optional<Picture>>> titles;
    std::vector<Goal> goals;
    for (const json& t : seed.value("titles", json::array())) {
      Title title{t.at("id").get<int64_t>(), t.at("title").get<std::string>(),
                  t.value("android", std::string()), t.value("ios", int64_t{0})};
      std::optional<Picture> pic;
      if (t.contains("banner")) {
        auto p = picture(t.at("banner").get<std::string>());
        if (!p) return p.error();
        pic = *p;
      }
      for (const json& g : t.value("goals", json::array())) {
        // A goal takes the id of the title it is nested in. The JSON key "titleID" is not that id:
        // it fills the field that add-goal takes from STRING_ID.
        goals.push_back({title.id, g.at("kind").get<int64_t>(), g.at("titleID").get<int64_t>(),
                         g.at("coin").get<int64_t>(), g.value("name", std::string())});
      }
      titles.emplace_back(std::move(title), std::move(pic));
    }
    std::vector<Code> codes;
    for (const json& c : seed.value("codes", json::array())) {
      auto code = normaliseCode(c.at("code").get<std::string>());
      if (!code || protocol::looksLikeProgressCode(*code)) return engine::Error{"bad code " + c.dump()};
      codes.push_back({*code, c.at("coins").get<int64_t>(), c.at("uses").get<int64_t>()});
    }
    std::vector<std::pair<Banner, Picture>> banners;
    for (const json& b : seed.value("banners", json::array())) {
      Banner banner{b.at("id").get<std::string>(), b.at("game").get<std::string>(),
                    b.value("lang", std::string()), b.at("image").get<std::string>(),
                    b.at("google").get<std::string>(), b.at("url").get<std::string>(),
                    b.value("weight", int64_t{1})};
      auto p = picture(b.at("picture").get<std::string>());
      if (!p) return p.error();
      banners.emplace_back(std::move(banner), *p);
    }

    auto done = transact<bool>(s, [&](Session& tx) -> DbResult<bool> {
      try {
        for (const Outfit& o : outfits) check(upsertOutfit(tx, o));
        // Titles go in before goals, so the title a goal names is already there.
        for (const auto& [t, pic] : titles) {
          check(upsertTitle(tx, t));
          if (pic) check(setTitleBanner(tx, t.id, pic->bytes, pic->type));
        }
        for (const Goal& g : goals) check(upsertGoal(tx, g));
        for (const Code& c : codes) check(addCodeIfNew(tx, c));
        for (const auto& [b, pic] : banners) check(upsertBanner(tx, b, pic));
      } catch (const DbError& e) {
        // Hands the failure to transact as a result instead of letting the exception leave the
        // callback.
        return e;
      }
      return true;
    });
    if (!done.ok()) return engine::Error{done.error().message};
  } catch (const json::exception& e) {
    return engine::Error{path + ": " + e.what()};
  }
  return engine::Status::success();
}

}  // namespace server
