/*
 * Joins the pieces chosen by the two flags; their lengths, 4 + 3 + 3 + 4 + 2, add up to kLength.
 */
#include "src/state/progress_code.h"

#include <cassert>

std::string MakeProgressCode(bool firstEnding, bool trueEnding) {
  using P = ProgressCodePieces;
  std::string code;
  code.reserve(P::kLength);
  code += P::kLead;
  code += P::kFirstEnding[firstEnding ? 1 : 0];
  code += P::kTrueEnding[trueEnding ? 1 : 0];
  code += P::kClose1;
  code += P::kClose2;
  assert(code.size() == P::kLength);
  return code;
}
