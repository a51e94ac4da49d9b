/*
 * Gives item components their link to the scene for sounds and reads an item's id from its node
 * name.
 */
#include "src/game/item_objects.h"

#include <cctype>

#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/game/game_main_scene.h"

void ItemMainObject::SetScene(GameMainScene& scene) { m_scene = scene.ref<GameMainScene>(); }

void ItemMainObject::PlayClickSe() const {
  if (GameMainScene* scene = m_scene.get()) scene->KetteiSePlay();
}

void ItemMainObject::PlayCursorSe() const {
  if (GameMainScene* scene = m_scene.get()) scene->CursorSePlay();
}

void ItemIdObject::SetId() {
  const std::string& name = node().name;
  id = 0;
  // "Icon013" yields 0, 1, 13 digit by digit; a name shorter than 3 characters keeps id 0.
  if (name.size() < 3) return;
  for (size_t i = name.size() - 3; i < name.size(); ++i) {
    // The cast is needed because std::isdigit does not accept negative char values.
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return;
    id = id * 10 + (name[i] - '0');
  }
}

WARDROBE_COMPONENT(ItemMainObject, "ItemMainObject") { t.method("OnClick", &ItemMainObject::OnClick); }
WARDROBE_COMPONENT(ItemListObject, "ItemListObject") { t.base("ItemMainObject"); }
WARDROBE_COMPONENT(ItemDetailObject, "ItemDetailObject") { t.base("ItemMainObject"); }
