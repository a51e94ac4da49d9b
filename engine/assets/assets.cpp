// The asset service: loads by key on the work queue, completions on the main thread.
#include "engine/assets/assets.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/assets/sha256.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Serves assets by key: a request is looked up in the index, read and decoded on a worker, and
// finished on the main thread through the AssetLoad handle its caller already holds. start()
// carries every load: its job fills a shared Loaded without touching the Assets object, and its
// completion moves the result into the handle or builds a prefab's nodes. alive_ tells late
// callbacks that the service is gone. loaded_ counts successful loads until they are released, and
// instances_ tracks prefab roots without owning them.
Result<std::vector<uint8_t>> readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return Error{"cannot read " + file.string()};
  std::streamoff size = in.tellg();
  if (size < 0) return Error{"cannot read " + file.string()};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  // An empty file skips the read and yields an empty vector, not an error.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    return Error{"cannot read " + file.string()};
  }
  return bytes;
}

AssetIndex readIndex(const std::filesystem::path& assetDir) {
  std::error_code ec;
  if (!std::filesystem::exists(assetDir / "index.json", ec)) {
    // An asset folder without an index (a test's own folder) simply has no assets by key.
    log::debug("assets: no index in ", assetDir.string());
    return {};
  }
  auto index = AssetIndex::load(assetDir / "index.json");
  if (!index) {
    log::error("assets: ", index.error().message, "; only downloaded content can be loaded");
    return {};
  }
  return std::move(index.value());
}

// What a worker hands to the completion.
struct Loaded {
  // Non-empty marks a failed load; the completion tests it before using the other fields.
  std::string error;
  std::shared_ptr<std::vector<uint8_t>> bytes;
  TexturePtr texture;
  std::shared_ptr<void> object;
  nlohmann::json prefab;
};

}  // namespace

Assets::Assets(Engine& engine) : Assets(engine, readIndex(engine.assetDir())) {}

Assets::Assets(Engine& engine, AssetIndex index)
    : engine_(engine), index_(std::move(index)), alive_(std::make_shared<bool>(true)) {
  engine_.provide<Assets>(this);
}

Assets::~Assets() {
  *alive_ = false;
  // Another Assets may have been provided since, so the service is withdrawn only while it is
  // still this one.
  if (engine_.service<Assets>() == this) engine_.provide<Assets>(nullptr);
}

const AssetEntry* Assets::find(std::string_view key, AssetKind kind) const {
  // The kind only picks the space, so asking for Text can return a Table or Prefab entry. A caller
  // that needs an exact kind must check it, as start() does for prefabs.
  return index_.find(key, assetSpaceOf(kind));
}

std::filesystem::path Assets::pathOf(const AssetEntry& entry) const {
  return entry.file.is_absolute() ? entry.file : engine_.assetDir() / entry.file;
}

void Assets::setDecoder(AssetKind kind, Decoder decoder) {
  decoders_[static_cast<int>(kind)] = std::move(decoder);
}

void Assets::mountGroup(const std::string& group, const std::vector<AssetEntry>& entries) {
  for (const auto& e : entries) {
    const AssetEntry* have = index_.find(e.key, assetSpaceOf(e.kind));
    // Mounting a group again is silent. A key already taken by an entry outside the group keeps
    // that entry, and the clash is logged.
    if (have && have->group == group) continue;  // mounted before
    if (Status s = index_.add(e); !s) log::warn("assets: group ", group, ": ", s.error().message);
  }
}

AssetHandle Assets::loadData(const std::string& key) {
  return start(key, AssetKind::Text, nullptr, false);
}
AssetHandle Assets::loadTexture(const std::string& key) {
  return start(key, AssetKind::Texture, nullptr, false);
}
AssetHandle Assets::loadClip(const std::string& key) {
  return start(key, AssetKind::Clip, nullptr, false);
}
AssetHandle Assets::instantiate(const std::string& key, Node* parent) {
  // hasParent is kept apart from the Ref because a parent destroyed during the load leaves a null
  // Ref, which would look like a request without a parent.
  return start(key, AssetKind::Prefab, parent ? parent->ref() : Ref<Node>(), parent != nullptr);
}

void Assets::fail(const AssetHandle& load, std::string why) {
  log::warn("assets: ", why);
  // The outcome is stored before onDone runs, so the callback sees a finished load. loaded_ is not
  // raised, which matches release() refusing failed loads.
  load->error = std::move(why);
  load->failed = true;
  load->done = true;
  if (load->onDone) load->onDone(*load);
}

