// Short flag names ("BG054_CLEAR"), as the room table writes them.
#include "src/game/facts/facts.h"

namespace facts {
namespace {

constexpr std::string_view kPrefix = "FLAG_ID_";

// The macro turns the flag list into names with the prefix cut off. A name's position serves as
// its flag number, so the list has to run in number order.
constexpr std::array<std::string_view, FLAG_MAX> kNames = {
#define WARDROBE_FACTS_FLAG_NAME(name, bit) std::string_view(#name).substr(kPrefix.size()),
    WARDROBE_FLAG_IDS(WARDROBE_FACTS_FLAG_NAME)
#undef WARDROBE_FACTS_FLAG_NAME
};

}  // namespace

std::string_view FlagName(FLAG_ID flag) {
  // Checks the range first, since the number is used as an index.
  if (flag < 0 || flag >= FLAG_MAX) return {};
  return kNames[static_cast<size_t>(flag)];
}

FLAG_ID FlagFromName(std::string_view shortName) {
  for (int bit = 0; bit < FLAG_MAX; ++bit) {
    if (kNames[static_cast<size_t>(bit)] == shortName) return static_cast<FLAG_ID>(bit);
  }
  return FLAG_ID_NON;
}

}  // namespace facts
