/*
 * Sets up a piece button for one of two owners and sends its click back to that owner. Each Init
 * looks up the child nodes, stores the number to report and clears the other owner's reference, so
 * a reused button has a single target.
 */
#include "src/dressup/kigae_list_btn.h"

#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/dressup/kigae_list.h"
#include "src/dressup/kigae_scene.h"
#include "src/dressup/show_node.h"

using dressup::Show;

void KigaeListBtn::FindChildren() {
  if (m_found) return;
  // Set before the search, so it runs once: references that are already filled are kept, and a
  // child missing now is not looked for again.
  m_found = true;
  if (!m_offImage) if (engine::Node* n = node().findDeep("OffImg")) m_offImage = n->ref();
  if (!m_cardImg) if (engine::Node* n = node().findDeep("CardImg")) m_cardImg = n->ref();
  if (!m_coinImg) if (engine::Node* n = node().findDeep("CoinImg")) m_coinImg = n->ref();
  if (!m_numText)
    if (engine::Node* n = node().findDeep("NumText"))
      if (auto* label = n->getComponent<engine::Label>()) m_numText = label->ref<engine::Label>();
}

void KigaeListBtn::Init(KigaeList& list, int no, int cardNum, int coinNum) {
  FindChildren();
  m_no = no;
  m_list = list.ref<KigaeList>();
  m_scene.reset();
  // Cards take precedence over coins: needs of 5 cards and 100 coins show the card picture and
  // "X5", while 0 and 100 show the coin picture and "X100".
  bool open = cardNum <= 0 && coinNum <= 0;
  SetInteractable(open);
  Show(m_offImage, !open);
  Show(m_cardImg, !open && cardNum > 0);
  Show(m_coinImg, !open && cardNum <= 0);
  if (engine::Label* text = m_numText.get()) {
    text->node().setActive(!open);
    text->SetText(open ? "" : "X" + std::to_string(cardNum > 0 ? cardNum : coinNum));
  }
}

void KigaeListBtn::Init(KigaeScene& scene, int no, int coin) {
  FindChildren();
  m_no = no;
  m_scene = scene.ref<KigaeScene>();
  m_list.reset();
  SetInteractable(true);
  Show(m_offImage, false);
  Show(m_cardImg, false);
  Show(m_coinImg, coin > 0);
  if (engine::Label* text = m_numText.get()) {
    text->node().setActive(coin > 0);
    text->SetText(std::to_string(coin));
  }
}

void KigaeListBtn::OnClick() {
  if (KigaeList* list = m_list.get()) list->OnListBtn(m_no);
  else if (KigaeScene* scene = m_scene.get()) scene->OnCoinUseListBtn(m_no);
}

void KigaeListBtn::onPointerClick(engine::PointerEventData& e) {
  Button::onPointerClick(e);
  // The base class handles the event first; a locked button must still not report a click, hence
  // the check.
  if (interactable && isActiveAndEnabled()) OnClick();
}

WARDROBE_COMPONENT(KigaeListBtn, "KigaeListBtn") {
  t.base("Button");
  t.field("m_offImage", &KigaeListBtn::m_offImage);
  t.field("m_cardImg", &KigaeListBtn::m_cardImg);
  t.field("m_coinImg", &KigaeListBtn::m_coinImg);
  t.field("m_numText", &KigaeListBtn::m_numText);
  t.method("OnClick", &KigaeListBtn::OnClick);
}
