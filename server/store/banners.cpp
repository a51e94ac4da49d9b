/*
 * Stores banners with their pictures and draws one at random for a requesting game. SQL filters
 * the candidates and the weighted draw happens here in memory. Pictures are left out of that read
 * and fetched separately by image name through bannerPicture.
 */
#include "server/store/banners.h"

#include <random>
#include <vector>

namespace server {

DbResult<bool> upsertBanner(Session& s, const Banner& b, const Picture& picture) {
  DB_CHECK(s.query(
      "INSERT INTO banners (id, game, lang, image, picture, picture_type, google, url, weight) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (id) DO UPDATE SET "
      "game = excluded.game, lang = excluded.lang, image = excluded.image, "
      "picture = excluded.picture, picture_type = excluded.picture_type, "
      "google = excluded.google, url = excluded.url, weight = excluded.weight",
      {b.id, b.game, b.lang, b.image, Blob{picture.bytes}, picture.type, b.google, b.url,
       b.weight}));
  return true;
}

DbResult<std::optional<Banner>> pickBanner(Session& s, const std::string& requester,
                                           const std::string& lang) {
  DB_TRY(rows, s.query(
      "SELECT id, game, lang, image, google, url, weight FROM banners "
      "WHERE game <> $1 AND weight > 0 AND (lang = $2 OR lang = '') ORDER BY id",
      {requester, lang}));
  // Banners in the requested language win as a group: those for all languages are considered only
  // when there is no exact match, however large their weights.
  std::vector<Banner> exact, any;
  for (const Row& row : rows.rows) {
    Banner b{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
             row.integer(6)};
    (b.lang.empty() ? any : exact).push_back(std::move(b));
  }
  std::vector<Banner>& pool = exact.empty() ? any : exact;
  if (pool.empty()) return std::optional<Banner>{};
  int64_t total = 0;
  // The query admits only weights above 0, so a pool that is not empty has a total of at least 1
  // and the modulo below never divides by zero.
  for (const Banner& b : pool) total += b.weight;
  // One generator per thread, so concurrent requests need no lock around its state.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  int64_t ticket = static_cast<int64_t>(rng() % static_cast<uint64_t>(total));
  for (Banner& b : pool) {
    // Each banner owns as many tickets as its weight. With weights 2 and 3 the ticket is 0 to 4: 0
    // and 1 go negative at the first banner, 2 to 4 at the second.
    if ((ticket -= b.weight) < 0) return std::optional<Banner>{std::move(b)};
  }
  return std::optional<Banner>{pool.back()};
}

DbResult<std::optional<Picture>> bannerPicture(Session& s, const std::string& image) {
  DB_TRY(rows, s.query("SELECT picture, picture_type FROM banners WHERE image = $1", {image}));
  if (rows.empty()) return std::optional<Picture>{};
  return std::optional<Picture>{Picture{rows[0].text(0), rows[0].text(1)}};
}

}  // namespace server
