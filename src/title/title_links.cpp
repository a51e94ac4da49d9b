/*
 * Turns an other-games button number into a store address by scanning a fixed table. The number
 * comes from a banner click by way of TitleScene::OnBannerClick, which opens the page returned.
 */
#include "src/title/title_links.h"

#include <array>
#include <utility>

namespace title {

namespace {

constexpr std::string_view kAllGames = "https://wardrobe.example.com/store/games";

// The count must match the rows. Too large a count would leave trailing {0, ""} entries, and
// number 0 would then get an empty address instead of kAllGames.
constexpr std::array<std::pair<int, std::string_view>, 14> kPages = {{
    {1, "https://wardrobe.example.com/store/lantern-street"},
    {2, "https://wardrobe.example.com/store/tide-clock"},
    {3, "https://wardrobe.example.com/store/secret-library"},
    {4, "https://wardrobe.example.com/store/lost-kitten"},
    {5, "https://wardrobe.example.com/store/rainy-station"},
    {6, "https://wardrobe.example.com/store/snowy-cabin"},
    {7, "https://wardrobe.example.com/store/starlight-observatory"},
    {8, "https://wardrobe.example.com/store/sweet-tricks"},
    {201, "https://wardrobe.example.com/store/ios/lantern-street"},
    {202, "https://wardrobe.example.com/store/ios/tide-clock"},
    {203, "https://wardrobe.example.com/store/ios/secret-library"},
    {204, "https://wardrobe.example.com/store/ios/lost-kitten"},
    {205, "https://wardrobe.example.com/store/ios/rainy-station"},
    {206, "https://wardrobe.example.com/store/ios/snowy-cabin"},
}};

}  // namespace

std::string_view StorePage(int no) {
  // The first match wins, so a duplicate number further down would have no effect.
  for (const auto& [number, page] : kPages)
    if (number == no) return page;
  return kAllGames;
}

}  // namespace title
