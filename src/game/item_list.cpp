/*
 * Keeps the ordered list of held item ids and shows one page of it by moving the matching icons
 * into the slots. Setup collects icons and slots once, and the methods that need them call it
 * themselves, so it does not matter whether start has run. Changes to the list end in
 * ListPageChange, which redraws the page and drops the selection. Taps on a slot are turned back
 * into an id from the slot number and the page.
 */
#include "src/game/item_list.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/ui/button.h"
#include "src/game/game_main_scene.h"
#include "src/game/item_objects.h"

void ItemList::Setup() {
  // Guards against collecting icons and slots twice, since start, SetScene, Reset and
  // ListPageChange all come through here.
  if (setUp_) return;
  setUp_ = true;
  if (engine::Node* icons = node().findChild("Item"))
    for (const auto& child : icons->children())
      if (auto* icon = child->getComponent<ItemListObject>()) {
        // The id is read now, without relying on the icon's own awake, because lookups may follow
        // at once.
        icon->SetId();
        child->setActive(false);
        m_listObject.push_back(icon->ref<ItemListObject>());
      }
  if (engine::Node* slots = m_listImage.get()) {
    for (const auto& slot : slots->children()) m_listListParent.push_back(slot->ref());
    // The page size follows the slot count and is at least 1, since it is used as a divisor.
    ITEM_LIST_MAX = std::max(1, int(m_listListParent.size()));
  }
  LRButtonInteractable(false);
  if (engine::Node* frame = m_selectImage.get()) frame->setActive(false);
}

void ItemList::SetScene(GameMainScene& scene) {
  Setup();
  m_scene = scene.ref<GameMainScene>();
  for (const auto& icon : m_listObject)
    if (ItemListObject* i = icon.get()) i->SetScene(scene);
}

// Icons stay parented to the slots they were last put in; the page change only hides them, and
// m_listObject still finds them.
void ItemList::Reset() {
  Setup();
  m_listId.clear();
  m_page = 0;
  ListPageChange(0);
  LRButtonInteractable(false);
}

void ItemList::LRButtonInteractable(bool setFlag) {
  for (const auto& arrow : {m_leftButton, m_rightButton})
    if (engine::Node* n = arrow.get())
      if (auto* button = n->getComponent<engine::Button>()) button->SetInteractable(setFlag);
}

ItemListObject* ItemList::GetItemListObject(int itemId) const {
  for (const auto& icon : m_listObject)
    if (ItemListObject* i = icon.get(); i && i->GetId() == itemId) return i;
  return nullptr;
}

void ItemList::ClearSelection() {
  m_selectId = -1;
  if (engine::Node* frame = m_selectImage.get()) frame->setActive(false);
}

// Selection is dropped because the frame belongs to a slot, whose icon may now differ.
void ItemList::ListPageChange(int page) {
  Setup();
  ClearSelection();
  for (const auto& icon : m_listObject)
    if (ItemListObject* i = icon.get()) i->node().setActive(false);
  int count = int(m_listId.size());
  // A page that starts past the end falls back to the first. With 4 slots and 5 ids, page 1 is
  // valid (4 < 5); after one deletion 4 < 4 fails and page 0 is shown.
  m_page = page * ITEM_LIST_MAX < count ? page : 0;
  for (int i = 0; i < ITEM_LIST_MAX && i + m_page * ITEM_LIST_MAX < count; ++i) {
    ItemListObject* icon = GetItemListObject(m_listId[size_t(i + m_page * ITEM_LIST_MAX)]);
    engine::Node* slot = size_t(i) < m_listListParent.size() ? m_listListParent[size_t(i)].get() : nullptr;
    // A missing icon leaves its slot empty instead of shifting the rest, which keeps slot numbers
    // in step with the list for OnListClick.
    if (!icon || !slot) continue;
    // Carries the icon's local position across the change of parent, so it keeps the same offset
    // in whichever slot it lands.
    engine::Vec2 local = icon->node().position;
    slot->addChild(icon->node().shared_from_this());
    icon->node().position = local;
    icon->node().setActive(true);
  }
}

void ItemList::AddItemList(int itemId) {
  // An id is listed once at most; adding it again changes nothing.
  if (std::find(m_listId.begin(), m_listId.end(), itemId) != m_listId.end()) return;
  m_listId.push_back(itemId);
  if (ItemListObject* icon = GetItemListObject(itemId)) icon->StartDraw();
  ListPageChange(m_page);
  // Arrows become usable when the list outgrows one page, so with 4 slots at the fifth item.
  if (int(m_listId.size()) > ITEM_LIST_MAX) LRButtonInteractable(true);
}

// An id that is not listed leaves the list as it was, but the selection is still cleared.
void ItemList::DeleteItemList(int itemId) {
  ClearSelection();
  m_listId.erase(std::remove(m_listId.begin(), m_listId.end(), itemId), m_listId.end());
  ListPageChange(m_page);
  if (int(m_listId.size()) <= ITEM_LIST_MAX) LRButtonInteractable(false);
}

void ItemList::OnLRButtonClick(bool left) {
  GameMainScene* scene = m_scene.get();
  if (scene) scene->CursorSePlay();
  // Index of the last page: with 4 slots, 8 ids give 7 / 4 = 1 and 9 give 2. An empty list is
  // handled apart because a single slot would give -1. Paging wraps around at both ends.
  int last = m_listId.empty() ? 0 : (int(m_listId.size()) - 1) / ITEM_LIST_MAX;
  int page = left ? (m_page == 0 ? last : m_page - 1) : (m_page >= last ? 0 : m_page + 1);
  ListPageChange(page);
}

void ItemList::OnListClick(int no) {
  // Slot 1 on page 1 with 4 slots is index 5. Empty slots fall past the end of the list and are
  // ignored.
  size_t at = size_t(no + m_page * ITEM_LIST_MAX);
  if (no < 0 || at >= m_listId.size()) return;
  GameMainScene* scene = m_scene.get();
  int id = m_listId[at];
  if (id == m_selectId) {
    if (scene && scene->GetDetailWindowItemId() == id) {
      scene->CloseDetailWindow(true);
      return;
    }
    // When the detail window refuses to open, the decide sound is skipped too.
    if (scene && !scene->StartDetailWindow(id)) return;
  } else {
    // The first tap only selects; the frame is moved under the tapped slot and centred on it.
    m_selectId = id;
    engine::Node* frame = m_selectImage.get();
    engine::Node* slot = size_t(no) < m_listListParent.size() ? m_listListParent[size_t(no)].get() : nullptr;
    if (frame && slot) {
      slot->addChild(frame->shared_from_this());
      frame->position = {0, 0};
      frame->setActive(true);
    }
  }
  if (scene) scene->KetteiSePlay();
}

WARDROBE_COMPONENT(ItemList, "ItemList") {
  t.field("m_selectImage", &ItemList::m_selectImage);
  t.field("m_leftButton", &ItemList::m_leftButton);
  t.field("m_rightButton", &ItemList::m_rightButton);
  t.field("m_listImage", &ItemList::m_listImage);
  t.method("OnLRButtonClick", &ItemList::OnLRButtonClick);
  t.method("OnListClick", &ItemList::OnListClick);
}
