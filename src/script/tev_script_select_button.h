// TevScriptSelectButton: the choice buttons of a story line. The buttons' Animator shows as many
// buttons as its int "Button" says (-1 hidden, 0 closing, n > 0: n buttons shown); after a tap
// the closing animation plays through before the script hears of the choice. Buttons bind
// "OnClick" with their number (from 0, in the order of the choices). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"

class TevScript;

class TevScriptSelectButton : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Label>> m_buttonText;
  engine::Ref<engine::Animator> m_anim;  // the buttons' controller; else the one on this node
  engine::Ref<TevScript> m_script;
  int m_selectNo = -1;
  bool m_animWait = false;  // the tap's frame: let the controller take "Button" = 0 first

  void SetScript(TevScript& script);
  void StartButton(const std::vector<std::string>& text);
  void OnClick(int no);

 protected:
  void update(float dt) override;

 private:
  engine::Animator* animator() const;
};
