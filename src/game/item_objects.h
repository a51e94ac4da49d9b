// The item components: an icon in the inventory strip (ItemListObject), a picture in the detail
// window (ItemDetailObject) and an item object placed in a room (ItemMainObject). The id of an
// icon or picture is the number in the last 3 characters of its node's name ("Icon013" is the
// card).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

class GameMainScene;

class ItemMainObject : public engine::Component {
 public:
  engine::Ref<GameMainScene> m_scene;

  // When the item is listed, its picture opened, or its room shown.
  virtual void StartDraw() {}
  virtual void OnClick() {}
  void SetScene(GameMainScene& scene);
  void PlayClickSe() const;
  void PlayCursorSe() const;

 protected:
  void onDestroy() override { m_scene.reset(); }
};

// An icon or a picture: an item object with the id from its name.
class ItemIdObject : public ItemMainObject {
 public:
  int id = 0;
  int GetId() const { return id; }
  // Reads the id from the node's name; 0 when its last 3 characters are not digits.
  void SetId();

 protected:
  void awake() override { SetId(); }
};

class ItemListObject : public ItemIdObject {};
class ItemDetailObject : public ItemIdObject {};
