/*
 * Loads the texture named by key once at start and puts it on the Image of the same node, whole or
 * cropped. The load ends in a callback that holds a Ref, so a sprite destroyed meanwhile is left
 * alone, and a failed load leaves the Image unchanged.
 */
#include "src/dressup/key_sprite.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/render/image_component.h"

void KeySprite::start() {
  engine::Assets* assets = engine().service<engine::Assets>();
  if (!assets || key.empty()) return;
  m_load = assets->loadTexture(key);
  engine::Ref<KeySprite> self = ref<KeySprite>();
  m_load->onDone = [self](engine::AssetLoad& done) {
    KeySprite* sprite = self.get();
    if (!sprite || done.failed || !done.texture) return;
    engine::Image* image = sprite->node().getComponent<engine::Image>();
    if (!image) return;
    engine::Rect uv{0, 0, 1, 1};
    float w = static_cast<float>(done.texture->width()), h = static_cast<float>(done.texture->height());
    // cropPos counts pixels from the top left. In a 256 x 256 texture, position (64, 0) and size
    // (64, 64) give u = 0.25, v = 1 - 64 / 256 = 0.75 and a width and height of 0.25.
    if (sprite->cropSize.x > 0 && sprite->cropSize.y > 0 && w > 0 && h > 0) {
      // Texture v runs up from the bottom edge.
      uv = {sprite->cropPos.x / w, 1 - (sprite->cropPos.y + sprite->cropSize.y) / h,
            sprite->cropSize.x / w, sprite->cropSize.y / h};
    }
    image->setTexture(done.texture, uv);
    sprite->m_shown = true;
  };
}

WARDROBE_COMPONENT(KeySprite, "KeySprite") {
  t.field("key", &KeySprite::key);
  t.field("cropPos", &KeySprite::cropPos);
  t.field("cropSize", &KeySprite::cropSize);
}
