// The web pages the title opens: the maker's social-media page, the web form and the store
// pages of the maker's other games. Addresses are build constants.
#pragma once

#include <string_view>

namespace title {

inline constexpr std::string_view kSocialPage = "https://wardrobe.example.com/social";
inline constexpr std::string_view kWebForm = "https://wardrobe.example.com/form";

// The store page for an other-games button number: 1..8 and 201..206 have their own page,
// any other number the maker's page of all games.
std::string_view StorePage(int no);

}  // namespace title
