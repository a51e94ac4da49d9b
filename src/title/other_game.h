// OtherGame: the controller of the title's other-games panel. It only labels the entries from
// the string table and forwards its buttons to the owning title, which shows and hides the
// panel and opens the store pages. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"

class TitleScene;

class OtherGame : public engine::Component {
 public:
  engine::Ref<TitleScene> m_scene;
  // One per entry; the arrays need not have the same length, and an empty slot is skipped.
  std::vector<engine::Ref<engine::Label>> m_otherText;
  std::vector<engine::Ref<engine::Label>> m_otherNoText1;
  std::vector<engine::Ref<engine::Label>> m_otherNoText2;

  void SetScene(TitleScene* scene);
  // Caption i: "ST_TITLE0" + (i + 13); short texts i: "ST_TITLE0" + (i + 20); then caption 7,
  // the badge over the newest game, "ST_TITLE100".
  void ChangeSetLang();
  // The id of an entry's text: "ST_TITLE0" followed by the decimal number.
  static std::string EntryTextId(int number) { return "ST_TITLE0" + std::to_string(number); }

  void OnOtherGameClose();
  void OnBannerClick(int no);
};
