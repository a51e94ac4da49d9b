/*
 * Runs the puzzles that guard other rooms: dial and tap locks, a card-matching board and an outfit
 * check. In each, OnClick takes the input, and a result to be shown blocks further input and
 * starts a timer or phase that update carries forward. On success update sets the clear flag and
 * changes the background without lifting the block, while failed tries lift it so the player can
 * go on. The dial and tap locks share one class and find their table row by the room number
 * derived from their registered type name.
 */
#include "src/game/lock_rooms.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/game/game_facts.h"
#include "src/game/game_main_scene.h"
#include "src/dressup/oshare_chara.h"
#include "src/state/global_data.h"

namespace {

// A missing animator counts as finished, so a sequence never stalls on it.
bool Done(engine::Animator* anim, int layer = 0) { return !anim || anim->GetCurrentState(layer).normalizedTime >= 1; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dial and tap locks

int QuizLockRoom::Room() const { return type() ? game_facts::RoomOfClass(type()->name) : 0; }

// The input device is built the first time the room is shown and kept afterwards. Dials are reset
// on each showing, whereas the tap branch returns before that and keeps its input.
void QuizLockRoom::StartDraw() {
  QuizBG::StartDraw();
  const facts::Lock* lock = facts::FindLock(Room());
  // Without a table row no device is made, and IsAnswer stays false, so the room cannot be solved.
  if (!lock) return;
  using facts::Device;
  if (lock->device == Device::Taps) {
    if (!m_renzoku) m_renzoku = std::make_unique<QuizRenzokuData>(lock->compared);
    return;
  }
  if (!m_select) {
    // Dials drawn as pictures (every dial of the game's rooms); labels where a room has none.
    if (lock->device == Device::Picture || !m_img.empty()) {
      m_select = std::make_unique<QuizSelectData>(m_img);
    } else if (lock->device == Device::Letters) {
      std::vector<std::string> symbols;
      for (std::string_view s : facts::LetterSymbols()) symbols.emplace_back(s);
      m_select = std::make_unique<QuizSelectData>(m_text, std::move(symbols));
    } else {
      m_select = std::make_unique<QuizSelectData>(m_text);
    }
  }
  m_select->Reset();
}

// Reached from other rooms through their QuizBG pointer, for example when a drawer's content is
// taken. It does nothing before the first showing, as no device exists yet.
void QuizLockRoom::NumberReset() {
  if (m_select) m_select->NumberReset();
  if (m_renzoku) m_renzoku->NumberReset();
}

bool QuizLockRoom::IsAnswer() const {
  const facts::Lock* lock = facts::FindLock(Room());
  if (!lock) return false;
  // A lock may depend on an earlier flag; until that is set, even the right input is not accepted.
  FLAG_ID needed = lock->requires_;
  if (needed != FLAG_ID_NON && !GlobalData::IsFlag(needed)) return false;
  size_t n = size_t(lock->compared);
  const std::vector<int>* state = m_renzoku ? &m_renzoku->m_num : m_select ? &m_select->m_num : nullptr;
  // Both sequences must hold at least n values, or the comparison below would read past their end.
  if (!state || state->size() < n || m_answer.size() < n) return false;
  // Only the first n values count: with n = 3, an answer of 1, 2, 3 matches a state of 1, 2, 3, 0.
  return std::equal(m_answer.begin(), m_answer.begin() + std::ptrdiff_t(n), state->begin());
}

void QuizLockRoom::OnClick(int no) {
  GameMainScene* scene = Scene();
  // m_ok stays true during the wait after solving, so taps in that second cannot alter the input
  // or solve the lock twice.
  if (!scene || m_ok) return;
  scene->CursorSePlay();
  if (m_renzoku) m_renzoku->OnClick(no);
  else if (m_select) m_select->OnClick(no);
  // The answer is tested after every tap; there is no separate confirm step.
  if (!IsAnswer()) return;
  scene->ClearSePlay();
  m_ok = true;
  m_timer = 0;
  scene->ClickNG(true);
}

void QuizLockRoom::update(float dt) {
  // Runs before the early returns so that a started item use advances even when no solution is
  // pending.
  UpdateUseItem(dt);
  GameMainScene* scene = Scene();
  if (!m_ok || !scene) return;
  m_timer += dt;
  if (m_timer < kSolveWait) return;
  // Cleared first, so the flag and the room change happen once per solution.
  m_ok = false;
  const facts::Lock* lock = facts::FindLock(Room());
  if (!lock) return;
  // Set before the change of room so that the target room finds its lock already solved.
  GlobalData::SetFlag(lock->flag);
  scene->ChangeBG(lock->to);  // the input block stays until the drawer or door there has opened
}

// ---------------------------------------------------------------------------------------------
// The card board

bool BG068::FaceUp(int no) const {
  // A negative number becomes a huge size_t and fails the bounds test, so unset selections count
  // as not face up.
  engine::Node* card = size_t(no) < m_card.size() ? m_card[size_t(no)].get() : nullptr;
  return card && card->activeSelf();
}

// The first card of a try is only remembered; the second is judged against it. Face-up cards are
// ignored, which keeps a card from being paired with itself and found pairs from being tapped
// again.
void BG068::OnClick(int no) {
  GameMainScene* scene = Scene();
  if (!scene || no < 0 || size_t(no) >= m_card.size() || FaceUp(no) || m_ok != 0) return;
  if (engine::Node* card = m_card[size_t(no)].get()) card->setActive(true);
  if (m_select < 0) {
    m_select = no;
    scene->CursorSePlay();
    return;
  }
  m_select2 = no;
  m_timer = 0;
  // With the default pairs, cards 0 and 4 both hold 0 and match, while 0 and 5 hold 0 and 1 and do
  // not. A card without a pair number counts as a mismatch.
  bool pair = size_t(std::max(m_select, no)) < m_pair.size() && m_pair[size_t(m_select)] == m_pair[size_t(no)];
  m_ok = pair ? 1 : -1;
  scene->SEPlay(pair ? GLOBAL_SE_OK_NO : GLOBAL_SE_NG_NO);
  scene->ClickNG(true);
}

// Ends a try and allows input again without touching the cards, so a found pair stays face up.
void BG068::ResetTry() {
  m_select = m_select2 = -1;
  if (GameMainScene* scene = Scene()) scene->ClickNG(false);
  m_ok = 0;
}

void BG068::update(float dt) {
  UpdateUseItem(dt);
  GameMainScene* scene = Scene();
  if (!scene || m_ok == 0) return;
  m_timer += dt;
  // Both results hold for a second, leaving the second card visible before a mismatch is turned
  // back.
  if (m_timer < 1.0f) return;
  if (m_ok == -1) {
    for (int no : {m_select, m_select2})
      if (engine::Node* card = size_t(no) < m_card.size() ? m_card[size_t(no)].get() : nullptr) card->setActive(false);
    ResetTry();
    return;
  }
  bool all = true;
  for (int i = 0; i < int(m_card.size()); ++i) all = all && FaceUp(i);
  // A pair that does not complete the board just starts the next try. The final pair skips
  // ResetTry, so the input block stays on through the room change.
  if (!all) return ResetTry();
  GlobalData::SetFlag(FLAG_ID_BG068_CLEAR);
  scene->ChangeBG(35);
  m_select = m_select2 = -1;
  m_ok = 0;
}

// ---------------------------------------------------------------------------------------------
// The outfit check

void BG071::ShowJudge(int judge) {
  // Shows one of the pictures and hides the others: 0 is the waiting state, 1 a pass and 2 a fail.
  for (size_t i = 0; i < m_ossan.size(); ++i)
    if (engine::Node* n = m_ossan[i].get()) n->setActive(int(i) == judge);
}

void BG071::SetComment() {
  // The number is appended to the key, so 1 gives "ST_INFO_111".
  if (engine::Label* c = m_comment.get())
    c->SetText(GlobalData::GetStringData("ST_INFO_11" + std::to_string(m_commentNo)));
}

void BG071::StartDraw() {
  QuizBG::StartDraw();
  if (engine::Label* b = m_btnText.get()) b->SetText(GlobalData::GetStringData("ST_INFO_102"));
  if (engine::Label* c = m_checkText.get()) c->SetText(GlobalData::GetStringData("ST_INFO_103"));
  SetComment();
  ShowJudge(0);
}

void BG071::OnClick() {
  GameMainScene* scene = Scene();
  if (!scene || m_phase != 0) return;
  m_phase = 1;
  if (OshareChara* chara = m_chara.get()) chara->SetOshare(true);
  if (engine::Animator* anim = m_charaAnim.get()) anim->SetBool("Start", true);
  scene->KetteiSePlay();
  scene->ClickNG(true);
  // Starts as a pass, and any wrong item in update turns it to false for the whole check.
  m_ok = true;
}

// Steps through m_phase: 0 is idle, 1 waits a frame, 2 waits for the character animation, 3 and up
// judge the items one after another, and 50 holds the result before leaving or allowing a retry.
void BG071::update(float dt) {
  UpdateUseItem(dt);
  GameMainScene* scene = Scene();
  if (!scene || m_phase == 0) return;
  // Gives the animator a frame to take the "Start" parameter; otherwise the finished previous
  // state could be read as the end of the new one.
  if (m_phase == 1) {
    m_phase = 2;
    return;
  }
  if (m_phase == 2) {
    if (Done(m_charaAnim.get())) m_phase = 3;
    return;
  }
  if (m_phase < 50) {
    // Each item uses three phases: phase 7 gives k = 1 and step = 1, the judging of the second
    // item. Phases 3 to 47 leave room for 15 items before 50 is reached.
    size_t k = size_t((m_phase - 3) / 3);
    int step = (m_phase - 3) % 3;
    engine::Animator* mark = k < m_marubatuAnim.size() ? m_marubatuAnim[k].get() : nullptr;
    if (step == 0) {
      ++m_phase;
    } else if (step == 1) {
      int kind = k < m_kind.size() ? m_kind[k] : 0;
      // An item with no expected number in m_no is judged wrong.
      bool right = k < m_no.size() && GlobalData::GetKigaeNo(0, kind, true) == m_no[k];
      if (mark) mark->SetInteger("Hantei", right ? 1 : -1);
      if (!right) m_ok = false;
      scene->SEPlay(right ? GLOBAL_SE_OK_NO : GLOBAL_SE_NG_NO);
      ++m_phase;
    } else if (Done(mark)) {
      // The number of mark animators sets how many items are judged. With two marks, phases 3 to 8
      // are used and then the result follows.
      if (k + 1 < m_marubatuAnim.size()) {
        ++m_phase;
        return;
      }
      m_timer = 0;
      m_phase = 50;
      ShowJudge(m_ok ? 1 : 2);
      if (m_ok) scene->ClearSePlay();
      if (engine::Label* c = m_comment.get()) c->SetText(GlobalData::GetStringData(m_ok ? "ST_INFO_104" : "ST_INFO_105"));
    }
    return;
  }
  m_timer += dt;
  if (m_timer < 2.0f) return;
  if (m_ok) {
    GlobalData::SetFlag(m_clearFlag);
    scene->ChangeBG(m_backBg);
  } else {
    // Puts the character and marks back to their resting values so that the next try can animate
    // them again.
    if (engine::Animator* anim = m_charaAnim.get()) anim->SetBool("Start", false);
    for (const auto& m : m_marubatuAnim)
      if (engine::Animator* mark = m.get()) mark->SetInteger("Hantei", 0);
    ShowJudge(0);
    SetComment();
    scene->ClickNG(false);
  }
  m_phase = 0;
}

namespace {

// Registers the shared lock members, letting every lock room name below expose the same fields and
// click method.
template <class T>
void DescribeLock(engine::TypeBuilder<T>& t) {
  t.base("QuizBG");
  t.field("m_text", &QuizLockRoom::m_text);
  t.field("m_img", &QuizLockRoom::m_img);
  t.field("m_answer", &QuizLockRoom::m_answer);
  t.method("OnClick", &QuizLockRoom::OnClick);
}

}  // namespace

// Registers one class under many names. The name is what tells the rooms apart, because Room()
// turns it into the number used for the lock table.
#define WARDROBE_LOCK_ROOM(name) \
  WARDROBE_COMPONENT(QuizLockRoom, name) { DescribeLock(t); }
WARDROBE_LOCK_ROOM("BG042")
WARDROBE_LOCK_ROOM("BG052")
WARDROBE_LOCK_ROOM("BG053")
WARDROBE_LOCK_ROOM("BG054")
WARDROBE_LOCK_ROOM("BG055")
WARDROBE_LOCK_ROOM("BG056")
WARDROBE_LOCK_ROOM("BG057")
WARDROBE_LOCK_ROOM("BG058")
WARDROBE_LOCK_ROOM("BG059")
WARDROBE_LOCK_ROOM("BG060")
WARDROBE_LOCK_ROOM("BG061")
WARDROBE_LOCK_ROOM("BG062")
WARDROBE_LOCK_ROOM("BG063")
WARDROBE_LOCK_ROOM("BG064")
WARDROBE_LOCK_ROOM("BG065")
WARDROBE_LOCK_ROOM("BG066")
WARDROBE_LOCK_ROOM("BG067")
WARDROBE_LOCK_ROOM("BG069")
WARDROBE_LOCK_ROOM("BG070")
#undef WARDROBE_LOCK_ROOM

WARDROBE_COMPONENT(BG068, "BG068") {
  t.base("QuizBG");
  t.field("m_pair", &BG068::m_pair);
  t.field("m_card", &BG068::m_card);
  t.method("OnClick", &BG068::OnClick);
}

WARDROBE_COMPONENT(BG071, "BG071") {
  t.base("QuizBG");
  t.field("m_marubatuAnim", &BG071::m_marubatuAnim);
  t.field("m_kind", &BG071::m_kind);
  t.field("m_no", &BG071::m_no);
  t.field("m_comment", &BG071::m_comment);
  t.field("m_btnText", &BG071::m_btnText);
  t.field("m_checkText", &BG071::m_checkText);
  t.field("m_commentNo", &BG071::m_commentNo);
  t.field("m_clearFlag", &BG071::m_clearFlag);
  t.field("m_charaAnim", &BG071::m_charaAnim);
  t.field("m_chara", &BG071::m_chara);
  t.field("m_ossan", &BG071::m_ossan);
  t.method("OnClick", &BG071::OnClick);
}
