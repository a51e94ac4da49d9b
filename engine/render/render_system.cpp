#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/camera_component.h"

namespace engine {

Affine DrawContext::nodeToTarget(const Node& node) const { return worldToTarget * node.worldMatrix(); }

namespace {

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
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

RenderSystem::RenderSystem(Engine& engine, Bitmap& framebuffer) : engine_(engine), framebuffer_(framebuffer) {
  hook_ = engine_.addHook(Stage::Render, [this](Engine&) { render(); });
  engine_.provide<RenderSystem>(this);
}

RenderSystem::~RenderSystem() {
  engine_.removeHook(hook_);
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

void RenderSystem::render() {
  drawn_ = 0;
  for (Camera* camera : cameras()) {
    TexturePtr texture = camera->target();
    Bitmap& target = texture ? texture->bitmap() : framebuffer_;
    if (target.empty()) continue;
    Canvas canvas(target);
    if (camera->clear) canvas.clear(camera->clearColor);
    DrawContext context{canvas, *camera, camera->view().worldToTarget(target.width, target.height)};
    const uint32_t mask = static_cast<uint32_t>(camera->cullingMask);
    // The clip outside each entered masked node, restored when its subtree is done.
    std::vector<std::pair<const Node*, IntRect>> masks;
    auto enter = [&](Node& node) {
      const IntRect outer = context.canvas.clip();
      bool masked = false;
      for (const auto& c : node.components())
        if (c->enabled() && dynamic_cast<const DrawMask*>(c.get())) masked = true;
      if (masked) {
        context.canvas.setClip(outer.intersect(maskRect(node, context)));
        if (context.canvas.clip().empty()) {
          context.canvas.setClip(outer);
          return false;  // nothing below can show
        }
        masks.emplace_back(&node, outer);
      }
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
      if (masks.empty() || masks.back().first != &node) return;
      context.canvas.setClip(masks.back().second);
      masks.pop_back();
    };
    const Scene* only = camera->allScenes ? nullptr : camera->node().scene();
    if (camera->allScenes || only) walkDrawOrder(engine_, only, enter, leave);
    if (texture) texture->apply();
  }
}

Result<TexturePtr> RenderSystem::loadTexture(const std::string& assetPath) {
  auto it = textures_.find(assetPath);
  if (it != textures_.end())
    if (TexturePtr held = it->second.lock()) return held;
  Result<TexturePtr> loaded = engine::loadTexture(engine_.assetDir() / assetPath);
  if (!loaded) return loaded.error();
  textures_[assetPath] = *loaded;
  return loaded;
}

}  // namespace engine
