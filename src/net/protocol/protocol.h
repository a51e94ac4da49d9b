// The contract between the game and the maker's server, kept once for both sides: the error
// numbers, where the shop service lives, its endpoints and form fields, the reply keys both
// sides name, the e-mail pattern, the cloud-save payload size, the progress code and the
// content pack's name rule. It needs only the engine's dependency-free base (engine::core),
// so the server links it without the rest of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/file.h"

// Error numbers of server replies. The server sends the positive ones as "ERROR_NO"; the game
// sets the others itself (and 100 also for an HTTP error status or a reply that is not JSON).
enum TEV_RESULT_ERROR_NO : int32_t {
  RESULT_ERROR_NO_NETWORK = -1,     // no connection or transport failure
  RESULT_ERROR_NO_NON = 0,          // success
  RESULT_ERROR_NO_DBERROR = 100,    // server database failure
  RESULT_ERROR_NO_VERSION = 200,    // version mismatch
  RESULT_ERROR_NO_ARGUMENT = 300,   // bad request arguments
  RESULT_ERROR_NO_USER_ERROR = 400, // the user id or the one-time pass was refused
  RESULT_ERROR_NO_SERVER = 500,     // server-side failure
  RESULT_ERROR_NO_CODE_COUNT = 600, // a coin code's use count is spent
};

namespace protocol {

// The reply key of the error number; a reply without it is a success.
inline constexpr char kErrorNoKey[] = "ERROR_NO";

// The shop service: every call is a form POST to the server base + kShopPath + endpoint +
// kEndpointSuffix, carrying field::kVersion = kShopVersion and field::kApp.
inline constexpr char kShopPath[] = "Marble00/Shop/";
inline constexpr char kEndpointSuffix[] = ".php";
inline constexpr int kShopVersion = 1;

namespace endpoint {
inline constexpr char kCreateUser[] = "CreateUser";
inline constexpr char kLogin[] = "Login";
inline constexpr char kGetAcountData[] = "GetAcountData";
inline constexpr char kServerSave[] = "ServerSave";
inline constexpr char kServerLoad[] = "ServerLoad";
inline constexpr char kCode[] = "Code";
inline constexpr char kSetMail[] = "SetMail";
inline constexpr char kVersion[] = "Version";  // answers any version, so an old game learns it
inline constexpr char kGetData[] = "GetData";
inline constexpr char kBuyOkigae[] = "BuyOkigae";
inline constexpr char kSetOkiniiri[] = "SetOkiniiri";
}  // namespace endpoint

namespace field {
inline constexpr char kVersion[] = "version";
inline constexpr char kApp[] = "app";          // the game's number on the service
inline constexpr char kIdPass[] = "IdPass";    // the login id on Login, the one-time pass elsewhere
inline constexpr char kFile[] = "file";        // ServerSave: the cloud-save payload, a file field
inline constexpr char kCode[] = "Code";        // a progress code or a typed coin code
inline constexpr char kMail[] = "Mail";
inline constexpr char kOutfitId[] = "Id";      // BuyOkigae
inline constexpr char kFavouriteId[] = "ID";   // SetOkiniiri
inline constexpr char kFavouriteFlag[] = "Flag";  // SetOkiniiri: 1 add, 0 remove
}  // namespace field

// Reply keys that the game reads today.
namespace reply {
inline constexpr char kUserId[] = "UserId";       // CreateUser: integer
inline constexpr char kPassword[] = "Pass";       // CreateUser: the login id's secret
inline constexpr char kOnePass[] = "pass";        // Login: the one-time pass's secret
inline constexpr char kGameVersion[] = "GameVersion";  // Version: integer
}  // namespace reply

// IdPass: the user id as kUserIdDigits decimal digits, then a secret of kSecretLength letters
// and digits (the password, or the pass of the latest Login).
inline constexpr std::size_t kUserIdDigits = 16;
inline constexpr std::size_t kSecretLength = 32;
inline constexpr std::size_t kIdPassLength = kUserIdDigits + kSecretLength;

// The e-mail check of SetMail, matched against the whole address with letter case ignored (the
// game enables its send button by it; the server refuses anything else).
inline constexpr char kMailPattern[] = "[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}";

// The cloud-save payload: ServerSave takes exactly this many bytes, ServerLoad gives them back.
inline constexpr std::size_t kCloudSaveSize = 125121;

// The progress code sent as field::kCode: which endings the player has reached, as 16
// characters of five fixed pieces (docs/progress-code.md lists the four codes). A code with the
// lead and the length is taken for a progress code, never for a typed coin code.
inline constexpr std::size_t kProgressCodeLength = 16;
struct Progress {
  bool firstEnding = false;
  bool trueEnding = false;
};
std::string makeProgressCode(Progress p);
bool looksLikeProgressCode(std::string_view s);
// None for a code that looks like one but is not one of the four.
std::optional<Progress> parseProgressCode(std::string_view s);

// The content pack of the dress-up shop, and the rule for the names of packs and their files
// (the engine's safe file name): the server serves only such names; the game stores the files
// under them.
inline constexpr char kShopPackGroup[] = "okigae";
inline bool isSafePackName(std::string_view name) { return engine::isSafeFileName(name); }

}  // namespace protocol
