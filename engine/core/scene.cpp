/*
 * Holds a scene's root nodes with lookups over them, and builds node trees from JSON scene and
 * prefab files. Text is read, parsed and passed to a recursive reader, which creates nodes, fills
 * their fields and attaches components and children. A prefab inside a tree goes through the same
 * steps again with its own load context, one level deeper. Failures come back as error values, and
 * the first one ends the load. Built trees belong to no scene until their roots are added to one.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/types.h"

namespace engine {

using nlohmann::json;

Scene::~Scene() {
  // Nodes can outlive the scene through other shared pointers, so the raw scene pointer is cleared
  // in each whole subtree.
  for (auto& root : roots_) root->setScene(nullptr);
}

// Only stores the node and sets the scene on its subtree. It neither detaches the node from a
// parent nor runs life-cycle calls; Node::setParent does both around this call.
void Scene::addRoot(const std::shared_ptr<Node>& node, int index) {
  if (index < 0 || index > static_cast<int>(roots_.size())) index = static_cast<int>(roots_.size());
  roots_.insert(roots_.begin() + index, node);
  node->setScene(this);
}

void Scene::removeRoot(Node* node) {
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [node](const auto& r) { return r.get() == node; }),
               roots_.end());
}

Node* Scene::findPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->name != first || root->isDestroyed()) continue;
    if (slash == std::string_view::npos) return root.get();
    // When the rest of the path is not found here, the search goes on, as another root may have
    // the same name.
    if (Node* n = root->findChild(path.substr(slash + 1))) return n;
  }
  return nullptr;
}

namespace {

Node* findActiveIn(const Node& n, std::string_view name) {
  // An inactive or destroyed node hides its whole subtree, whereas Node::findDeep also looks into
  // inactive nodes.
  if (!n.activeSelf() || n.isDestroyed()) return nullptr;
  if (n.name == name) return const_cast<Node*>(&n);
  for (const auto& child : n.children())
    if (Node* found = findActiveIn(*child, name)) return found;
  return nullptr;
}

}  // namespace

Node* Scene::findActive(std::string_view name) const {
  for (const auto& root : roots_)
    if (Node* n = findActiveIn(*root, name)) return n;
  return nullptr;
}

Result<std::string> readTextFile(const std::filesystem::path& path) {
  // Binary mode keeps line endings as they are, so byte offsets in parse errors match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path.string() + ": cannot open the file"};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{path.string() + ": read error"};
  return text.str();
}

Result<json> parseJsonFile(std::string_view text, const std::string& fileName) {
  try {
    return json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    // Syntax errors carry the byte offset; others (a number too large for any type) do not.
    size_t offset = 0;
    if (const auto* pe = dynamic_cast<const json::parse_error*>(&e)) offset = pe->byte;
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < offset && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    // Drops the library's bracketed exception id from the front of the message.
    if (size_t pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
    if (size_t pos = what.find("; "); pos != std::string::npos && offset) what = what.substr(pos + 2);
    std::string where = offset ? ":" + std::to_string(line) + ":" + std::to_string(column) : std::string();
    return Error{fileName + where + ": malformed JSON: " + what};
  }
}

namespace {

// A scene is read at depth 0 and each nested prefab adds 1. A reader at depth 16 refuses to open
// another, which stops a prefab that contains itself.
constexpr int kMaxPrefabDepth = 16;

// Reads one document. The place being read is kept in ctx_.nodePath and ctx_.field, which must be
// current before ctx_.error() is called. The builder and the context are held by reference and
// must outlive the reader.
class TreeReader {
 public:
  TreeReader(const SceneBuilder& builder, LoadContext& ctx, int depth) : builder_(builder), ctx_(ctx), depth_(depth) {}

  Result<std::shared_ptr<Node>> readNode(const json& j, const std::string& parentPath) {
    if (!j.is_object()) {
      ctx_.nodePath = parentPath;
      ctx_.field.clear();
      return ctx_.error(std::string("a node must be an object, found ") + j.type_name());
    }
    std::string name = "Node";
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string()) {
        ctx_.nodePath = parentPath;
        ctx_.field = "name";
        return ctx_.error("a node name must be a text");
      }
      name = it->get<std::string>();
    }
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx_.nodePath = path;
    ctx_.field.clear();

    std::shared_ptr<Node> node;
    if (auto it = j.find("prefab"); it != j.end()) {
      if (!it->is_string()) return fieldError("prefab", "a prefab must be named by a text");
      // The prefab is built completely, its deferred work included, before the keys of this
      // instance are applied.
      auto inst = instantiatePrefab(it->get<std::string>());
      if (!inst) return inst.error();
      node = std::move(inst.value());
      // Without a name of its own the instance takes the prefab root's name, so the path is built
      // again: "Panel/Node" becomes "Panel/Button" for a root called "Button".
      if (!j.contains("name")) name = node->name;
      path = parentPath.empty() ? name : parentPath + "/" + name;
      ctx_.nodePath = path;
      for (const char* forbidden : {"components", "children"})
        if (j.contains(forbidden)) return fieldError(forbidden, "a prefab instance cannot add components or children");
    } else {
      node = Node::create(name);
    }
    node->name = name;

    // The JSON object yields its keys in sorted order, not file order, so name and prefab had to
    // be dealt with before this loop. On a prefab instance, the remaining keys override what the
    // prefab's root had set.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      ctx_.field = key;
      Status s;
      if (key == "name" || key == "prefab") continue;
      else if (key == "active") {
        bool active = true;
        s = FieldCodec<bool>::read(*it, active, ctx_);
        node->setActive(active);  // nothing is loaded yet, so no life-cycle calls happen here
      }
      else if (key == "position") s = FieldCodec<Vec2>::read(*it, node->position, ctx_);
      else if (key == "rotation") s = FieldCodec<float>::read(*it, node->rotation, ctx_);
      else if (key == "scale") {
        // A single number scales both axes: 2 gives (2, 2).
        if (it->is_number()) node->scale = {it->get<float>(), it->get<float>()};
        else s = FieldCodec<Vec2>::read(*it, node->scale, ctx_);
      } else if (key == "size") s = FieldCodec<Vec2>::read(*it, node->size, ctx_);
      else if (key == "pivot") s = FieldCodec<Vec2>::read(*it, node->pivot, ctx_);
      else if (key == "layer") s = FieldCodec<int>::read(*it, node->layer, ctx_);
      else if (key == "components") s = readComponents(*it, *node, path);
      else if (key == "children") s = readChildren(*it, *node, path);
      else s = ctx_.error("unknown node key \"" + key + "\"");
      if (!s) return s.error();
      // Reading children moves nodePath down to them, so it is set back for the keys that follow.
      ctx_.nodePath = path;
    }
    ctx_.field.clear();
    return node;
  }

 private:
  Error fieldError(const std::string& field, const std::string& what) {
    ctx_.field = field;
    return ctx_.error(what);
  }

  Status readComponents(const json& list, Node& node, const std::string& path) {
    if (!list.is_array()) return ctx_.error("\"components\" must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      ctx_.nodePath = path;
      ctx_.field = "components[" + std::to_string(i) + "]";
      if (!c.is_object()) return ctx_.error("a component must be an object");
      auto typeIt = c.find("type");
      if (typeIt == c.end() || !typeIt->is_string()) return ctx_.error("a component needs a \"type\" text");
      std::string typeName = typeIt->get<std::string>();
      const ComponentType* type = TypeRegistry::instance().find(typeName);
      if (!type) return ctx_.error("unknown component type \"" + typeName + "\"");
      auto component = type->create();
      // Fields that the JSON leaves out keep the values create() gave them. An unknown key is an
      // error, so a misspelt field does not pass unnoticed.
      for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "type") continue;
        ctx_.field = typeName + "." + it.key();
        const FieldInfo* field = type->findField(it.key());
        if (!field) return ctx_.error("unknown field \"" + it.key() + "\" of component " + typeName);
        if (Status s = field->read(*component, *it, ctx_); !s) return s;
      }
      // Attached only after all its fields were read. The node is in no loaded scene yet, so
      // addComponent() does not awake it.
      node.addComponent(std::move(component));
    }
    return {};
  }

  Status readChildren(const json& list, Node& node, const std::string& path) {
    if (!list.is_array()) return ctx_.error("\"children\" must be a list");
    for (const auto& childJson : list) {
      // Recursion finishes the child's whole subtree before it is attached. On an error the partly
      // built nodes are released with their shared pointers.
      auto child = readNode(childJson, path);
      if (!child) return child.error();
      node.addChild(child.value());
    }
    return {};
  }

  Result<std::shared_ptr<Node>> instantiatePrefab(const std::string& name) {
    if (depth_ >= kMaxPrefabDepth) return ctx_.error("prefab \"" + name + "\" nests too deep (a prefab that contains itself?)");
    auto built = builder_.buildPrefabFile(name, depth_ + 1);
    // Each level puts its prefab's name before the inner message, so an error deep down shows the
    // chain of prefabs that led to it.
    if (!built) return ctx_.error("prefab \"" + name + "\": " + built.error().message);
    return built;
  }

  const SceneBuilder& builder_;
  LoadContext& ctx_;
  int depth_;
};

}  // namespace

Result<std::vector<std::shared_ptr<Node>>> SceneBuilder::buildScene(const json& doc, const std::string& fileName) const {
  LoadContext ctx(fileName);
  if (!doc.is_object()) return ctx.error("a scene file must be an object {\"nodes\": [...]}");
  // Rejects other top-level keys, so a misspelt "nodes" is named in the error.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "nodes") return ctx.error("unknown key \"" + it.key() + "\" (a scene file holds \"nodes\")");
  auto nodes = doc.find("nodes");
  if (nodes == doc.end() || !nodes->is_array()) return ctx.error("a scene file needs a \"nodes\" list");
  TreeReader reader(*this, ctx, 0);
  std::vector<std::shared_ptr<Node>> roots;
  for (const auto& n : *nodes) {
    auto node = reader.readNode(n, "");
    if (!node) return node.error();
    roots.push_back(node.value());
  }
  // The context gets all roots before resolveDeferred() runs, so that step has the complete tree
  // and not just the part read so far.
  for (auto& r : roots) ctx.roots.push_back(r.get());
  if (Status s = ctx.resolveDeferred(); !s) return s.error();
  return roots;
}

Result<std::shared_ptr<Node>> SceneBuilder::buildPrefab(const json& doc, const std::string& fileName) const {
  return buildPrefabAt(doc, fileName, 0);
}

Result<std::shared_ptr<Node>> SceneBuilder::buildPrefabAt(const json& doc, const std::string& fileName, int depth) const {
  LoadContext ctx(fileName);
  // The object test comes first and the key test before the read below, because looking up a
  // missing key in a const JSON object is not allowed.
  if (!doc.is_object() || !doc.contains("node") || doc.size() != 1)
    return ctx.error("a prefab file must be an object {\"node\": {...}}");
  TreeReader reader(*this, ctx, depth);
  auto node = reader.readNode(doc["node"], "");
  if (!node) return node.error();
  ctx.roots.push_back(node.value().get());
  if (Status s = ctx.resolveDeferred(); !s) return s.error();
  return node;
}

Result<std::shared_ptr<Node>> SceneBuilder::buildPrefabFile(const std::string& name, int depth) const {
  // The name is taken relative to assetDir and without its extension: "Button" opens Button.json
  // there.
  std::filesystem::path file = assetDir / (name + ".json");
  auto text = readTextFile(file);
  if (!text) return text.error();
  auto doc = parseJsonFile(text.value(), file.string());
  if (!doc) return doc.error();
  return buildPrefabAt(doc.value(), file.string(), depth);
}

}  // namespace engine
