/*
 * Runs a modal message window as a small state machine. StartWindow fills in the text and captions
 * and starts the opening animation; update then moves the status through opening, waiting, closing
 * and closed, one step per call at most. A press, a tap, the back key or CloseWindow records its
 * answer in m_select, which GetWindowSelectButton gives out once the window has closed. The parts
 * are looked up once in awake, and each use checks its reference, so a window lacking a part still
 * runs through its states.
 */
#include "src/frame/purpose_window.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/frame/tev_touch.h"

namespace {

void missing(const engine::Node& window, const std::string& what) {
  engine::log::warnOnce("PurposeWindow \"" + window.path() + "\": no " + what);
}

}  // namespace

void PurposeWindow::awake() {
  // Found when the window awakes (before anyone can open it), by the names the scene gives.
  engine::Node* group = node().findDeep("Button2Node");
  if (group) m_button2 = group->ref();
  else missing(node(), "\"Button2Node\"");
  for (int i = 0; i < 2; ++i) {
    // For i = 1 this looks for "Button2_1" under the group and "Button2Text1" inside that button.
    std::string index = std::to_string(i);
    engine::Node* button = group ? group->findDeep("Button2_" + index) : nullptr;
    engine::Node* caption = button ? button->findDeep("Button2Text" + index) : nullptr;
    engine::Label* label = caption ? caption->getComponent<engine::Label>() : nullptr;
    if (label) m_button2Text[i] = label->ref<engine::Label>();
    else missing(node(), "\"Button2_" + index + "/Button2Text" + index + "\" label");
  }
  engine::Node* window = node().findDeep("Window");
  engine::Node* text = window ? window->findDeep("WindowText") : nullptr;
  engine::Label* label = text ? text->getComponent<engine::Label>() : nullptr;
  if (label) m_text = label->ref<engine::Label>();
  else missing(node(), "\"Window/WindowText\" label");
  if (auto* anim = node().getComponent<engine::Animator>()) m_anim = anim->ref<engine::Animator>();
  else missing(node(), "Animator");
}

void PurposeWindow::StartWindow(const std::string& text, int buttonNum,
                                const std::array<std::string, 2>& buttonText) {
  m_buttonNum = buttonNum;
  if (engine::Node* group = m_button2.get()) group->setActive(buttonNum == 2);
  if (buttonNum == 2)
    for (int i = 0; i < 2; ++i)
      if (engine::Label* caption = m_button2Text[i].get()) caption->SetText(buttonText[i]);
  if (engine::Label* label = m_text.get()) label->SetText(text);
  // The old answer has to go: in two-button mode update closes the window as soon as it is waiting
  // with m_select other than 0.
  m_select = 0;
  m_status = PURPOSE_STATUS_START_ANIM;
  if (engine::Animator* anim = m_anim.get()) anim->SetBool("Start", true);
}

void PurposeWindow::CloseWindow() {
  // A window that is closing or closed keeps its answer; otherwise a late call would turn a
  // recorded 2 into 1.
  if (m_status != PURPOSE_STATUS_START_ANIM && m_status != PURPOSE_STATUS_BUTTON_WAIT) return;
  m_select = 1;
  m_status = PURPOSE_STATUS_END_ANIM_INIT;
}

int PurposeWindow::GetWindowSelectButton() const {
  // m_select counts from 1 so that 0 can mean no choice: the second button stores 2 and is
  // reported as 1.
  return m_status == PURPOSE_STATUS_NON_INIT ? m_select - 1 : -1;
}

void PurposeWindow::OnClickButton(int num) {
  // Presses during the opening or closing animation are dropped. An accepted one only stores the
  // number; the next update starts the closing.
  if (m_status != PURPOSE_STATUS_BUTTON_WAIT) return;
  m_select = num;
  PlaySe(num - 1);
}

void PurposeWindow::CloseByTap() {
  PlaySe(0);
  m_select = 1;
  m_status = PURPOSE_STATUS_END_ANIM_INIT;
}

bool PurposeWindow::onBackKey() {
  // Only a closed window leaves the key to others. During the animations the key is taken but
  // changes nothing.
  if (m_status == PURPOSE_STATUS_NON_INIT) return false;
  if (m_status == PURPOSE_STATUS_BUTTON_WAIT) {
    if (m_buttonNum == 2) OnClickButton(2);
    else if (m_buttonNum == 0) CloseByTap();
  }
  return true;
}

void PurposeWindow::update(float dt) {
  engine::AnimatorState state;
  if (engine::Animator* anim = m_anim.get()) state = anim->GetCurrentState(0);
  else state.normalizedTime = 1;
  switch (m_status) {
    case PURPOSE_STATUS_START_ANIM:
      // The closing state can read played-through for one frame when a window is reopened
      // while it closes; only the opening counts.
      if (state.normalizedTime >= 1 && !state.IsName(kExitState)) m_status = PURPOSE_STATUS_BUTTON_WAIT;
      break;
    case PURPOSE_STATUS_BUTTON_WAIT:
      if (m_buttonNum == 2) {
        if (m_select != 0) m_status = PURPOSE_STATUS_END_ANIM_INIT;
      } else if (m_buttonNum == 0 && TevTouch::IsTouch()) {
        CloseByTap();
      }
      break;
    case PURPOSE_STATUS_END_ANIM_INIT:
      // Clearing the bool takes an update of its own. The exit state is tested from the next
      // update on, against a newly read state.
      if (engine::Animator* anim = m_anim.get()) anim->SetBool("Start", false);
      m_status = PURPOSE_STATUS_END_ANIM;
      break;
    case PURPOSE_STATUS_END_ANIM:
      if (!state.IsName(kExitState)) m_status = PURPOSE_STATUS_NON_INIT;
      break;
    case PURPOSE_STATUS_NON_INIT:
      break;
  }
}

WARDROBE_COMPONENT(PurposeWindow, "PurposeWindow") {
  t.method("OnClickButton0", &PurposeWindow::OnClickButton0);
  t.method("OnClickButton1", &PurposeWindow::OnClickButton1);
  t.method("OnClickButton", &PurposeWindow::OnClickButton);
}
