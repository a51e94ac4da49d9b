// Answer: the answer viewer, a panel over the menu that opens on the first step of the game the
// player has not done yet. Each page has three tabs (hint, answer, where to look); the answer tab
// stays covered until the player asks for it. AnswerSub is the viewer's content: the asset
// "Answer1" (first play) or "Answer2" (second play), one child per page in step order, the first
// three children of a page its tab contents. The game scene instantiates the content and hands
// it over once (SetAnswerSub); the labels are filled on first use. Main thread only.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/text/label.h"
#include "src/frame/parent_scene.h"

class AnswerSub : public engine::Component {
 public:
  // Set in the content asset.
  std::vector<engine::Ref<engine::Label>> m_drawText;  // the answers, one per page
  std::vector<engine::Ref<engine::Label>> m_hintText;  // the hints, one per page
  int m_textNo = 0;  // 1 or 2: the text set; 0 once the labels are filled
  int m_drawNo = 0;  // page shown

  int PageCount() const;
  // Shows tab `kind` (0 to 2) of page `no`; a page beyond the content changes nothing.
  void OnClickNo(int no, int kind);

 protected:
  void start() override { FillText(); }

 private:
  // Hides every page and fills the labels from "ST_ANSWER" / "ST_HINT" + m_textNo, once.
  void FillText();
};

class Answer : public engine::Component {
 public:
  // Set in the scene.
  std::vector<engine::Ref<engine::Node>> m_drawBG;     // the three tab backgrounds
  engine::Ref<engine::Node> m_subParent;               // where the content is attached
  std::vector<engine::Ref<engine::Label>> m_kindText;  // tab captions
  engine::Ref<engine::Node> m_tuikaHintMask;           // the cover over the answer tab
  engine::Ref<engine::Label> m_coverText;              // the cover's caption, "ST_ANSWER_COVER"
  engine::Ref<ParentScene> m_scene;
  engine::Ref<AnswerSub> m_answerSub;
  int m_drawNo = 0;

  void SetScene(ParentScene& scene) { m_scene = scene.ref<ParentScene>(); }
  // Attaches the content under m_subParent, keeping its local placement.
  void SetAnswerSub(engine::Node& sub);
  // Page `no` on its first tab, covered.
  void DrawStart(int no);
  // The page of the first step not done in the current play (FLAG_ID_CLEAR picks the play).
  static int ChoosePage();
  // DrawStart on ChoosePage: what the game scene's AnswerStart does.
  void Open() { DrawStart(ChoosePage()); }

  // Bound in the scene.
  void OnTagClikc(int no);
  void OnTuikaHint();

 protected:
  void start() override;

 private:
  void ShowTab(int no);
};
