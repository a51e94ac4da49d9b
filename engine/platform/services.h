// Platform services beside the folders (paths.h): the system browser, the clipboard, a share
// action, quitting and the device language. Main thread only unless stated.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "engine/input/input.h"

namespace engine::platform {

// ---------------------------------------------------------------------------------------------
// Browser

// True for an absolute http or https address without blanks or control characters.
bool isWebAddress(std::string_view url);
// Opens a web address in the system browser. Anything but http and https is refused. The
// address is handed to the opener as one argument of a directly executed program (never a
// shell), and the call does not wait for the browser.
Status openUrl(const std::string& url);
// Shows a local folder in the file manager (the share action's "show its folder").
Status openFolder(const std::filesystem::path& folder);
// The opener program and its leading arguments (default {"xdg-open"}); the address or folder
// is appended as the last argument. For tests and other desktops.
void setOpenerCommand(std::vector<std::string> argv);
// Headless runs start no program: with recording on, what would be opened is logged and kept,
// in order, for automation to check.
void setOpenerRecording(bool on);
std::vector<std::string> recordedOpens();

// ---------------------------------------------------------------------------------------------
// Clipboard

// The window system's clipboard while a window is open; a stored text in headless runs.
void setClipboardText(const std::string& text);
std::string clipboardText();

// The two above as the controls' clipboard service (engine/input).
class SystemClipboard : public Clipboard {
 public:
  std::string text() const override { return clipboardText(); }
  void setText(const std::string& text) override { setClipboardText(text); }
};

// ---------------------------------------------------------------------------------------------
// Share

// The desktop form of a share sheet: the text (with the subject before it, when there is one)
// goes to the clipboard; a file is saved into dataDir()/"shared" and its folder is shown.
// Returns where the file was saved (empty without a file).
Result<std::filesystem::path> share(const std::string& text, const std::string& subject,
                                    const std::filesystem::path& file = {});

// ---------------------------------------------------------------------------------------------
// Quit

// Asks the running engine to end the run after this frame (nothing without an engine).
void quit(int status = 0);

// ---------------------------------------------------------------------------------------------
// Device language

// The system's language tag ("nl-NL", "zh-Hant-TW", "pt-BR") from the first of LANGUAGE (its
// first entry), LC_ALL, LC_MESSAGES and LANG that names a language; "" when none does (unset,
// "C", "POSIX"). Encoding and modifier are dropped, "_" becomes "-".
std::string systemLanguageTag();
// The game's language number (0..41, the order of the string table's language columns) for a
// language tag or locale name: the device languages the game lists map to their language,
// traditional Chinese (Hant, TW, HK, MO) to 39 and other Chinese to 40, Serbo-Croatian
// (hr, sh, bs) to 10; anything else, and "", to 37 (English).
int languageForTag(std::string_view tag);

}  // namespace engine::platform
