// KigaeListBtn: one piece button, in the outfit picker's rows or in the coin shop's list. It is
// a Button, so a press that turns into a drag of the surrounding scroll view is not a click.
// Its children are looked up by name on first use: "OffImg" (the locked veil), "CardImg",
// "CoinImg" (what it waits for) and "NumText" (how many). Main thread only.
#pragma once

#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "engine/ui/button.h"

class KigaeList;
class KigaeScene;

class KigaeListBtn : public engine::Button {
 public:
  engine::Ref<engine::Node> m_offImage, m_cardImg, m_coinImg;
  engine::Ref<engine::Label> m_numText;
  int m_no = 0;  // piece index or number in the picker; outfit id in the coin shop
  engine::Ref<KigaeList> m_list;
  engine::Ref<KigaeScene> m_scene;

  // A picker button: enabled exactly when it needs neither cards nor coins; otherwise locked,
  // showing the cards (first) or the coins it needs as "X" + the number.
  void Init(KigaeList& list, int no, int cardNum, int coinNum);
  // A coin shop button for outfit `no`, showing its price.
  void Init(KigaeScene& scene, int no, int coin = 0);
  // The click: to the picker's OnListBtn or the shop's OnCoinUseListBtn.
  void OnClick();

  void onPointerClick(engine::PointerEventData& e) override;

 private:
  void FindChildren();
  bool m_found = false;
};
