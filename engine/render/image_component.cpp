/*
 * Draws a sprite or a plain colour over a node's rectangle and decides when the sprite is read.
 * The texture comes from a path through setSprite() or ready-made through setTexture();
 * fromSprite_ tells them apart, so releaseSprite() drops only what can be read again. loadSprite()
 * runs on waking or on each draw, depending on loadWhenShown.
 */
#include "engine/render/image_component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"

namespace engine {

WARDROBE_COMPONENT(Image, "Image") {
  t.field("sprite", &Image::sprite);
  t.field("color", &Image::color);
  t.field("raycastTarget", &Image::raycastTarget);
  t.field("preserveAspect", &Image::preserveAspect);
  t.field("loadWhenShown", &Image::loadWhenShown);
}

void Image::awake() {
  if (!loadWhenShown) loadSprite();
}

void Image::loadSprite() {
  // Called on each draw when loadWhenShown is set, so failed_ keeps a broken sprite from being
  // read and logged every frame.
  if (sprite.empty() || texture_ || failed_) return;
  if (Status s = setSprite(sprite); !s) {
    failed_ = true;
    log::error("Image on ", node().path(), ": ", s.error().message);
  }
}

void Image::releaseSprite() {
  if (loadWhenShown && fromSprite_) {
    texture_.reset();
    fromSprite_ = false;
  }
}

Status Image::setSprite(const std::string& path) {
  sprite = path;
  texture_.reset();
  uv_ = {0, 0, 1, 1};
  if (path.empty()) return {};
  Engine& e = engine();
  Result<TexturePtr> loaded = e.service<RenderSystem>() ? e.service<RenderSystem>()->loadTexture(path)
                                                        : loadTexture(e.assetDir() / path);
  if (!loaded) return loaded.error();
  texture_ = std::move(loaded).value();
  fromSprite_ = true;
  return {};
}

void Image::setTexture(TexturePtr texture, Rect uv) {
  texture_ = std::move(texture);
  uv_ = uv;
  failed_ = false;
  fromSprite_ = false;
}

bool Image::raycastHit(Vec2 world) const {
  if (!raycastTarget || !hasNode()) return false;
  Affine m = node().worldMatrix();
  // A node scaled to zero has no inverse to map the point with, and no area to hit.
  if (m.determinant() == 0) return false;
  return node().localRect().contains(m.inverse().apply(world));
}

void Image::draw(DrawContext& context) {
  if (loadWhenShown) loadSprite();
  if (!sprite.empty() && !texture_) return;  // a sprite that failed to load shows nothing
  Quad q;
  q.rect = node().localRect();
  q.toTarget = context.nodeToTarget(node());
  q.texture = texture_.get();
  q.uv = uv_;
  q.color = color;
  if (preserveAspect && texture_ && uv_.h > 0 && q.rect.h > 0) {
    // Fit the picture's aspect inside the rectangle, centred.
    float picture = (uv_.w * texture_->width()) / (uv_.h * texture_->height()), box = q.rect.w / q.rect.h;
    // A 200 x 100 picture in a 100 x 100 box has aspect 2 against 1, so h becomes 50 and y moves
    // by 25.
    if (picture > box) {
      float h = q.rect.w / picture;
      q.rect.y += (q.rect.h - h) / 2;
      q.rect.h = h;
    } else {
      float w = q.rect.h * picture;
      q.rect.x += (q.rect.w - w) / 2;
      q.rect.w = w;
    }
  }
  context.canvas.draw(q);
}

}  // namespace engine
