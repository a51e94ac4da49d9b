// A content pack served to the game's content-delivery service: the files of one group
// folder, read once at start-up, and their manifest (name, size, SHA-256 of each file).
#pragma once

#include <map>
#include <string>

#include "engine/core/result.h"

namespace server {

class ContentPack {
 public:
  // Reads DIR/<group>/. Only plain files with safe names (protocol::isSafePackName) are taken; anything else in the
  // folder (sub-folders, hidden files, links) is skipped with a warning.
  static engine::Result<ContentPack> load(const std::string& dir, const std::string& group);

  const std::string& group() const { return group_; }
  const std::string& manifest() const { return manifest_; }
  // The bytes of a file in the pack, or nullptr: names are looked up, never joined to a path.
  const std::string* file(const std::string& name) const;

 private:
  std::string group_;
  std::string manifest_;
  std::map<std::string, std::string> files_;
};

}  // namespace server
