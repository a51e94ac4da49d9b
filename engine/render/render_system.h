// The frame's render step and what components draw with.
//
// RenderSystem, once a frame in the engine's Render stage: for each enabled camera on an active
// node, in ascending depth (ties: scene load order, then tree order), it clears the camera's
// target (unless the camera does not clear), walks the active nodes of the camera's scene (or of
// every loaded scene) in tree order, parent before children, and lets each enabled Drawable
// component of a node on a layer in the camera's culling mask draw itself. A camera with a render
// texture draws into it and applies it afterwards; the others draw into the screen.
// A node with an enabled DrawMask component clips the drawing of itself and everything below it
// to its rectangle (the rectangle's bounding box on the target, when rotated); masks nest.
// Drawables draw into a DrawList per camera, played onto the RenderDevice afterwards. With
// skipUnchanged set (the window), when every list of a frame matches the last frame's and covers
// its target, and no camera draws into a render texture, nothing is drawn or presented
// (changedLastFrame() is false): the picture is the same. Headless runs draw every frame, so a
// frame costs what it always did.
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/result.h"
#include "engine/render/draw_list.h"
#include "engine/render/render.h"
#include "engine/render/render_device.h"

namespace engine {

class Camera;

// What a drawable gets for one camera.
struct DrawContext {
  DrawSurface& canvas;
  const Camera& camera;
  Affine worldToTarget;  // world -> target pixels for this camera and target
  // The device draws on a GPU, where runs of quads from one texture cost one call: drawables
  // then draw from shared textures (labels from the glyph atlas) rather than from their own.
  bool gpu = false;

  // A node's local space (the space of Node::localRect) -> target pixels.
  Affine nodeToTarget(const Node& node) const;
};

// A component that draws itself (images, labels). Implemented next to Component:
//   class Label : public Component, public Drawable { void draw(DrawContext&) override; };
class Drawable {
 public:
  virtual ~Drawable() = default;
  // Draws the component for one camera; called only while it is enabled and its node active.
  virtual void draw(DrawContext& context) = 0;
};

// A component that clips drawing below its node to the node's rectangle (a scroll view's
// viewport, a masked panel). It draws nothing itself; implement it beside Component.
class DrawMask {
 public:
  virtual ~DrawMask() = default;
};

class RenderSystem {
 public:
  // Adds the Render-stage hook and provides itself as the engine's RenderSystem service.
  // `framebuffer` is what cameras without a render texture draw into with the software device;
  // it must outlive this.
  RenderSystem(Engine& engine, Bitmap& framebuffer);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // One frame of drawing, as documented above (the hook calls it).
  void render();

  // Enabled cameras on active nodes of the loaded scenes, in drawing order (ascending depth).
  std::vector<Camera*> cameras() const;
  Bitmap& framebuffer() { return framebuffer_; }

  // Draws with `device` from the next frame on (nullptr: the software device). The device must
  // outlive its use here.
  void setDevice(RenderDevice* device);
  RenderDevice& device() { return *device_; }
  void setSkipUnchanged(bool skip) { skipUnchanged_ = skip; }
  // Whether the last frame drew anything (false: its picture matched the one before).
  bool changedLastFrame() const { return changed_; }

  // A PNG from the asset folder (path relative to it), shared while anyone holds it. Errors
  // name the file.
  Result<TexturePtr> loadTexture(const std::string& assetPath);

  // Drawables drawn in the last frame, over all cameras.
  int drawnLastFrame() const { return drawn_; }
  // The device's draw calls for the last frame that drew anything.
  uint64_t drawCallsLastFrame() const { return drawCalls_; }

 private:

  // Records one camera's drawing into `list`; false when its target cannot be drawn.
  bool record(Camera& camera, DrawList& list);

  Engine& engine_;
  Bitmap& framebuffer_;
  SoftwareDevice software_;
  RenderDevice* device_ = &software_;
  std::vector<DrawList> lists_;
  uint64_t lastSignature_ = 0;
  bool changed_ = true;
  bool skipUnchanged_ = false;
  int hook_ = 0;
  int drawn_ = 0;
  uint64_t drawCalls_ = 0;
  std::map<std::string, std::weak_ptr<Texture>> textures_;
};

// Enabled cameras on active nodes of the engine's loaded scenes, in drawing order; works with
// or without a RenderSystem (hit testing uses it).
std::vector<Camera*> activeCameras(Engine& engine);

// The draw order within one camera, the one rule drawing and hit testing follow: the loaded
// scenes in load order (only `scene` when set), each scene's roots and each node's children in
// tree order, a node before its children; inactive and destroyed subtrees are left out.
// `enter(node)` returns false to skip the node's subtree; `leave(node)` runs after the subtree of
// a node that was entered.
template <class Enter, class Leave>
void walkDrawOrder(Engine& engine, const Scene* scene, Enter&& enter, Leave&& leave);
// The same as a list; hit testing reads it backwards, the topmost node first.
std::vector<Node*> drawOrder(Engine& engine, const Scene* scene);

namespace render_detail {
template <class Enter, class Leave>
void walk(Node& node, Enter& enter, Leave& leave) {
  if (!node.activeSelf() || node.isDestroyed() || !enter(node)) return;
  for (const auto& child : node.children()) walk(*child, enter, leave);
  leave(node);
}
}  // namespace render_detail

template <class Enter, class Leave>
void walkDrawOrder(Engine& engine, const Scene* scene, Enter&& enter, Leave&& leave) {
  for (Scene* s : engine.scenes().scenes()) {
    if (!s->isLoaded() || (scene && scene != s)) continue;
    for (const auto& root : s->roots()) render_detail::walk(*root, enter, leave);
  }
}

}  // namespace engine
