// The self-promotion banner service ("adv/kestrel/?TYPE=myBanner&ID=<game>&LANG=<language>")
// and the pictures it names, plus the campaign titles' banner pictures of the shop
// ("Marble00/Shop/Banner/banner<title id>.jpg").
#pragma once

#include <string>

#include "server/api/reply.h"
#include "server/store/campaign.h"
#include "server/store/pool.h"

namespace server {

struct BannerQuery {
  std::string type, id, lang;
};

// Fills the reply {"banner", "google", "url"}; an object without them when no banner fits.
void answerBanner(SessionPool& pool, const BannerQuery& q, Reply& reply);

// Absent for an unknown or unsafe name; `failed` set on a database failure.
std::optional<Picture> bannerImage(SessionPool& pool, const std::string& name, bool& failed);
std::optional<Picture> titleBannerImage(SessionPool& pool, const std::string& titleId,
                                        bool& failed);

// "image/png", "image/jpeg" or "application/octet-stream" from a picture's first bytes.
std::string pictureType(const std::string& bytes);

}  // namespace server
