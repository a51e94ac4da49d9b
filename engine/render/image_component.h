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
// stretching it), "loadWhenShown" (the sprite is read when the image is first drawn instead of
// when its node wakes, so pictures of screens not yet shown cost nothing). A sprite that cannot
// be loaded is logged once with the file and node, and the image draws nothing.
class Image : public Component, public Drawable {
 public:
  std::string sprite;
  Color color = Color::white();
  bool raycastTarget = true;
  bool preserveAspect = false;
  bool loadWhenShown = false;

  // Shows a texture made at run time (a memo page, a capture); `uv` picks a sub-rectangle.
  void setTexture(TexturePtr texture, Rect uv = {0, 0, 1, 1});
  // Loads a sprite by asset path now; on failure the image shows nothing.
  Status setSprite(const std::string& path);
  const TexturePtr& texture() const { return texture_; }
  // Lets go of a loadWhenShown sprite's picture; it is read again when the image is next drawn.
  // Images without loadWhenShown keep theirs.
  void releaseSprite();
  Rect uv() const { return uv_; }

  // True when raycastTarget is set and the world point lies on the node's rectangle.
  bool raycastHit(Vec2 world) const;
  void draw(DrawContext& context) override;

 protected:
  void awake() override;

 private:
  void loadSprite();
  TexturePtr texture_;
  Rect uv_{0, 0, 1, 1};
  bool failed_ = false;
  bool fromSprite_ = false;  // texture_ is the sprite's, which releaseSprite may drop
};

}  // namespace engine
