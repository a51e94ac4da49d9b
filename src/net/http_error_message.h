// The player-facing message for a failed server call: "ST_ERROR" plus a three-digit number.
// Shared by the scenes (ParentScene::HttpErrorMessage) and the account component.
#pragma once

#include <string>

// A positive `erroNo` (a caller's own case) is the message number itself; otherwise the
// number follows from the request component's error number `componentErrNo`.
int HttpErrorMessageNo(int erroNo, int componentErrNo);
// The string id of that message ("ST_ERROR003" for 3).
std::string HttpErrorMessageId(int erroNo, int componentErrNo);
