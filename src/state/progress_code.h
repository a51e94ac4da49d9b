// The progress code sent to the account server: five fixed pieces, the second and third chosen
// by the two endings. The server recognises exactly these codes (docs/progress-code.md); change
// them only together with it.
#pragma once

#include <string>

struct ProgressCodePieces {
  static constexpr const char* kLead = "WRDB";
  static constexpr const char* kFirstEnding[2] = {"Q7M", "H2T"};  // FLAG_ID_CLEAR not set, set
  static constexpr const char* kTrueEnding[2] = {"L5X", "R8K"};   // FLAG_ID_SCRIPT_SP_003
  static constexpr const char* kClose1 = "0917";
  static constexpr const char* kClose2 = "ZP";
  static constexpr size_t kLength = 16;
};

// The code for the given ending flags; always 16 characters.
std::string MakeProgressCode(bool firstEnding, bool trueEnding);
