/*
 * Maps progress-flag bits to their names and back through one compile-time table, which
 * WARDROBE_FLAG_IDS expands in list order.
 */
#include "src/state/flag_id.h"

#include <array>

namespace {

constexpr std::array<std::string_view, FLAG_MAX> kNames = {
#define WARDROBE_FLAG_NAME(name, bit) #name,
    WARDROBE_FLAG_IDS(WARDROBE_FLAG_NAME)
#undef WARDROBE_FLAG_NAME
};

// The table must list every bit from 0 up, with no gap.
#define WARDROBE_FLAG_CHECK(name, bit) static_assert(bit < FLAG_MAX && kNames[bit] == #name);
WARDROBE_FLAG_IDS(WARDROBE_FLAG_CHECK)
#undef WARDROBE_FLAG_CHECK

}  // namespace

std::string_view FlagIdName(int bit) {
  // A bit outside 0..FLAG_MAX-1 gives an empty view instead of an index past the table.
  if (bit < 0 || bit >= FLAG_MAX) return {};
  return kNames[static_cast<size_t>(bit)];
}

std::optional<FLAG_ID> FlagIdFromName(std::string_view name) {
  for (int bit = 0; bit < FLAG_MAX; ++bit)
    if (kNames[static_cast<size_t>(bit)] == name) return static_cast<FLAG_ID>(bit);
  return std::nullopt;
}
