/*
 * Registers the fields of two components and gives cameras textures made on demand. A camera's
 * target() follows its reference to a render texture, whose texture() makes the pixels through
 * resize() on first use. A missing reference or an unmatched name gives nullptr.
 */
#include "engine/render/camera_component.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/types.h"

namespace engine {

WARDROBE_COMPONENT(RenderTexture, "RenderTexture") {
  t.field("width", &RenderTexture::width);
  t.field("height", &RenderTexture::height);
  t.field("filter", &RenderTexture::filter);
}

WARDROBE_COMPONENT(Camera, "Camera") {
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("depth", &Camera::depth);
  t.field("clear", &Camera::clear);
  t.field("clearColor", &Camera::clearColor);
  t.field("targetTexture", &Camera::targetTexture);
  t.field("cullingMask", &Camera::cullingMask);
  t.field("allScenes", &Camera::allScenes);
}

const TexturePtr& RenderTexture::texture() {
  if (!texture_) resize(width, height);
  return texture_;
}

const std::string& RenderTexture::name() const {
  // Returned by reference, so the empty name has to outlive the call.
  static const std::string none;
  return hasNode() ? node().name : none;
}

void RenderTexture::resize(int w, int h) {
  // The clamped size goes back into the fields: resize(0, 9000) leaves 1 by 8192.
  width = std::clamp(w, 1, 8192);
  height = std::clamp(h, 1, 8192);
  texture_ = Texture::create(width, height);
  texture_->filter = filter;
  texture_->name = name();
}

RenderTexture* RenderTexture::find(Engine& engine, const std::string& name) {
  for (Scene* scene : engine.scenes().scenes())
    for (const auto& root : scene->roots()) {
      // One node is tried per root; if it has no RenderTexture, the search moves on to the next
      // root.
      Node* node = root->name == name ? root.get() : root->findDeep(name);
      if (RenderTexture* rt = node ? node->getComponent<RenderTexture>() : nullptr) return rt;
    }
  return nullptr;
}

OrthoCamera Camera::view() const { return {hasNode() ? node().worldPosition() : Vec2{}, orthographicSize}; }

TexturePtr Camera::target() const {
  RenderTexture* rt = targetTexture.get();
  return rt ? rt->texture() : nullptr;
}

}  // namespace engine
