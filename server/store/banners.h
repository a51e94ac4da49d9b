// The self-promotion banners: which game each advertises, for which language, its picture and
// its two links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/campaign.h"
#include "server/store/database.h"

namespace server {

struct Banner {
  std::string id;
  std::string game;   // code of the advertised game; never shown to that game itself
  std::string lang;   // language name as the game sends it, "" for all
  std::string image;  // picture name under the banner service's address
  std::string google;
  std::string url;
  int64_t weight = 1;
};

DbResult<bool> upsertBanner(Session& s, const Banner& b, const Picture& picture);

// A banner for a game other than `requester`, preferring the language; chosen at random by
// weight. Absent when none fits.
DbResult<std::optional<Banner>> pickBanner(Session& s, const std::string& requester,
                                           const std::string& lang);

DbResult<std::optional<Picture>> bannerPicture(Session& s, const std::string& image);

}  // namespace server
