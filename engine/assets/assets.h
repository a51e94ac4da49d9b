// Assets by key: the index of the built assets, asynchronous loads and prefab instantiation by
// key, and content groups downloaded from the server into the cache folder.
//
// Key convention
//   An asset's key is its file's stem: the file name without folder and extension
//   ("prefabs/Answer1.json" is "Answer1", "strings/string.json" is "string", "art/bg101.png"
//   is the picture "bg101"). Keys are unique within one of three namespaces, chosen by kind:
//     data      text, JSON table, binary, prefab, scene  (loadData, instantiate)
//     pictures  texture                                  (loadTexture)
//     sounds    clip                                     (loadClip)
//   so the prefab "chara3" and the picture "chara3" it shows may share a stem, while two data
//   files with one stem anywhere under the asset tree are a build error.
//
//   The kind of a built file follows from its folder and extension:
//     scenes/*.json  scene     prefabs/*.json  prefab     other *.json  JSON table
//     *.png          texture   *.ogg, *.wav    clip       *.bin         binary
//     *.txt, *.md    text
//   A content group's files are flat names; a group JSON file is a prefab when it holds an
//   object with "node", a scene with "nodes", and a JSON table otherwise.
//
// Index file: ASSET_DIR/index.json, written at build time by the asset index tool:
//   {"assets": [{"key": "string", "kind": "table", "file": "strings/string.json"}, ...]}
//
// Loads (threading): requests are made on the main thread and return a handle at once. A worker
// reads and decodes the file; the completion (handle->done, onDone) runs on the main thread in
// the completion stage of a later frame, never in the frame of the request. A missing key, an
// unreadable or undecodable file completes the same way with `failed` set and one log line; a
// load never blocks and never throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/result.h"
#include "engine/render/render.h"

namespace engine {

class Engine;
class Node;
class HttpClient;
struct HttpReply;

// ---------------------------------------------------------------------------------------------
// Kinds and the index

enum class AssetKind { Text, Table, Binary, Prefab, Texture, Clip, Scene };

// "text", "table", "binary", "prefab", "texture", "clip", "scene".
std::string_view assetKindName(AssetKind kind);
std::optional<AssetKind> assetKindFromName(std::string_view name);
// The kind of a built file from its path relative to the asset folder; none for files that are
// not assets (fonts, the index itself).
std::optional<AssetKind> assetKindForFile(const std::filesystem::path& relative);
// The kind of a content-group file from its name and bytes (see the key convention).
std::optional<AssetKind> assetKindForContent(const std::string& name, std::span<const uint8_t> bytes);

enum class AssetSpace { Data, Pictures, Sounds };
AssetSpace assetSpaceOf(AssetKind kind);

struct AssetEntry {
  std::string key;
  AssetKind kind = AssetKind::Binary;
  std::filesystem::path file;  // relative to the asset folder, or absolute (group files)
  std::string sha256;          // group files: the verified hash, re-checked on every load
  std::string group;           // the content group it came from, "" for built-in assets
};

class AssetIndex {
 public:
  // Adds an entry; a key already taken in the entry's namespace is an error naming both files.
  Status add(AssetEntry entry);
  // Builds an index from files relative to the asset folder (the build tool). Files of no
  // asset kind are skipped; duplicate keys are errors.
  static Result<AssetIndex> fromFiles(const std::vector<std::filesystem::path>& files);
  static Result<AssetIndex> parse(std::string_view text, const std::string& fileName);
  static Result<AssetIndex> load(const std::filesystem::path& file);
  std::string toJson() const;

  const AssetEntry* find(std::string_view key, AssetSpace space) const;
  size_t size() const { return entries_.size(); }
  const std::vector<AssetEntry>& entries() const { return entries_; }

 private:
  std::vector<AssetEntry> entries_;
  std::map<std::pair<AssetSpace, std::string>, size_t, std::less<>> byKey_;
};

// ---------------------------------------------------------------------------------------------
// Loads

struct AssetLoad {
  std::string key;
  AssetKind kind = AssetKind::Binary;
  bool done = false;
  bool failed = false;
  bool released = false;
  std::string error;

  std::shared_ptr<const std::vector<uint8_t>> bytes;  // the file (every kind but textures)
  TexturePtr texture;                                 // textures
  std::shared_ptr<void> object;                       // what a registered decoder made (clips)
  Ref<Node> instance;                                 // instantiate

  std::string_view text() const {
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                 : std::string_view();
  }
  // Runs once on the main thread when the load has finished, successfully or not.
  std::function<void(AssetLoad&)> onDone;
};
using AssetHandle = std::shared_ptr<AssetLoad>;

// The asset service. Construct one with the engine: it reads ASSET_DIR/index.json (without
// one there are no built-in assets; a broken one is logged as an error) and provides itself as
// engine.service<Assets>().
class Assets {
 public:
  explicit Assets(Engine& engine);
  Assets(Engine& engine, AssetIndex index);
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  const AssetIndex& index() const { return index_; }
  const AssetEntry* find(std::string_view key, AssetKind kind) const;
  // Where an entry's file is.
  std::filesystem::path pathOf(const AssetEntry& entry) const;

