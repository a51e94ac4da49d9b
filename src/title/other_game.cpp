/*
 * Writes string-table texts onto the panel's labels and passes its close and banner clicks on to
 * the title. TitleScene::start fills m_scene; while it is empty, clicks are dropped silently.
 * Labels change only when ChangeSetLang runs, so each language switch has to call it again.
 */
#include "src/title/other_game.h"

#include "engine/core/types.h"
#include "src/frame/parent_scene.h"
#include "src/title/title_scene.h"

namespace {

// An empty slot still uses up its number: counting from 13, entry 2 gets "ST_TITLE015" even when
// entry 1 is missing.
void SetEach(const std::vector<engine::Ref<engine::Label>>& labels, int firstNumber) {
  for (size_t i = 0; i < labels.size(); ++i)
    if (engine::Label* label = labels[i].get())
      ParentScene::SetText(*label, OtherGame::EntryTextId(firstNumber + static_cast<int>(i)));
}

}  // namespace

void OtherGame::SetScene(TitleScene* scene) { m_scene = scene ? scene->ref<TitleScene>() : engine::Ref<TitleScene>(); }

void OtherGame::ChangeSetLang() {
  // Gives caption 7 "ST_TITLE020" for a moment, so the badge text below has to be written after
  // this loop.
  SetEach(m_otherText, 13);
  SetEach(m_otherNoText1, 20);
  SetEach(m_otherNoText2, 20);
  // A panel laid out with fewer than eight captions has no badge to label.
  if (m_otherText.size() > 7)
    if (engine::Label* badge = m_otherText[7].get()) ParentScene::SetText(*badge, "ST_TITLE100");
}

void OtherGame::OnOtherGameClose() {
  if (TitleScene* scene = m_scene.get()) scene->OnOtherGameClose();
}

void OtherGame::OnBannerClick(int no) {
  if (TitleScene* scene = m_scene.get()) scene->OnBannerClick(no);
}

WARDROBE_COMPONENT(OtherGame, "OtherGame") {
  t.field("m_otherText", &OtherGame::m_otherText);
  t.field("m_otherNoText1", &OtherGame::m_otherNoText1);
  t.field("m_otherNoText2", &OtherGame::m_otherNoText2);
  t.method("ChangeSetLang", &OtherGame::ChangeSetLang);
  t.method("OnOtherGameClose", &OtherGame::OnOtherGameClose);
  t.method("OnBannerClick", &OtherGame::OnBannerClick);
}
