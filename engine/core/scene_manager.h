// The loaded scenes: one root scene for the whole run, plus screen scenes loaded beside it and
// unloaded by name. Loads and unloads are asynchronous: the request returns at once, a worker
// reads and parses the file, and the scene is built, awoken and enabled on the main thread in
// the completion step of a later frame.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/scene.h"

namespace engine {

class Engine;

// The progress of an asynchronous load or unload.
struct AsyncOperation {
  bool done = false;
  bool failed = false;
  std::string error;
  std::function<void(AsyncOperation&)> onDone;
};
using AsyncHandle = std::shared_ptr<AsyncOperation>;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}
  ~SceneManager();

  // Loads the root scene synchronously (program start). Errors name the file and field.
  Status loadRoot(const std::string& name);
  // Requests a screen scene by name (its file is scenes/NAME.json in the asset folder).
  AsyncHandle loadAsync(const std::string& name);
  // Requests an unload by name; a name that is not loaded fails in a later frame.
  AsyncHandle unloadAsync(const std::string& name);
  // Builds a scene from a document at once (tests, tools).
  Result<Scene*> loadFromJson(const std::string& name, const nlohmann::json& doc, const std::string& fileName);

  // Instantiates a prefab file (path relative to the asset folder, without ".json") into
  // `parent` (nullptr: as a root of the root scene), awoken at once.
  Result<Node*> instantiate(const std::string& prefab, Node* parent);
  // The same from an already built tree (the asset service uses this).
  Node* adopt(std::shared_ptr<Node> tree, Node* parent);

  // Loaded scenes in load order (the root scene first).
  std::vector<Scene*> scenes() const;
  Scene* find(std::string_view name) const;
  Scene* root() const;
  // The first active node of that name over the loaded scenes, in scene order; or, for a path
  // with "/", the node at that path from a root of any loaded scene.
  Node* findNode(std::string_view nameOrPath) const;

  // Frame steps (called by Engine::frame).
  void runPendingStarts();
  void runUpdates(float dt);
  void destroyPending();

  // Called by Node when something is marked for destruction.
  void markDestroyed() { destroyPending_ = true; }
  void queueStart(Component* component);
  // Disables and destroys every scene, the root scene last (end of the run).
  void unloadAll();

 private:
  void activateScene(Scene& scene);
  void unloadNow(Scene& scene);
  static void sweep(std::vector<std::shared_ptr<Node>>& list);
  Result<std::unique_ptr<Scene>> build(const std::string& name, const nlohmann::json& doc, const std::string& file);

  Engine& engine_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Component*> updateList_;
  bool destroyPending_ = false;
};

}  // namespace engine
