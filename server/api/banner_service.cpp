/*
 * Answers banner queries as JSON and fetches banner pictures from the database. Each request's
 * text is checked before a session is taken from the pool, so a malformed name costs no database
 * work. One store query then ends as found, absent or failed, and query errors are logged here.
 */
#include "server/api/banner_service.h"

#include "engine/core/log.h"
#include "server/api/fields.h"
#include "server/store/banners.h"
#include "src/net/protocol/protocol.h"

namespace server {
namespace {

// An empty string passes, so a caller that needs a value must test for that itself.
bool isToken(const std::string& s, size_t max, bool allowSpace) {
  if (s.size() > max) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || (allowSpace && c == ' ');
    if (!ok) return false;
  }
  return true;
}

template <class T>
bool dbFailed(const DbResult<T>& r, const char* what) {
  if (r.ok()) return false;
  engine::log::error(what, ": ", r.error().message);
  return true;
}

}  // namespace

std::string pictureType(const std::string& b) {
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  if (b.size() >= 3 && b.compare(0, 3, "\xff\xd8\xff") == 0) return "image/jpeg";
  return "application/octet-stream";
}

void answerBanner(SessionPool& pool, const BannerQuery& q, Reply& reply) {
  // An empty lang is accepted and goes to pickBanner as it is; an empty id is refused.
  if (q.type != "myBanner" || q.id.empty() || !isToken(q.id, 32, false) ||
      !isToken(q.lang, 32, true)) {
    return reply.fail(RESULT_ERROR_NO_ARGUMENT);
  }
  auto session = pool.acquire();
  if (!session) return reply.fail(RESULT_ERROR_NO_DBERROR);
  auto picked = pickBanner(*session, q.id, q.lang);
  if (dbFailed(picked, "banner")) return reply.fail(RESULT_ERROR_NO_DBERROR);
  auto& b = picked.value();
  if (!b) return;
  reply.json = {{"banner", b->image}, {"google", b->google}, {"url", b->url}};
}

std::optional<Picture> bannerImage(SessionPool& pool, const std::string& name, bool& failed) {
  if (!protocol::isSafePackName(name)) return std::nullopt;
  auto session = pool.acquire();
  // `failed` is never set to false here, so the caller must start it at false to tell a failure
  // from an absent picture.
  if (!session) return failed = true, std::nullopt;
  auto pic = bannerPicture(*session, name);
  if (dbFailed(pic, "banner picture")) return failed = true, std::nullopt;
  return std::move(pic).value();
}

std::optional<Picture> titleBannerImage(SessionPool& pool, const std::string& titleId,
                                        bool& failed) {
  auto id = parseInteger(titleId);
  // A leading zero is refused: 7 goes on to the query, 07 does not.
  if (!id || *id <= 0 || titleId[0] == '0') return std::nullopt;
  auto session = pool.acquire();
  if (!session) return failed = true, std::nullopt;
  auto pic = titleBanner(*session, *id);
  if (dbFailed(pic, "title banner")) return failed = true, std::nullopt;
  return std::move(pic).value();
}

}  // namespace server
