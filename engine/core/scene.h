// Scenes and prefabs: trees of nodes read from JSON files (comments allowed).
//
// Scene file:  {"nodes": [NODE, ...]}           Prefab file: {"node": NODE}
// NODE:        {"name": "Panel", "active": true, "position": [x, y], "rotation": deg,
//               "scale": [x, y] | s, "size": [w, h], "pivot": [x, y], "layer": n,
//               "components": [{"type": "Image", FIELD: VALUE, ...}, ...],
//               "children": [NODE, ...]}
//   or an instance of a prefab: {"prefab": "prefabs/Button", ...overrides of the keys above
//               except "components" and "children"}
// Unknown keys, unknown component types, unknown fields, type mismatches and references that do
// not resolve are load errors naming the file, the node path and the field.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/node.h"
#include "engine/core/result.h"

namespace engine {

class Engine;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<std::shared_ptr<Node>>& roots() const { return roots_; }
  Engine* engine() const { return engine_; }
  bool isLoaded() const { return loaded_; }

  void addRoot(const std::shared_ptr<Node>& node, int index = -1);
  void removeRoot(Node* node);
  // A path of names from a root ("Canvas/Panel/Button").
  Node* findPath(std::string_view path) const;
  // The first active node of that name, depth-first in tree order.
  Node* findActive(std::string_view name) const;

 private:
  friend class SceneManager;
  friend class Node;
  std::string name_;
  std::vector<std::shared_ptr<Node>> roots_;
  Engine* engine_ = nullptr;
  bool loaded_ = false;
};

// Reads a file whole. A missing or unreadable file is an error naming it.
Result<std::string> readTextFile(const std::filesystem::path& path);
// Parses JSON with comments; errors name the file, line and column.
Result<nlohmann::json> parseJsonFile(std::string_view text, const std::string& fileName);

// Builds node trees from parsed scene or prefab documents. Prefab instances inside a document
// are looked up in the asset folder. References are resolved before the call returns; no
// component is awoken yet.
struct SceneBuilder {
  std::filesystem::path assetDir;

  Result<std::vector<std::shared_ptr<Node>>> buildScene(const nlohmann::json& doc, const std::string& fileName) const;
  Result<std::shared_ptr<Node>> buildPrefab(const nlohmann::json& doc, const std::string& fileName) const;
  // Reads assetDir/NAME.json and builds it as a prefab.
  Result<std::shared_ptr<Node>> buildPrefabFile(const std::string& name, int depth = 0) const;

 private:
  Result<std::shared_ptr<Node>> buildPrefabAt(const nlohmann::json& doc, const std::string& fileName, int depth) const;
};

}  // namespace engine
