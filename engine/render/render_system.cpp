/*
 * Turns the active cameras into pictures once per frame, in a hook on the engine's Render stage.
 * Cameras are gathered from the loaded scenes in depth order, and each one's drawing is first
 * recorded into a DrawList, with node masks and layers applied on the way. The recorded lists are
 * then hashed and compared with the previous frame, and only if something may differ are they
 * played onto surfaces from the current RenderDevice. Recording therefore has to finish for every
 * camera before the first list is played.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/camera_component.h"

namespace engine {

Affine DrawContext::nodeToTarget(const Node& node) const { return worldToTarget * node.worldMatrix(); }

namespace {

// Parents come before their children, and an inactive or destroyed node hides its whole subtree.
void collectCameras(Node& node, std::vector<Camera*>& out) {
  if (!node.activeSelf() || node.isDestroyed()) return;
  for (const auto& c : node.components())
    if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled()) out.push_back(cam);
  for (const auto& child : node.children()) collectCameras(*child, out);
}

}  // namespace

std::vector<Camera*> activeCameras(Engine& engine) {
  std::vector<Camera*> out;
  for (Scene* scene : engine.scenes().scenes()) {
    if (!scene->isLoaded()) continue;
    for (const auto& root : scene->roots()) collectCameras(*root, out);
  }
  // Lower depth draws first; the stable sort keeps cameras of equal depth in scene and hierarchy
  // order, so overlaps do not flicker between frames.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

RenderSystem::RenderSystem(Engine& engine, Bitmap& framebuffer)
    : engine_(engine), framebuffer_(framebuffer), software_(framebuffer) {
  // The hook captures this, so the destructor has to remove it.
  hook_ = engine_.addHook(Stage::Render, [this](Engine&) { render(); });
  engine_.provide<RenderSystem>(this);
}

RenderSystem::~RenderSystem() {
  engine_.removeHook(hook_);
  // Withdraws the service only if it is still this object; another RenderSystem may have
  // registered since.
  if (engine_.service<RenderSystem>() == this) engine_.provide<RenderSystem>(nullptr);
}

std::vector<Camera*> RenderSystem::cameras() const { return activeCameras(engine_); }

namespace {

// The pixels whose centres lie in the bounding box of the node's rectangle on the target.
IntRect maskRect(const Node& node, const DrawContext& context) {
  Affine m = context.nodeToTarget(node);
  Rect r = node.localRect();
  Vec2 c[4] = {m.apply({r.x, r.y}), m.apply({r.right(), r.y}), m.apply({r.x, r.top()}), m.apply({r.right(), r.top()})};
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  // First pixel whose centre is at or past v: edges 2.3 and 5.5 give 2 and 5, so pixels 2, 3 and 4
  // are kept. The clamp comes before the cast because converting an out-of-range float to int is
  // undefined.
  auto edge = [](float v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5f), -1e8f, 1e8f)); };
  int ix0 = edge(x0), iy0 = edge(y0);
  return {ix0, iy0, std::max(0, edge(x1) - ix0), std::max(0, edge(y1) - iy0)};
}

}  // namespace

std::vector<Node*> drawOrder(Engine& engine, const Scene* scene) {
  std::vector<Node*> out;
  walkDrawOrder(
      engine, scene, [&](Node& n) { return out.push_back(&n), true; }, [](Node&) {});
  return out;
}

void RenderSystem::setDevice(RenderDevice* device) {
  device_ = device ? device : &software_;
  // Forgets the last frame, whose picture went to the previous device.
  lastSignature_ = 0;
}

bool RenderSystem::record(Camera& camera, DrawList& list) {
  TexturePtr texture = camera.target();
  const IntRect size = device_->targetRect(texture.get());
  if (size.empty()) return false;
  list.reset(size.w, size.h);
  if (camera.clear) list.clear(camera.clearColor);
  DrawContext context{list, camera, camera.view().worldToTarget(static_cast<float>(size.w), static_cast<float>(size.h)),
                      device_->drawsOnGpu()};
  // Unsigned, so a mask of -1 selects all 32 layers and the shift below is well defined.
  const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
  // The clip outside each entered masked node, restored when its subtree is done.
  std::vector<std::pair<const Node*, IntRect>> masks;
  auto enter = [&](Node& node) {
    const IntRect outer = list.clip();
    bool masked = false;
    for (const auto& c : node.components())
      if (c->enabled() && dynamic_cast<const DrawMask*>(c.get())) masked = true;
    if (masked) {
      // Intersecting with the outer clip means nested masks can only narrow the area.
      list.setClip(outer.intersect(maskRect(node, context)));
      if (list.clip().empty()) {
        // Restored here because this node is not pushed onto masks, so leave would not do it.
        list.setClip(outer);
        return false;  // nothing below can show
      }
      masks.emplace_back(&node, outer);
    }
    // The layer decides only about this node's own drawables; its mask and its children still
    // count.
    if (node.layer >= 0 && node.layer < 32 && ((mask >> node.layer) & 1u)) {
      for (const auto& c : node.components()) {
        if (!c->enabled()) continue;
        if (auto* drawable = dynamic_cast<Drawable*>(c.get())) {
          drawable->draw(context);
          ++drawn_;
        }
      }
    }
    return true;
  };
  auto leave = [&](Node& node) {
    // Only masked nodes are on the stack, so any other node leaves the clip alone.
    if (masks.empty() || masks.back().first != &node) return;
    list.setClip(masks.back().second);
    masks.pop_back();
  };
  const Scene* only = camera.allScenes ? nullptr : camera.node().scene();
  if (camera.allScenes || only) walkDrawOrder(engine_, only, enter, leave);
  return true;
}

void RenderSystem::render() {
  drawn_ = 0;
  const std::vector<Camera*> all = cameras();
  if (lists_.size() < all.size()) lists_.resize(all.size());
  std::vector<std::pair<Camera*, TexturePtr>> drawn;
  // What the screen shows is the same as last frame when the same lists are played over a
  // target that the first of them covers; render textures are always drawn (their pixels are
  // read by the game right after).
  uint64_t signature = 14695981039346656037ull ^ device_->generation();
  bool screenCovered = false, sameAsBefore = true;
  for (Camera* camera : all) {
    // Indexed by recorded cameras, not by all: a skipped camera's slot is reused, which keeps
    // lists_[i] paired with drawn[i].
    DrawList& list = lists_[drawn.size()];
    if (!record(*camera, list)) continue;
    TexturePtr texture = camera->target();
    if (texture) sameAsBefore = false;
    else if (!screenCovered && !list.empty()) {
      screenCovered = list.coversTarget();
      if (!screenCovered) sameAsBefore = false;
    }
    // Multiplying after each xor makes the order of the lists matter as well as their content.
    signature = (signature ^ list.signature()) * 1099511628211ull;
    drawn.emplace_back(camera, std::move(texture));
  }
  changed_ = !(skipUnchanged_ && sameAsBefore && screenCovered && signature == lastSignature_);
  lastSignature_ = signature;
  if (!changed_) return;
  const uint64_t calls = device_->drawCalls();
  for (size_t i = 0; i < drawn.size(); ++i) {
    Texture* texture = drawn[i].second.get();
    DrawSurface* surface = device_->begin(texture);
    if (!surface) continue;
    lists_[i].play(*surface);
    device_->end(texture);
  }
  drawCalls_ = device_->drawCalls() - calls;
}

Result<TexturePtr> RenderSystem::loadTexture(const std::string& assetPath) {
  // The cache holds weak references: a texture is shared while someone owns it and loaded again
  // afterwards. Failed loads are not stored, so the next call retries.
  auto it = textures_.find(assetPath);
  if (it != textures_.end())
    if (TexturePtr held = it->second.lock()) return held;
  Result<TexturePtr> loaded = engine::loadTexture(engine_.assetDir() / assetPath);
  if (!loaded) return loaded.error();
  textures_[assetPath] = *loaded;
  return loaded;
}

}  // namespace engine
