// The desktop share action and quitting.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/services.h"

namespace engine::platform {

Result<std::filesystem::path> share(const std::string& text, const std::string& subject,
                                    const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  // Done before the file is looked at, so the text is on the clipboard even when the file part
  // fails. Subject "A" with text "B" gives "A", a line break, then "B".
  setClipboardText(subject.empty() ? text : subject + "\n" + text);
  if (file.empty()) return fs::path();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return Error{"nothing to share: " + file.string() + " does not exist"};
  fs::path folder = dataDir() / "shared";
  fs::create_directories(folder, ec);
  // Only the file name is kept, so a second file of the same name replaces the first.
  fs::path saved = folder / file.filename();
  // A file already in the shared folder is not copied, since copying a file onto itself is an
  // error.
  if (fs::absolute(file, ec) != fs::absolute(saved, ec)) {
    fs::copy_file(file, saved, fs::copy_options::overwrite_existing, ec);
    if (ec) return Error{"cannot save " + saved.string() + ": " + ec.message()};
  }
  // Showing the folder is a courtesy; the file is saved either way.
  if (Status s = openFolder(folder); !s) log::warn("share: ", s.error().message);
  log::info("share: saved ", saved.string(), "; the text is on the clipboard");
  return saved;
}

void quit(int status) {
  if (Engine* e = Engine::current()) e->requestQuit(status);
}

}  // namespace engine::platform
