// The Image component: a texture sprite or a plain colour over its node's rectangle.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/render/render.h"
#include "engine/render/render_system.h"

namespace engine {

// Scene type "Image"; fields "sprite" (a PNG path relative to the asset folder; empty for a
// plain colour), "color" (tint and opacity), "raycastTarget" (catches pointers, blocking what
// lies below) and "preserveAspect" (fits the picture inside the rectangle, centred, instead of
// stretching it). A sprite that cannot be loaded is logged once with the file and node, and the
// image draws nothing.
class Image : public Component, public Drawable {
 public:
  std::string sprite;
  Color color = Color::white();
  bool raycastTarget = true;
  bool preserveAspect = false;

  // Shows a texture made at run time (a memo page, a capture); `uv` picks a sub-rectangle.
  void setTexture(TexturePtr texture, Rect uv = {0, 0, 1, 1});
  // Loads a sprite by asset path now; on failure the image shows nothing.
  Status setSprite(const std::string& path);
  const TexturePtr& texture() const { return texture_; }
  Rect uv() const { return uv_; }

  // True when raycastTarget is set and the world point lies on the node's rectangle.
  bool raycastHit(Vec2 world) const;
  void draw(DrawContext& context) override;

 protected:
  void awake() override;

 private:
  TexturePtr texture_;
  Rect uv_{0, 0, 1, 1};
  bool failed_ = false;
};

}  // namespace engine