AssetHandle Assets::start(const std::string& key, AssetKind wanted, Ref<Node> parent, bool hasParent) {
  auto load = std::make_shared<AssetLoad>();
  load->key = key;
  load->kind = wanted;
  std::weak_ptr<bool> alive = alive_;

  const AssetEntry* entry = find(key, wanted);
  std::string refusal;
  if (!entry) refusal = "no " + std::string(assetKindName(wanted)) + " asset \"" + key + "\"";
  else if (wanted == AssetKind::Prefab && entry->kind != AssetKind::Prefab)
    refusal = "asset \"" + key + "\" is a " + std::string(assetKindName(entry->kind)) + ", not a prefab";
  if (!refusal.empty()) {
    // Still completes in a later frame, like every load.
    engine_.work().postToMain([this, alive, load, refusal] {
      // The flag is tested first because `this` may be gone by the time the callback runs.
      if (alive.lock() && *alive.lock()) fail(load, refusal);
    });
    return load;
  }

  // From here the entry's own kind counts, not the wanted one: loadData on a table reports Table
  // and uses the decoder set for Table.
  load->kind = entry->kind;
  AssetKind kind = entry->kind;
  std::filesystem::path file = pathOf(*entry);
  std::string name = entry->group.empty() ? entry->file.generic_string() : entry->group + "/" + key;
  std::string expectedHash = entry->sha256;
  Decoder decoder;
  // Copied so that the worker does not read decoders_, and a later setDecoder leaves this load as
  // it was.
  if (auto it = decoders_.find(static_cast<int>(kind)); it != decoders_.end()) decoder = it->second;
  auto out = std::make_shared<Loaded>();

  // loadData of a prefab gives its bytes; only instantiate builds it.
  bool instantiating = wanted == AssetKind::Prefab;
  auto job = [out, file, name, kind, expectedHash, decoder, instantiating] {
    auto bytes = readWhole(file);
    if (!bytes) {
      out->error = bytes.error().message;
      return;
    }
    // The hash covers the raw file, so it is compared before any decoding; entries without one
    // skip the check.
    if (!expectedHash.empty() && sha256Hex(*bytes) != expectedHash) {
      out->error = name + ": the cached file does not match its hash; download the group again";
      return;
    }
    // Textures return from this branch, so a decoder set for Texture is not consulted and the
    // handle gets no bytes.
    if (kind == AssetKind::Texture) {
      auto bitmap = decodePng(*bytes, name);
      if (!bitmap) {
        out->error = bitmap.error().message;
        return;
      }
      out->texture = Texture::fromBitmap(std::move(bitmap.value()));
      out->texture->name = name;
      return;
    }
    if (instantiating) {
      auto doc = parseJsonFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name);
      if (!doc) {
        out->error = doc.error().message;
        return;
      }
      out->prefab = std::move(doc.value());
      return;
    }
    // A decoded object comes in addition to the bytes, and the decoder has to run before they are
    // moved out below.
    if (decoder) {
      auto object = decoder(*bytes, name);
      if (!object) {
        out->error = object.error().message;
        return;
      }
      out->object = std::move(object.value());
    }
    out->bytes = std::make_shared<std::vector<uint8_t>>(std::move(bytes.value()));
  };

  auto completion = [this, alive, load, out, name, parent, hasParent, instantiating] {
    auto flag = alive.lock();
    if (!flag || !*flag) return;
    if (!out->error.empty()) return fail(load, out->error);
    if (instantiating) {
      Node* p = parent.get();
      if (hasParent && !p) return fail(load, name + ": the parent was destroyed before the instance arrived");
      SceneBuilder builder{engine_.assetDir()};
      auto tree = builder.buildPrefab(out->prefab, name);
      if (!tree) return fail(load, tree.error().message);
      std::shared_ptr<Node> root = tree.value();
      engine_.scenes().adopt(root, p);
      instances_[root.get()] = root;
      load->instance = root->ref();
    } else {
      load->bytes = std::move(out->bytes);
      load->texture = std::move(out->texture);
      load->object = std::move(out->object);
    }
    // Counted and marked done before the callback, so onDone can already release the load.
    ++loaded_;
    load->done = true;
    if (load->onDone) load->onDone(*load);
  };

  engine_.work().post(std::move(job), std::move(completion));
  return load;
}

bool Assets::release(const AssetHandle& load) {
  if (!load || !load->done || load->failed || load->released) return false;
  // An instance is recognised by having no payload. An empty data file still has a non-null bytes
  // pointer, so it is not mistaken for one.
  bool isInstance = !load->bytes && !load->texture && !load->object;
  if (isInstance) {
    Node* node = load->instance.get();
    // releaseInstance lowers loaded_ itself, so only the other branch does it here.
    if (!node || !releaseInstance(node)) return false;
  } else {
    --loaded_;
  }
  load->bytes.reset();
  load->texture.reset();
  load->object.reset();
  load->instance.reset();
  load->released = true;
  return true;
}

bool Assets::releaseInstance(Node* node) {
  if (!node) return false;
  auto it = instances_.find(node);
  if (it == instances_.end()) return false;
  // Locked before node is dereferenced: an expired entry means the address is stale, and the test
  // below then stops before isDestroyed().
  auto alive = it->second.lock();
  // Erased whatever the outcome, so a second call with the same pointer finds nothing and loaded_
  // falls once per instance.
  instances_.erase(it);
  // A pointer we no longer track (the tree was destroyed elsewhere) is not ours to touch.
  if (!alive || alive.get() != node || node->isDestroyed()) {
    --loaded_;
    return false;
  }
  node->destroy();
  --loaded_;
  return true;
}

}  // namespace engine
