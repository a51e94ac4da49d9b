// PurposeWindow: the modal message window on "PurposeWindow", with a text and zero or two
// buttons, opened and closed by its animation controller (bool "Start"; the closing state is
// "PurposeWindowExitAnim"). Polled once a frame by whoever opened it.
//
// Button modes: 2 shows two buttons; 0 shows none and closes on the next touch; any other
// value shows none and stays until CloseWindow. Presses count only while the window is open.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "engine/ui/event_system.h"

enum PURPOSE_STATUS : int {
  PURPOSE_STATUS_NON_INIT = 0,
  PURPOSE_STATUS_START_ANIM = 1,
  PURPOSE_STATUS_BUTTON_WAIT = 2,
  PURPOSE_STATUS_END_ANIM_INIT = 10,
  PURPOSE_STATUS_END_ANIM = 11,
};

// Plays a sound for the pressed button (counted from 0).
using PurposeWindowSePlay = std::function<void(int)>;

class PurposeWindow : public engine::Component, public engine::BackHandler {
 public:
  static constexpr const char* kExitState = "PurposeWindowExitAnim";

  engine::Ref<engine::Node> m_button2;
  engine::Ref<engine::Label> m_text;
  int m_buttonNum = 0;
  std::array<engine::Ref<engine::Label>, 2> m_button2Text;
  PURPOSE_STATUS m_status = PURPOSE_STATUS_NON_INIT;
  engine::Ref<engine::Animator> m_anim;
  PurposeWindowSePlay m_sePlay;
  int m_select = 0;  // 0 nothing chosen, 1 first button (or tap or close), 2 second

  // Opens (or, when already open, restarts) the window with `text`; buttonText gives the two
  // captions in mode 2.
  void StartWindow(const std::string& text, int buttonNum, const std::array<std::string, 2>& buttonText);
  void CloseWindow();
  bool IsWindow() const { return m_status != PURPOSE_STATUS_NON_INIT; }
  // -1 unless closed; when closed, 0 for the first button, a tap or a close, 1 for the second
  // (-1 before anything was ever chosen).
  int GetWindowSelectButton() const;
  void SetSePlay(PurposeWindowSePlay callback) { m_sePlay = std::move(callback); }

  void OnClickButton0() { OnClickButton(1); }
  void OnClickButton1() { OnClickButton(2); }
  void OnClickButton(int num);
  // The back key answers the second button of a question, closes a message that a tap closes,
  // and is taken without effect by a window that stays until it is closed.
  bool onBackKey() override;

 protected:
  void awake() override;
  void update(float dt) override;

 private:
  void CloseByTap();
  void PlaySe(int button) {
    if (m_sePlay) m_sePlay(button);
  }
};
