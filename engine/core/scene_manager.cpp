/*
 * Holds the loaded scenes in load order, the front one being the root, and drives them through
 * loading, frame steps and unloading. Synchronous and asynchronous loads both end in loadFromJson,
 * which builds the node trees, lists the scene and then activates it. In the asynchronous path the
 * worker job touches only the file and a shared parse result; scenes_ is changed in the completion
 * step. Nodes marked as destroyed stay in their trees until destroyPending sweeps them out.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

using nlohmann::json;

SceneManager::~SceneManager() { unloadAll(); }

void SceneManager::unloadAll() {
  // Screens first, the root scene last, as at the end of a run.
  while (!scenes_.empty()) {
    // unloadNow erases the scene it is given, which is what makes this loop end.
    unloadNow(*scenes_.back());
  }
}

// Leaves scenes_ untouched, so a document that fails to build has no effect on the loaded scenes.
Result<std::unique_ptr<Scene>> SceneManager::build(const std::string& name, const json& doc, const std::string& file) {
  SceneBuilder builder{engine_.assetDir()};
  auto roots = builder.buildScene(doc, file);
  if (!roots) return roots.error();
  auto scene = std::make_unique<Scene>(name);
  scene->engine_ = &engine_;
  for (auto& r : roots.value()) scene->addRoot(r);
  return scene;
}

void SceneManager::activateScene(Scene& scene) {
  scene.loaded_ = true;
  // Walks a copy, because components awoken here may add or remove roots. The copied pointers also
  // keep each node alive until its turn.
  auto roots = scene.roots_;
  for (auto& r : roots)
    if (r->activeSelf()) r->propagateActivation(true);
}

Result<Scene*> SceneManager::loadFromJson(const std::string& name, const json& doc, const std::string& fileName) {
  auto scene = build(name, doc, fileName);
  if (!scene) return scene.error();
  Scene* raw = scene.value().get();
  // Listed before activation, so find and root already see the scene while its components awake.
  // Moving the unique_ptr does not move the Scene, so raw stays valid.
  scenes_.push_back(std::move(scene.value()));
  activateScene(*raw);
  return raw;
}

namespace {

std::filesystem::path sceneFile(const Engine& e, const std::string& name) {
  return e.assetDir() / "scenes" / (name + ".json");
}

// Carries the parse result from the worker to the completion step; both lambdas share ownership of
// it.
struct ParsedFile {
  Result<json> doc = Error{};
};

}  // namespace

Status SceneManager::loadRoot(const std::string& name) {
  auto file = sceneFile(engine_, name);
  auto text = readTextFile(file);
  if (!text) return text.error();
  auto doc = parseJsonFile(text.value(), file.string());
  if (!doc) return doc.error();
  auto scene = loadFromJson(name, doc.value(), file.string());
  if (!scene) return scene.error();
  return {};
}

AsyncHandle SceneManager::loadAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  auto file = sceneFile(engine_, name);
  auto parsed = std::make_shared<ParsedFile>();
  engine_.work().post(
      [file, parsed] {
        auto text = readTextFile(file);
        if (!text) {
          parsed->doc = text.error();
          return;
        }
        parsed->doc = parseJsonFile(text.value(), file.string());
      },
      [this, name, file, parsed, op] {
        // An empty text means success. The result fields are all set before onDone runs, so the
        // callback can read them.
        auto finish = [&](std::string error) {
          op->done = true;
          op->failed = !error.empty();
          op->error = std::move(error);
          if (op->failed) log::error("scene \"", name, "\" failed to load: ", op->error);
          if (op->onDone) op->onDone(*op);
        };
        if (!parsed->doc) return finish(parsed->doc.error().message);
        auto scene = loadFromJson(name, parsed->doc.value(), file.string());
        finish(scene ? std::string() : scene.error().message);
      });
  return op;
}

// The name is looked up when the posted step runs, not at the request, so a load that completes in
// between is found.
AsyncHandle SceneManager::unloadAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  engine_.work().postToMain([this, name, op] {
    Scene* scene = find(name);
    op->done = true;
    // The front scene is refused because erasing it would turn the next screen scene into root().
    if (!scene || scene == root()) {
      op->failed = true;
      op->error = scene ? "the root scene cannot be unloaded" : "no loaded scene \"" + name + "\"";
      log::error("scene unload: ", op->error);
    } else {
      unloadNow(*scene);
    }
    if (op->onDone) op->onDone(*op);
  });
  return op;
}

void SceneManager::unloadNow(Scene& scene) {
  // What the scene queued to be written (saves) is written while the objects that hold it
  // still exist.
  if (!engine_.flush())
    log::error("scene ", scene.name(), ": saves still queued after ", Engine::kFlushLimit.count(),
               " s at unload; the newest changes may not be on disk");
  auto roots = scene.roots_;
  for (auto& r : roots) r->destroyNow();
  // Erasing frees the Scene, so the reference must not be used after this.
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
  if (it != scenes_.end()) scenes_.erase(it);
}

Result<Node*> SceneManager::instantiate(const std::string& prefab, Node* parent) {
  SceneBuilder builder{engine_.assetDir()};
  auto tree = builder.buildPrefabFile(prefab);
  if (!tree) return tree.error();
  return adopt(std::move(tree.value()), parent);
}

Node* SceneManager::adopt(std::shared_ptr<Node> tree, Node* parent) {
  Node* raw = tree.get();
  if (parent) {
    parent->addChild(tree);
  } else if (Scene* r = root()) {
    r->addRoot(tree);
    if (r->isLoaded() && tree->activeSelf()) tree->propagateActivation(true);
  }
  return raw;
}

std::vector<Scene*> SceneManager::scenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_) out.push_back(s.get());
  return out;
}

// When two scenes share a name the earlier loaded one is returned, so unloadAsync takes that one
// first.
Scene* SceneManager::find(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::root() const { return scenes_.empty() ? nullptr : scenes_.front().get(); }

// The slash alone picks the search: "Canvas/Panel" is followed from the roots, "Panel" is looked
// for among active nodes.
Node* SceneManager::findNode(std::string_view nameOrPath) const {
  bool isPath = nameOrPath.find('/') != std::string_view::npos;
  for (const auto& s : scenes_) {
    Node* n = isPath ? s->findPath(nameOrPath) : s->findActive(nameOrPath);
    if (n) return n;
  }
  return nullptr;
}

// Queues a Ref, so a component destroyed before its turn reads as null and is skipped.
void SceneManager::queueStart(Component* component) { pendingStarts_.push_back(component->ref()); }

// Each round drains one batch, and starts queued meanwhile go into the next. After 64 rounds the
// rest waits for the next call, so components that keep queueing others cannot hang the frame.
void SceneManager::runPendingStarts() {
  // Components awoken by a start also start in this frame.
  for (int round = 0; round < 64 && !pendingStarts_.empty(); ++round) {
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& ref : batch) {
      Component* c = ref.get();
      // A component that is inactive or disabled now leaves the queue unstarted and has to be
      // queued again to start.
      if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
      // Set before the call, so a component queued twice still starts once.
      c->started_ = true;
      c->start();
    }
  }
}

namespace {

// Lists a node's components before those of its children. An inactive or destroyed node cuts off
// its whole subtree.
void collectUpdates(const Node& n, std::vector<Component*>& out) {
  if (!n.activeSelf() || n.isDestroyed()) return;
  for (const auto& c : n.components())
    if (c->enabled() && c->started()) out.push_back(c.get());
  for (const auto& child : n.children()) collectUpdates(*child, out);
}

}  // namespace

void SceneManager::runUpdates(float dt) {
  // Destruction is deferred to destroyPending, so the collected pointers stay valid here.
  updateList_.clear();
  for (const auto& s : scenes_)
    for (const auto& r : s->roots_) collectUpdates(*r, updateList_);
  // Tested again because an earlier update in this pass may have disabled the component or its
  // node.
  for (Component* c : updateList_)
    if (c->isActiveAndEnabled()) c->update(dt);
}

// Destroys marked nodes below `list`, removing them from it.
void SceneManager::sweep(std::vector<std::shared_ptr<Node>>& list) {
  // The index moves on only past a kept node. In [A, X, B] with X marked, erasing index 1 shifts B
  // into it, and B is tested next.
  for (size_t i = 0; i < list.size();) {
    if (list[i]->destroyed_) {
      // This copy keeps the node alive after the erase, so destroyNow runs once the node is out of
      // the list.
      auto doomed = list[i];
      list.erase(list.begin() + static_cast<long>(i));
      doomed->destroyNow();
      continue;
    }
    sweep(list[i]->children_);
    ++i;
  }
}

void SceneManager::destroyPending() {
  if (!destroyPending_) return;
  // Cleared before the sweep, so a node marked during it raises the flag again for the next call.
  destroyPending_ = false;
  for (const auto& s : scenes_) sweep(s->roots_);
}

}  // namespace engine