  // Any data asset (text, table, binary, prefab, scene) as bytes; text() reads it as text.
  AssetHandle loadData(const std::string& key);
  AssetHandle loadTexture(const std::string& key);
  // The clip's file bytes, plus `object` when a clip decoder is registered.
  AssetHandle loadClip(const std::string& key);
  // Builds the prefab `key` and attaches it under `parent` (nullptr: a root of the root scene),
  // awoken as instantiated trees are. A parent destroyed before completion fails the load.
  AssetHandle instantiate(const std::string& key, Node* parent);

  // Releases what a finished load holds (bytes, texture, decoded object; the instance of an
  // instantiation is destroyed). False, and nothing done, when the handle is not a finished
  // successful load of this service or was released already.
  bool release(const AssetHandle& load);
  // Destroys an instance made by instantiate. False when `node` was not made that way (or is
  // already released or gone): the caller then destroys it itself.
  bool releaseInstance(Node* node);
  // Successful loads not yet released (instances included).
  int loadedCount() const { return loaded_; }

  // A decoder for a kind (clips: the audio layer's); runs on a worker thread.
  using Decoder =
      std::function<Result<std::shared_ptr<void>>(std::span<const uint8_t> bytes, const std::string& name)>;
  void setDecoder(AssetKind kind, Decoder decoder);

  // Adds a verified content group's files (ContentGroups does this). A key that a built-in
  // asset already has stays built-in, with a warning.
  void mountGroup(const std::string& group, const std::vector<AssetEntry>& entries);

 private:
  AssetHandle start(const std::string& key, AssetKind kind, Ref<Node> parent, bool hasParent);
  void fail(const AssetHandle& load, std::string why);

  Engine& engine_;
  AssetIndex index_;
  std::unordered_map<int, Decoder> decoders_;
  std::unordered_map<Node*, std::weak_ptr<Node>> instances_;
  int loaded_ = 0;
  std::shared_ptr<bool> alive_;  // lets late completions see that the service is gone
};

// ---------------------------------------------------------------------------------------------
// Content groups

// One file of a group's manifest.
struct GroupFile {
  std::string name;  // a flat file name: letters, digits, ".", "_", "-"; not starting with "."
  uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

// Parses {"group": NAME, "files": [{"name", "size", "sha256"}, ...]}; an unsafe name, a wrong
// group, a missing field or a malformed hash is an error.
Result<std::vector<GroupFile>> parseGroupManifest(std::string_view text, const std::string& group);

struct GroupOperation {
  std::string group;
  bool done = false;
  bool failed = false;
  std::string error;
  uint64_t bytesToDownload = 0;  // downloadSize: bytes still to fetch (0: all in the cache)
  float progress = 0;            // download: fraction done, 0..1, updated every frame
  std::function<void(GroupOperation&)> onDone;
};
using GroupHandle = std::shared_ptr<GroupOperation>;

// Content groups on the server: GET BASE/content/GROUP/manifest.json and BASE/content/GROUP/NAME.
// Files are cached under CACHE/GROUP/ (CACHE defaults to the platform cache folder's
// "content"). A file is used only after its size and SHA-256 match the manifest; partial
// downloads are kept as CACHE/GROUP/partial/HASH.part and resumed by a Range request (or
// restarted from zero when the server sends the whole file); a file that fails its check is
// deleted, so the next attempt starts it over. Main thread only.
class ContentGroups {
 public:
  ContentGroups(Engine& engine, Assets& assets, HttpClient& http, std::string baseUrl,
                std::filesystem::path cacheRoot = {});
  ~ContentGroups();
  ContentGroups(const ContentGroups&) = delete;
  ContentGroups& operator=(const ContentGroups&) = delete;

  // Asks the server for the manifest and answers how many bytes are still to download.
  GroupHandle downloadSize(const std::string& group);
  // Downloads and verifies every file not yet in the cache, then serves the group's keys. While
  // a download of the group runs, a second call returns the running operation.
  GroupHandle download(const std::string& group);
  // Serves a group already complete in the cache (start-up, no network). False when the cache
  // holds no complete verified copy.
  bool mountCached(const std::string& group);
  const std::filesystem::path& cacheRoot() const { return cacheRoot_; }

 private:
  struct Download;
  void fetchManifest(const std::string& group, std::function<void(Result<std::vector<GroupFile>>)> done);
  void nextFile(const std::shared_ptr<Download>& d);
  void verifyFile(const std::shared_ptr<Download>& d);
  void finish(const std::shared_ptr<Download>& d, std::string error);
  std::vector<AssetEntry> entriesFor(const std::string& group, const std::vector<GroupFile>& files) const;

  Engine& engine_;
  Assets& assets_;
  HttpClient& http_;
  std::string baseUrl_;
  std::filesystem::path cacheRoot_;
  std::vector<std::shared_ptr<Download>> active_;
  int hook_ = 0;
  std::shared_ptr<bool> alive_;
};

}  // namespace engine
