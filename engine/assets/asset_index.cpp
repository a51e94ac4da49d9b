// The asset index: kinds, key rules and the index file.
#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"

namespace engine {
namespace {

// Maps asset keys to kinds and files, and reads and writes the index holding that mapping. A kind
// comes from a file's path and extension, or from its JSON content when the path says too little.
// An AssetIndex is built from a file list or from index text, and both routes go through add(),
// which rejects empty and duplicate keys. Entries stay in insertion order in entries_, while
// byKey_ holds their positions under asset space and key for find().
constexpr std::array<std::pair<AssetKind, std::string_view>, 7> kKindNames{{
    {AssetKind::Text, "text"},
    {AssetKind::Table, "table"},
    {AssetKind::Binary, "binary"},
    {AssetKind::Prefab, "prefab"},
    {AssetKind::Texture, "texture"},
    {AssetKind::Clip, "clip"},
    {AssetKind::Scene, "scene"},
}};

// Extension -> kind for files outside scenes/ and prefabs/.
constexpr std::array<std::pair<std::string_view, AssetKind>, 7> kExtensionKinds{{
    {".json", AssetKind::Table},
    {".png", AssetKind::Texture},
    {".ogg", AssetKind::Clip},
    {".wav", AssetKind::Clip},
    {".bin", AssetKind::Binary},
    {".txt", AssetKind::Text},
    {".md", AssetKind::Text},
}};

// Files in the asset tree that are not assets by key.
bool isIgnored(const std::filesystem::path& relative) {
  // An empty path has no first component. Answering true here also means assetKindForFile can
  // dereference begin() after this check.
  auto first = relative.begin();
  if (first == relative.end()) return true;
  return *first == "fonts" || relative == "index.json";
}

}  // namespace

std::string_view assetKindName(AssetKind kind) {
  for (auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return "binary";
}

std::optional<AssetKind> assetKindFromName(std::string_view name) {
  for (auto& [k, n] : kKindNames)
    if (n == name) return k;
  return std::nullopt;
}

// Kinds in one space share their keys: a texture and a clip may both be "door", but a table and a
// prefab may not.
AssetSpace assetSpaceOf(AssetKind kind) {
  if (kind == AssetKind::Texture) return AssetSpace::Pictures;
  if (kind == AssetKind::Clip) return AssetSpace::Sounds;
  return AssetSpace::Data;
}

std::optional<AssetKind> assetKindForFile(const std::filesystem::path& relative) {
  if (isIgnored(relative)) return std::nullopt;
  std::string ext = relative.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string top = relative.begin()->string();
  // The folder tests must come before the extension table, where .json means Table:
  // prefabs/door.json is a Prefab, data/door.json a Table.
  if (ext == ".json" && top == "scenes") return AssetKind::Scene;
  if (ext == ".json" && top == "prefabs") return AssetKind::Prefab;
  for (auto& [e, kind] : kExtensionKinds)
    if (e == ext) return kind;
  return std::nullopt;
}

std::optional<AssetKind> assetKindForContent(const std::string& name, std::span<const uint8_t> bytes) {
  // The "group" folder in front keeps the scenes, prefabs and fonts rules from matching a relative
  // name, so .json comes back as Table and the content decides below.
  auto kind = assetKindForFile(std::filesystem::path("group") / name);
  if (kind != AssetKind::Table) return kind;
  // A parse error gives a discarded value instead of an exception, so broken JSON fails both
  // is_object() tests and stays a Table.
  auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false, true);
  if (doc.is_object() && doc.contains("node")) return AssetKind::Prefab;
  if (doc.is_object() && doc.contains("nodes")) return AssetKind::Scene;
  return AssetKind::Table;
}

Status AssetIndex::add(AssetEntry entry) {
  auto id = std::make_pair(assetSpaceOf(entry.kind), entry.key);
  if (entry.key.empty()) return Error{"asset " + entry.file.string() + " has an empty key"};
  if (auto it = byKey_.find(id); it != byKey_.end()) {
    return Error{"duplicate asset key \"" + entry.key + "\": " + entries_[it->second].file.string() +
                 " and " + entry.file.string()};
  }
  // The size before push_back is the position the entry is about to get, so these two steps must
  // keep their order.
  byKey_.emplace(std::move(id), entries_.size());
  entries_.push_back(std::move(entry));
  return {};
}

Result<AssetIndex> AssetIndex::fromFiles(const std::vector<std::filesystem::path>& files) {
  AssetIndex index;
  std::vector<std::filesystem::path> sorted = files;
  // Sorting makes the entry order, and which duplicate is reported, independent of the order of
  // the list passed in.
  std::sort(sorted.begin(), sorted.end());
  for (const auto& f : sorted) {
    auto kind = assetKindForFile(f);
    if (!kind) continue;
    // The key is the file name without folder and last extension: ui/door.png becomes "door".
    // Equal names in different folders therefore collide within a space and end the build with an
    // error.
    if (Status s = index.add({f.stem().string(), *kind, f, {}, {}}); !s) return s.error();
  }
  return index;
}

Result<AssetIndex> AssetIndex::parse(std::string_view text, const std::string& fileName) {
  auto doc = nlohmann::json::parse(text, nullptr, false, true);
  if (!doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array()) {
    return Error{fileName + ": not an asset index ({\"assets\": [...]})"};
  }
  AssetIndex index;
  for (const auto& a : doc["assets"]) {
    // The null default makes a missing member fail is_string() just as a wrong type does, so the
    // get calls below find strings.
    if (!a.is_object() || !a.value("key", nlohmann::json()).is_string() ||
        !a.value("kind", nlohmann::json()).is_string() || !a.value("file", nlohmann::json()).is_string()) {
      return Error{fileName + ": an entry lacks key, kind or file"};
    }
    auto kind = assetKindFromName(a["kind"].get<std::string>());
    if (!kind) return Error{fileName + ": unknown kind \"" + a["kind"].get<std::string>() + "\""};
    std::filesystem::path file = a["file"].get<std::string>();
    // Whole path components are compared: "a/../b.png" is refused, "a..b.png" is accepted.
    if (file.is_absolute() || std::find(file.begin(), file.end(), "..") != file.end()) {
      return Error{fileName + ": file outside the asset folder: " + file.string()};
    }
    if (Status s = index.add({a["key"].get<std::string>(), *kind, file, {}, {}}); !s) {
      return Error{fileName + ": " + s.error().message};
    }
  }
  return index;
}

Result<AssetIndex> AssetIndex::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot read " + file.string()};
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string());
}

std::string AssetIndex::toJson() const {
  // One entry per line: readable, and a diff shows which assets changed.
  std::string out = "{\"assets\": [\n";
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    // ordered_json keeps key, kind and file in this order. An entry's group and hash are not
    // written.
    nlohmann::ordered_json entry{{"key", e.key}, {"kind", assetKindName(e.kind)}, {"file", e.file.generic_string()}};
    out += "  " + entry.dump() + (i + 1 < entries_.size() ? ",\n" : "\n");
  }
  return out + "]}\n";
}

const AssetEntry* AssetIndex::find(std::string_view key, AssetSpace space) const {
  auto it = byKey_.find(std::make_pair(space, std::string(key)));
  return it == byKey_.end() ? nullptr : &entries_[it->second];
}

}  // namespace engine
