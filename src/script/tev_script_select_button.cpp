/*
 * Carries one choice from the texts to the script: StartButton fills the labels and opens the
 * buttons, OnClick records the number and starts the closing animation, and update() waits for
 * that animation before it reports to the TevScript given to SetScript. m_selectNo drives this:
 * while it is negative nothing is pending.
 */
#include "src/script/tev_script_select_button.h"

#include "engine/core/types.h"
#include "src/script/tev_script.h"

engine::Animator* TevScriptSelectButton::animator() const {
  if (engine::Animator* a = m_anim.get()) return a;
  return node().getComponent<engine::Animator>();
}

void TevScriptSelectButton::SetScript(TevScript& script) { m_script = script.ref<TevScript>(); }

void TevScriptSelectButton::StartButton(const std::vector<std::string>& text) {
  m_selectNo = -1;
  for (size_t i = 0; i < text.size() && i < m_buttonText.size(); ++i)
    if (engine::Label* label = m_buttonText[i].get()) label->SetText(text[i]);
  if (engine::Animator* a = animator()) a->SetInteger("Button", int(text.size()));
}

void TevScriptSelectButton::OnClick(int no) {
  m_selectNo = no;
  m_animWait = true;
  if (engine::Animator* a = animator()) a->SetInteger("Button", 0);
}

void TevScriptSelectButton::update(float) {
  if (m_selectNo < 0) return;
  // Without this skipped pass, the progress read below could still belong to the state before the
  // tap, already at 1, and the choice would be reported at once.
  if (m_animWait) {
    m_animWait = false;
    return;
  }
  engine::Animator* a = animator();
  if (a && a->GetCurrentState(0).normalizedTime < 1) return;
  if (TevScript* script = m_script.get()) script->OnSelectButtonClick(m_selectNo);
  if (a) a->SetInteger("Button", -1);
  m_selectNo = -1;
}

WARDROBE_COMPONENT(TevScriptSelectButton, "TevScriptSelectButton") {
  t.field("m_buttonText", &TevScriptSelectButton::m_buttonText);
  t.field("m_anim", &TevScriptSelectButton::m_anim);
  t.method("OnClick", &TevScriptSelectButton::OnClick);
}
