/*
 * Builds and reads the progress code by joining or cutting five pieces at fixed offsets. Both
 * directions share the same piece tables, so a code made here parses back to the same two flags.
 */
#include <array>

#include "src/net/protocol/protocol.h"

namespace protocol {
namespace {

// The five pieces in order; the second and the third are chosen by the endings ([0] not
// reached, [1] reached).
constexpr std::string_view kLead = "WRDB", kClose1 = "0917", kClose2 = "ZP";
constexpr std::array<std::string_view, 2> kFirstEnding = {"Q7M", "H2T"};
constexpr std::array<std::string_view, 2> kTrueEnding = {"L5X", "R8K"};
static_assert(kLead.size() + kFirstEnding[0].size() + kTrueEnding[0].size() + kClose1.size() +
                  kClose2.size() ==
              kProgressCodeLength);

// The index of `piece` among `choices`, or -1.
int pick(std::string_view piece, const std::array<std::string_view, 2>& choices) {
  for (int i = 0; i < 2; ++i) {
    if (piece == choices[i]) return i;
  }
  return -1;
}

}  // namespace

// With only the first ending reached the pieces are WRDB, H2T, L5X, 0917 and ZP, which gives
// WRDBH2TL5X0917ZP.
std::string makeProgressCode(Progress p) {
  std::string code;
  code.reserve(kProgressCodeLength);
  code += kLead;
  code += kFirstEnding[p.firstEnding ? 1 : 0];
  code += kTrueEnding[p.trueEnding ? 1 : 0];
  code += kClose1;
  code += kClose2;
  return code;
}

bool looksLikeProgressCode(std::string_view s) {
  return s.size() == kProgressCodeLength && s.substr(0, kLead.size()) == kLead;
}

std::optional<Progress> parseProgressCode(std::string_view s) {
  // The length is checked first, so the substr calls stay in range. The piece lengths 4, 3, 3, 4
  // and 2 give the offsets 4, 7, 10 and 14.
  if (!looksLikeProgressCode(s) || s.substr(10, 4) != kClose1 || s.substr(14, 2) != kClose2) {
    return std::nullopt;
  }
  int first = pick(s.substr(4, 3), kFirstEnding), second = pick(s.substr(7, 3), kTrueEnding);
  if (first < 0 || second < 0) return std::nullopt;
  return Progress{first == 1, second == 1};
}

}  // namespace protocol
