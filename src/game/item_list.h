// ItemList: the inventory strip, a row of slots with page arrows in which item icons are
// listed, selected and opened in the detail window: the first tap on an icon selects it, the
// second opens its picture, the third closes it. Empty at every scene start.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class GameMainScene;
class ItemListObject;

class ItemList : public engine::Component {
 public:
  // Set in the scene.
  engine::Ref<engine::Node> m_selectImage;
  engine::Ref<engine::Node> m_leftButton, m_rightButton;
  engine::Ref<engine::Node> m_listImage;
  // Filled at start.
  std::vector<engine::Ref<engine::Node>> m_listListParent;
  std::vector<int> m_listId;
  std::vector<engine::Ref<ItemListObject>> m_listObject;
  int ITEM_LIST_MAX = 4;
  int m_page = 0;
  int m_selectId = -1;
  engine::Ref<GameMainScene> m_scene;

  void SetScene(GameMainScene& scene);
  int GetSelectId() const { return m_selectId; }
  void Reset();
  void LRButtonInteractable(bool setFlag);
  void AddItemList(int itemId);
  void DeleteItemList(int itemId);
  void ListPageChange(int page);
  ItemListObject* GetItemListObject(int itemId) const;

  // Bound in the scene.
  void OnLRButtonClick(bool left);
  void OnListClick(int no);

 protected:
  void start() override { Setup(); }

 private:
  void Setup();
  void ClearSelection();
  bool setUp_ = false;
};
