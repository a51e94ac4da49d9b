/*
 * Fills the answer viewer's labels and switches its pages and tabs. Answer takes the taps and
 * passes them to its AnswerSub, which shows one child of its node as the page and one child of
 * that page as the tab. The page number a tab tap works on is read back from AnswerSub, so it
 * stays on the page DrawStart chose. The labels are filled by whichever comes first, the content's
 * start or its first OnClickNo.
 */
#include "src/tools/answer.h"

#include <string>

#include "engine/core/core.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"
#include "src/tools/answer_steps.h"

namespace {

void Show(engine::Node* node, bool visible) {
  if (node) node->setActive(visible);
}

// Gives null for an index out of range, which Show accepts, so calls can be chained without
// checks.
engine::Node* Child(const engine::Node& parent, int i) {
  const auto& kids = parent.children();
  return i >= 0 && i < int(kids.size()) ? kids[size_t(i)].get() : nullptr;
}

// "ST_ANSWER1_003": the prefix, the text set, and the page number from 1 in three digits.
std::string TextId(const char* prefix, int textNo, int page) {
  return prefix + std::to_string(textNo) + "_" + TevMain::TevNumberString(page + 1, 3, 10);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AnswerSub

int AnswerSub::PageCount() const { return int(node().children().size()); }

void AnswerSub::FillText() {
  // Without this return, a start that runs after OnClickNo would hide the page already on show.
  if (m_textNo == 0) return;
  for (int i = 0; i < PageCount(); ++i) Show(Child(node(), i), false);
  for (size_t k = 0; k < m_drawText.size(); ++k)
    if (engine::Label* label = m_drawText[k].get())
      ParentScene::SetText(*label, TextId("ST_ANSWER", m_textNo, int(k)));
  for (size_t k = 0; k < m_hintText.size(); ++k)
    if (engine::Label* label = m_hintText[k].get())
      ParentScene::SetText(*label, TextId("ST_HINT", m_textNo, int(k)));
  m_textNo = 0;
}

void AnswerSub::OnClickNo(int no, int kind) {
  if (no < 0 || no >= PageCount()) return;
  // Must come before the page is shown, because the first fill hides every page.
  FillText();
  // Hiding before showing matters when `no` is the current page: the other order would leave it
  // hidden.
  Show(Child(node(), m_drawNo), false);
  m_drawNo = no;
  engine::Node* page = Child(node(), no);
  Show(page, true);
  for (int i = 0; i < 3; ++i) Show(Child(*page, i), i == kind);
}

// ---------------------------------------------------------------------------------------------
// Answer

void Answer::start() {
  for (size_t i = 0; i < m_kindText.size(); ++i)
    if (engine::Label* label = m_kindText[i].get())
      ParentScene::SetText(*label, "ST_ANSWER_INDEX_00" + std::to_string(i + 1));
  if (engine::Label* label = m_coverText.get()) ParentScene::SetText(*label, "ST_ANSWER_COVER");
}

void Answer::SetAnswerSub(engine::Node& sub) {
  if (engine::Node* parent = m_subParent.get()) sub.setParent(parent, false);
  AnswerSub* content = sub.getComponent<AnswerSub>();
  if (!content) engine::log::error("answer: ", sub.path(), " has no AnswerSub; the viewer stays empty");
  m_answerSub = content ? content->ref<AnswerSub>() : engine::Ref<AnswerSub>();
}

int Answer::ChoosePage() {
  // In play 1 with only the first two flags of kAnswerSteps1 set, the result is page 2; with all
  // 15 set it is 15, the last page.
  const int play = GlobalData::IsFlag(FLAG_ID_CLEAR) ? 2 : 1;
  return AnswerPageFor(play, [](FLAG_ID f) { return GlobalData::IsFlag(f); });
}

void Answer::ShowTab(int no) {
  for (size_t i = 0; i < m_drawBG.size(); ++i) Show(m_drawBG[i].get(), int(i) == no);
}

void Answer::DrawStart(int no) {
  ShowTab(0);
  m_drawNo = no;
  if (AnswerSub* content = m_answerSub.get()) content->OnClickNo(no, 0);
  Show(m_tuikaHintMask.get(), false);
}

void Answer::OnTagClikc(int no) {
  if (no < 0 || no > 2) return;
  if (ParentScene* scene = m_scene.get()) scene->CursorSePlay();
  ShowTab(no);
  // Uses the content's own page number, since OnClickNo may have refused the one in
  // Answer::m_drawNo.
  if (AnswerSub* content = m_answerSub.get()) content->OnClickNo(content->m_drawNo, no);
  // The cover comes back on each tap of the answer tab, even after OnTuikaHint removed it.
  Show(m_tuikaHintMask.get(), no == 1);
}

void Answer::OnTuikaHint() {
  if (ParentScene* scene = m_scene.get()) scene->KetteiSePlay();
  Show(m_tuikaHintMask.get(), false);
}

WARDROBE_COMPONENT(AnswerSub, "AnswerSub") {
  t.field("m_drawText", &AnswerSub::m_drawText);
  t.field("m_hintText", &AnswerSub::m_hintText);
  t.field("m_textNo", &AnswerSub::m_textNo);
}

WARDROBE_COMPONENT(Answer, "Answer") {
  t.field("m_drawBG", &Answer::m_drawBG);
  t.field("m_subParent", &Answer::m_subParent);
  t.field("m_kindText", &Answer::m_kindText);
  t.field("m_tuikaHintMask", &Answer::m_tuikaHintMask);
  t.field("m_coverText", &Answer::m_coverText);
  t.field("m_scene", &Answer::m_scene);
  t.method("OnTagClikc", &Answer::OnTagClikc);
  t.method("OnTuikaHint", &Answer::OnTuikaHint);
}
