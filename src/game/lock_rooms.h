// The lock rooms. A dial or tap lock (BG042, BG052 to BG067, BG069, BG070) takes its device,
// compared length, clear flag and target room from the world's lock table by its room number;
// the scene sets its dial labels or pictures and its answer. The card board (BG068) and the
// outfit check (BG071, also rooms 72 to 74) are rooms of their own. Every lock, once solved,
// plays the clear sound, blocks input, waits, sets its flag and sends the player to the room
// it guards, which lifts the block.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "src/game/quiz_bg.h"
#include "src/game/quiz_devices.h"

class OshareChara;

class QuizLockRoom : public QuizBG {
 public:
  static constexpr float kSolveWait = 1.0f;

  // Set in the scene: dial labels (digit and letter dials) or dial pictures (picture dials),
  // and the answer: a symbol index per compared dial, or the pad numbers newest first.
  std::vector<engine::Ref<engine::Label>> m_text;
  std::vector<engine::Ref<engine::Node>> m_img;
  std::vector<int> m_answer;

  std::unique_ptr<QuizSelectData> m_select;
  std::unique_ptr<QuizRenzokuData> m_renzoku;
  bool m_ok = false;
  float m_timer = 0;

  void StartDraw() override;
  void NumberReset() override;
  void OnClick(int no);
  // The device's state matches the answer (and the room accepts answers yet).
  bool IsAnswer() const;

 protected:
  void update(float dt) override;

 private:
  int Room() const;
};

class BG068 : public QuizBG {
 public:
  static constexpr int kCards = 8;
  // The pair number of each card; every number on exactly two cards.
  std::vector<int> m_pair = {0, 1, 2, 3, 0, 1, 2, 3};
  std::vector<engine::Ref<engine::Node>> m_card;  // shown: face up
  int m_select = -1, m_select2 = -1;
  int m_ok = 0;  // 1 pair found, -1 mismatch
  float m_timer = 0;

  void OnClick(int no);

 protected:
  void update(float dt) override;

 private:
  bool FaceUp(int no) const;
  void ResetTry();
};

class BG071 : public QuizBG {
 public:
  std::vector<engine::Ref<engine::Animator>> m_marubatuAnim;
  std::vector<int> m_kind, m_no;
  engine::Ref<engine::Label> m_comment, m_btnText, m_checkText;
  int m_commentNo = 1;
  FLAG_ID m_clearFlag = FLAG_ID_NON;
  engine::Ref<engine::Animator> m_charaAnim;
  engine::Ref<OshareChara> m_chara;
  std::vector<engine::Ref<engine::Node>> m_ossan;
  bool m_ok = false;
  float m_timer = 0;
  int m_phase = 0;

  void StartDraw() override;
  void OnClick();

 protected:
  void update(float dt) override;

 private:
  void ShowJudge(int judge);
  void SetComment();
};
