/*
 * Drives the main game scene as a state machine on m_phase. Start-up loads the answer content and
 * memo pages, enters the saved room and then either fades in or plays a story; free play follows,
 * and leaving ends at the title. update first services the queued saves, then runs the step that
 * belongs to the phase. Stories can begin from start-up, free play or a room change, and
 * FinishScript returns to free play or starts leaving. Room, item and tool calls are passed on to
 * the objects set in the scene, most of which may be absent.
 */
#include "src/game/game_main_scene.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/game/detail_window.h"
#include "src/game/item_list.h"
#include "src/game/quiz_bg.h"
#include "src/game/quiz_data.h"
#include "src/game/warp.h"
#include "src/net/tev_acount.h"
#include "src/script/tev_script.h"
#include "src/state/global_data.h"
#include "src/dressup/oshare_chara.h"
#include "src/tools/answer.h"
#include "src/tools/hint.h"
#include "src/tools/memo.h"
#include "src/tools/memo_file.h"
#include "src/tools/menu.h"

namespace {

void Show(const engine::Ref<engine::Node>& node, bool visible) {
  if (engine::Node* n = node.get()) n->setActive(visible);
}

constexpr const char* kChangeTextIds[] = {"ST_GAME002", "ST_MENU004", "ST_MENU022",
                                          "ST_MENU024", "ST_MAIN011", "ST_TUTO001"};

// What the end of each story script does beyond setting its save request.
struct ScriptEnd {
  int script;
  FLAG_ID flag;          // set at the end
  bool ending;           // an ending: leave for the title (phase 300)
  FLAG_ID firstClear;    // an ending reached for the first time contacts the account server
  bool fadeIn;           // fade in over 0.5 s
};
// A script number without a row simply returns to free play and sets no end flag. Scripts 5 and 8
// are the two endings, and in both rows firstClear is the same flag the ending sets.
constexpr ScriptEnd kScriptEnds[] = {
    {1, FLAG_ID_SCRIPT_001, false, FLAG_ID_NON, true},
    {2, FLAG_ID_SCRIPT_002, false, FLAG_ID_NON, false},
    {3, FLAG_ID_SCRIPT_003, false, FLAG_ID_NON, false},
    {4, FLAG_ID_SCRIPT_004, false, FLAG_ID_NON, false},
    {5, FLAG_ID_CLEAR, true, FLAG_ID_CLEAR, false},
    {6, FLAG_ID_SCRIPT_SP_001, false, FLAG_ID_NON, true},
    {7, FLAG_ID_SCRIPT_SP_002, false, FLAG_ID_NON, false},
    {8, FLAG_ID_SCRIPT_SP_003, true, FLAG_ID_SCRIPT_SP_003, false},
};

// Room-entry triggers: entering the room through the scene starts the script unless its flag
// is set.
struct RoomTrigger {
  int room;
  int script;
  FLAG_ID seen;
};
// ChangeBG tests these after the room has changed. The flags are the ones kScriptEnds sets, which
// keeps each story from starting again.
constexpr RoomTrigger kRoomTriggers[] = {
    {43, 4, FLAG_ID_SCRIPT_004}, {34, 3, FLAG_ID_SCRIPT_003}, {27, 2, FLAG_ID_SCRIPT_002}};

// A page file of another size than its page was not written for this pad (another pad size, a
// damaged file): the page stays blank.
// A file at least as long as the page fills it (bytes past the page are ignored, as the pad's own
// reader does); a shorter one leaves the page as it was.
bool ApplyMemoFile(const std::vector<uint8_t>& bytes, MemoPixels& page) {
  // An empty page has nowhere to put the bytes and counts as not filled.
  return !page.empty() && ReadMemoFile(bytes, page);
}

// Warp groups 1 to 3 and the script flag that shows each.
constexpr FLAG_ID kWarpGroupFlags[] = {FLAG_ID_SCRIPT_002, FLAG_ID_SCRIPT_003, FLAG_ID_SCRIPT_004};
// The taller height applies once FLAG_ID_SCRIPT_004 has brought in the last warp group.
constexpr float kWarpHeightAll = 510, kWarpHeight = 340;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up

void GameMainScene::start() {
  ParentScene::start();
  // Quitting, or the phone sending the game away, writes what is still queued.
  m_flushId = engine().addFlush([this] {
    // One call starts at most one write, so the result tells whether something is still queued or
    // running.
    ServiceSaves();
    return IsSaving();
  });
  for (const auto& group : m_warpButtonGroup)
    if (engine::Node* g = group.get())
      for (const auto& child : g->children())
        if (auto* ev = child->getComponent<WarpButtonEvent>()) ev->SetData(m_warpScroll.get());
  if (TevScript* script = m_script.get()) {
    ScriptInit(*script);
    RegisterGameScriptFunctions();
  }
  // Stops at the shorter of the two lists, so the scene may set fewer labels than there are texts.
  for (size_t i = 0; i < m_changeText.size() && i < std::size(kChangeTextIds); ++i)
    if (engine::Label* label = m_changeText[i].get()) SetText(*label, kChangeTextIds[i]);
  Show(m_warpBG, false);
  Show(m_hintButton, false);
  // Progress past script 2 counts as a finished tutorial. This has to come before the tests below,
  // which read the flag it sets.
  if (GlobalData::IsFlag(FLAG_ID_SCRIPT_002)) GlobalData::SetFlag(FLAG_ID_TUTORIAL);
  if (GlobalData::IsFlag(FLAG_ID_TUTORIAL)) {
    Show(m_tutoBG, false);
  } else if (GlobalData::IsFlag(FLAG_ID_BG010_ITEM_UP) || GlobalData::IsFlag(FLAG_ID_BG010_ITEM_CENTER) ||
             GlobalData::IsFlag(FLAG_ID_BG010_ITEM_DOWN)) {
    // An item is taken but the tutorial is not finished: show its layer again. State 2 makes
    // StepFreePlay hide it once FLAG_ID_TUTORIAL is set.
    Show(m_tutoBG, true);
    m_tutoFlag = 2;
  } else {
    Show(m_tutoBG, false);
    // No item yet, so the button stays off until StepFreePlay enables it in tutorial state 1.
    if (engine::Button* b = m_okigaeBtn.get()) b->SetInteractable(false);
  }
  // The callback holds a ref instead of `this` and checks it on each call, so it does nothing when
  // the scene is gone.
  engine::Ref<GameMainScene> self = ref<GameMainScene>();
  if (DetailWindow* window = m_detailWindow.get())
    window->SetCloseSePlayFunc([self] {
      if (GameMainScene* scene = self.get()) scene->CancelSePlay();
    });
  m_phase = GAME_PARENT_SCENE_INIT_PHASE;
}

void GameMainScene::onDestroy() {
  // The scene's unload has flushed the queued saves while the memo pad still existed; a write
  // still running is waited for by its job's destructor.
  engine().removeFlush(m_flushId);
  m_memoFile.reset();
}

// Saves are serviced in every phase, so a write queued at the end of a story still goes out while
// the scene is leaving.
void GameMainScene::update(float dt) {
  ParentUpdate(dt);
  ServiceSaves();
  switch (m_phase) {
    case GAME_PARENT_SCENE_WAIT_PHASE:
      StepFreePlay(dt);
      return;
    case GAME_PARENT_SCENE_BI_WAIT_PHASE:
      if (IsBWOIEnd()) m_phase = GAME_PARENT_SCENE_WAIT_PHASE;
      return;
    case GAME_PARENT_SCENE_END_BO_WAIT_PHASE:
    case GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 1:
    case GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 10:
    case GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 11:
      StepLeaving();
      return;
    case GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE:
    case GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 1:
    case GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 2:
      StepScript();
      return;
    default:
      StepStartUp();
      return;
  }
}

// True for queued requests as well as running files. A memo page being loaded also counts, because
// loading uses the same m_memoFile.
bool GameMainScene::IsSaving() const {
  return m_saveGameData || m_saveMemoData || (m_file && !m_file->IsEnd()) || (m_memoFile && !m_memoFile->IsEnd());
}

// Keeps one file operation going at a time and puts progress before memo pages. One memo page is
// started per call, and m_memoSaveNo remembers the next one.
void GameMainScene::ServiceSaves() {
  if (m_file && !m_file->IsEnd()) return;
  if (m_memoFile && !m_memoFile->IsEnd()) return;
  if (m_saveGameData) {
    StartSaveData();
    m_saveGameData = false;
    return;
  }
  if (!m_saveMemoData) return;
  Memo* memo = m_memo.get();
  MemoPixels* page = memo ? memo->GetBuffer(m_memoSaveNo) : nullptr;
  if (page) {
    m_memoFile = std::make_unique<TevFile>();
    m_memoFile->SaveFileData(MemoFileName(m_memoSaveNo), MemoFileBytes(*page));
  }
  // The counter moves on even when there is no page to write; otherwise a missing memo pad would
  // leave the save pending forever.
  if (++m_memoSaveNo >= MEMO_MAX) {
    m_saveMemoData = false;
    m_memoSaveNo = 0;
  }
}

void GameMainScene::StepStartUp() {
  switch (m_phase) {
    case GAME_PARENT_SCENE_INIT_PHASE: {
      if (QuizData* quiz = m_quiz.get()) quiz->SetScene(*this);
      if (ItemList* list = m_itemList.get()) list->SetScene(*this);
      if (DetailWindow* window = m_detailWindow.get()) window->SetScene(*this);
      if (Memo* memo = m_memo.get()) memo->SetScene(*this);
      if (Answer* answer = m_answer.get()) answer->SetScene(*this);
      // The answer content is the viewer's: without a viewer there is nothing to load it for.
      std::string key = GlobalData::IsFlag(FLAG_ID_CLEAR) ? "Answer2" : "Answer1";
      engine::Assets* assets = engine().service<engine::Assets>();
      if (assets && m_answer) m_answerLoad = assets->instantiate(key, &m_answer->node());
      else m_answerDone = true;
      m_cardNum = GlobalData::GetCardNum();
      Show(m_card, GlobalData::IsFlag(FLAG_ID_CLEAR));
      SetCardText();
      m_memoSaveNo = 0;
      m_phase = GAME_PARENT_SCENE_MEMO_LOAD_PHASE;
      return;
    }
    // Loads one page, and the phase after it comes back here with the next number until the last
    // page is in.
    case GAME_PARENT_SCENE_MEMO_LOAD_PHASE:
      m_memoFile = std::make_unique<TevFile>();
      m_memoFile->LoadFileData(MemoFileName(m_memoSaveNo));
      m_phase = GAME_PARENT_SCENE_MEMO_LOAD_PHASE + 1;
      return;
    case GAME_PARENT_SCENE_MEMO_LOAD_PHASE + 1: {
      // Checked on each pass while pages load, so both kinds of loading run side by side.
      // m_answerDone keeps the result from being handled twice.
      if (m_answerLoad && m_answerLoad->done && !m_answerDone) {
        m_answerDone = true;
        // Without its answer content the game is still playable; the viewer stays empty.
        if (m_answerLoad->failed) {
          engine::log::warn("game: the answer content \"", m_answerLoad->key, "\" is missing: ",
                            m_answerLoad->error);
        } else if (engine::Node* content = m_answerLoad->instance.get()) {
          m_answerObject = content->ref();
          if (Answer* viewer = m_answer.get()) viewer->SetAnswerSub(*content);
        }
      }
      // Moves on only when both the page and the answer content are finished.
      if (!m_memoFile->IsEnd() || !m_answerDone) return;
      Memo* memo = m_memo.get();
      MemoPixels* page = memo ? memo->GetBuffer(m_memoSaveNo) : nullptr;
      if (page && m_memoFile->GetData() && !ApplyMemoFile(*m_memoFile->GetData(), *page))
        engine::log::warn("game: ", MemoFileName(m_memoSaveNo), " is shorter than its page; the page stays blank");
      if (m_memoSaveNo < MEMO_MAX - 1) {
        ++m_memoSaveNo;
        m_phase = GAME_PARENT_SCENE_MEMO_LOAD_PHASE;
        return;
      }
      // Frees the slot that ServiceSaves uses for memo writes. SetBuffer follows only after the
      // last page, when the loaded pages are all in place.
      m_memoFile.reset();
      if (memo) memo->SetBuffer();
      m_phase = GAME_PARENT_SCENE_MEMO_LOAD_PHASE + 2;
      return;
    }
    case GAME_PARENT_SCENE_MEMO_LOAD_PHASE + 2:
      SetLoadingVisible(false);
      ClickNG(false);
      if (QuizData* quiz = m_quiz.get()) {
        // A room number the scene does not hold (a damaged or older save) starts in room 1.
        int room = GlobalData::GetBgNo();
        if (room < 1 || room > RoomCount()) room = 1;
        // Goes straight to the quiz data and so passes by kRoomTriggers: resuming in a story room
        // does not start its script from here.
        quiz->ChangeBG(room);
      }
      // A new game opens with script 1. The second play opens with script 6 until
      // FLAG_ID_SCRIPT_SP_001 is set. Otherwise the scene fades in and waits for the fade to end.
      if (!GlobalData::IsFlag(FLAG_ID_SCRIPT_001)) {
        StartScript(1);
      } else if (!GlobalData::IsFlag(FLAG_ID_CLEAR) || GlobalData::IsFlag(FLAG_ID_SCRIPT_SP_001)) {
        BWIn(kFadeTime);
        m_phase = GAME_PARENT_SCENE_BI_WAIT_PHASE;
      } else {
        StartScript(6);
      }
      return;
    default:
      return;  // 200, 250, 400, 500: no transition enters them
  }
}

// ---------------------------------------------------------------------------------------------
// Free play and leaving

void GameMainScene::StepFreePlay(float dt) {
  DetailWindow* window = m_detailWindow.get();
  bool windowClosed = !window || window->m_status == DETAIL_STATUS_NON;
  // More than 10 means the eleventh card is in. The story waits until the detail window is closed,
  // and its end sets FLAG_ID_SCRIPT_SP_002, so it does not repeat.
  if (m_cardNum > 10 && windowClosed && !GlobalData::IsFlag(FLAG_ID_SCRIPT_SP_002)) {
    StartScript(7);
    return;
  }
  // State 1 waits for the detail window to close, then shows the tutorial layer and enables the
  // button. State 2 waits for FLAG_ID_TUTORIAL and hides the layer. State 0 does nothing.
  int tuto = m_tutoFlag;
  if (tuto == 1 && windowClosed) {
    Show(m_tutoBG, true);
    if (engine::Button* b = m_okigaeBtn.get()) b->SetInteractable(true);
    m_tutoFlag = 2;
  } else if (tuto == 2 && GlobalData::IsFlag(FLAG_ID_TUTORIAL)) {
    Show(m_tutoBG, false);
    m_tutoFlag = 0;
  }
  // A maximum of 0 means no time limit, so the text stays until it is replaced. Otherwise the
  // elapsed dt is summed and the text cleared once it reaches the limit.
  if (m_infoMaxTime > 0) {
    m_infoTimer += dt;
    if (m_infoTimer >= m_infoMaxTime) {
      if (engine::Label* info = m_infoText.get()) info->SetText("");
      m_infoMaxTime = 0;
    }
  }
}

void GameMainScene::StepLeaving() {
  switch (m_phase) {
    case GAME_PARENT_SCENE_END_BO_WAIT_PHASE: {
      // Nothing is torn down before the fade has ended, so the player does not see the content go.
      if (!IsBWOIEnd()) return;
      if (engine::Node* content = m_answerObject.get()) {
        engine::Assets* assets = engine().service<engine::Assets>();
        // Content that the asset service does not take back is destroyed directly.
        if (!assets || !assets->releaseInstance(content)) content->destroy();
      }
      m_answerObject.reset();
      SetLoadingVisible(true);
      auto* acount = dynamic_cast<TevAcount*>(GetTevAcount());
      // Only an ending reached for the first time takes the detour through the account login;
      // other exits go directly to the scene change.
      if (m_clearEnd) {
        if (acount) acount->StartEndingLogin();
        m_phase = GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 1;
      } else {
        m_phase = GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 10;
      }
      return;
    }
    case GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 1: {
      auto* acount = dynamic_cast<TevAcount*>(GetTevAcount());
      // Without an account object there is nothing to wait for, so leaving continues instead of
      // hanging.
      if (!acount || !acount->m_httpWait) m_phase = GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 10;
      return;
    }
    case GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 10:
      NextScene(TITLE_SCENE_ID);
      // The last phase does nothing, which keeps NextScene from being requested again on later
      // updates.
      m_phase = GAME_PARENT_SCENE_END_BO_WAIT_PHASE + 11;
      return;
    default:
      return;
  }
}

void GameMainScene::ToTitle() {
  // Once the phase has moved to leaving, a second tap falls out here, so the sound and the fade do
  // not start twice.
  if (m_phase != GAME_PARENT_SCENE_WAIT_PHASE && m_phase != GAME_PARENT_SCENE_END_ANIM_WAIT_PHASE) return;
  SeAllLoopStop();
  KetteiSePlay();
  BlackOut(kFadeTime);
  m_phase = GAME_PARENT_SCENE_END_BO_WAIT_PHASE;
}

// ---------------------------------------------------------------------------------------------
// Story scripts

void GameMainScene::StartScript(int no) {
  for (const auto& c : m_charaData)
    if (OshareChara* chara = c.get()) chara->SetOshare(true);
  // Only records the number and the phase. The work starts when update next reaches StepScript, so
  // this can be called from a tap or from another step.
  m_scriptNo = no;
  m_phase = GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE;
}

// Runs in three phases: prepare the stage and request the script, wait for it to load, then play
// until it stops. A skipped or missing script jumps to the last phase, so FinishScript still
// applies the story's results.
void GameMainScene::StepScript() {
  TevScript* script = m_script.get();
  switch (m_phase) {
    case GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE: {
      if (GlobalData::IsScriptSkip() || !script) {
        m_phase = GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 2;
        return;
      }
      m_scriptSkip = false;
      m_reviewCheck = -2;
      Show(m_scriptMaskBG, false);
      if (engine::Image* mask = m_scriptMask.get()) mask->setEnabled(false);
      // Script numbers for characters start at 1, so m_chara[0] is character 1. Backgrounds below
      // start at 100, which makes m_scriptBg[2] number 102.
      for (size_t k = m_chara.size(); k-- > 0;)
        if (TevScriptChara* chara = m_chara[k].get()) script->SetCharaData(int(k) + 1, chara->node());
      for (size_t i = 0; i < m_scriptBg.size(); ++i)
        if (engine::Node* bg = m_scriptBg[i].get()) script->SetBgNode(100 + int(i), *bg);
      if (!m_chara.empty())
        if (TevScriptChara* first = m_chara[0].get()) first->SetVisible(false);
      if (auto* anim = script->node().getComponent<engine::Animator>()) anim->SetBool("Start", true);
      ShowStory(true);
      // The script reads and sets the progress flags through a copy; its sets come back at its end.
      m_scriptFlags = std::make_shared<std::vector<int32_t>>((FLAG_MAX + 31) / 32, 0);
      for (int bit = 0; bit < FLAG_MAX; ++bit)
        if (GlobalData::IsFlag(FLAG_ID(bit))) (*m_scriptFlags)[size_t(bit / 32)] |= int32_t(1u << (bit % 32));
      std::string no = std::to_string(m_scriptNo);
      // The number selects both files: story 3 uses "adv3" and "text3".
      script->SetScript("adv" + no, "text" + no, m_scriptFlags);
      m_phase = GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 1;
      return;
    }
    case GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 1:
      if (!script->IsScriptLoad()) return;
      SetLoadingVisible(false);
      script->StartScript();
      m_phase = GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 2;
      return;
    default:
      if (script && !script->IsStop()) {
        // While skipping is on, each update acts as one tap and so moves the story along. A
        // m_reviewCheck of -1 holds these taps back.
        if (m_scriptSkip && m_reviewCheck != -1) script->TouchFunc();
        return;
      }
      FinishScript();
      return;
  }
}

// The story layer is preferred; a scene without one switches the script's own node instead.
void GameMainScene::ShowStory(bool visible) {
  if (engine::Node* layer = m_storyLayer.get()) layer->setActive(visible);
  else if (TevScript* script = m_script.get()) script->node().setActive(visible);
}

// Applies the results of a story whether it was played or skipped: end flag, follow-up actions,
// save request and next phase.
void GameMainScene::FinishScript() {
  // A missing script counts as skipped, which is why the branch below can use the pointer without
  // a test.
  bool skipped = GlobalData::IsScriptSkip() || !m_script;
  if (!skipped) {
    TevScript* script = m_script.get();
    if (auto* anim = script->node().getComponent<engine::Animator>()) anim->SetBool("Start", false);
    ShowStory(false);
    if (m_scriptFlags)
      for (int bit = 0; bit < FLAG_MAX; ++bit)
        if (((*m_scriptFlags)[size_t(bit / 32)] >> (bit % 32)) & 1) GlobalData::SetFlag(FLAG_ID(bit));
  }
  m_scriptFlags.reset();
  int next = GAME_PARENT_SCENE_WAIT_PHASE;
  for (const ScriptEnd& end : kScriptEnds) {
    if (end.script != m_scriptNo) continue;
    if (end.ending) {
      // StepLeaving waits for a fade to end, so a skipped ending starts one here.
      if (GlobalData::IsScriptSkip()) BlackOut(kFadeTime);
      // Must be tested before SetFlag below. firstClear and flag are the same in both endings, so
      // afterwards the ending would no longer count as the first.
      if (!GlobalData::IsFlag(end.firstClear)) m_clearEnd = true;
      next = GAME_PARENT_SCENE_END_BO_WAIT_PHASE;
    }
    GlobalData::SetFlag(end.flag);
    if (end.script == 1)
      if (auto* menu = dynamic_cast<Menu*>(m_menu.get())) menu->InfoStart(*this);
    // Script 2 sets the flag that locks 55 to 57 require before answers count; the three rooms set
    // in the scene have their numbers reset at the same moment.
    if (end.script == 2)
      for (const auto& room : {m_resetBG2_1, m_resetBG2_2, m_resetBG2_3})
        if (QuizBG* bg = room.get()) bg->NumberReset();
    if (end.fadeIn) BWIn(kFadeTime);
  }
  // A story plays its own music; back in the rooms, the room's area has the say again.
  if (next == GAME_PARENT_SCENE_WAIT_PHASE) PlayRoomMusic();
  // Queued after the flags are set, so the save contains them. ServiceSaves has already run in
  // this update and picks the request up in a later one.
  m_saveGameData = true;
  m_phase = next;
}

// ---------------------------------------------------------------------------------------------
// Rooms, information line, input block

void GameMainScene::ChangeBG(int no) {
  // The room changes first, so the story ends in the new room. Entering room 27 without
  // FLAG_ID_SCRIPT_002, for example, starts script 2.
  if (QuizData* quiz = m_quiz.get()) quiz->ChangeBG(no);
  for (const RoomTrigger& t : kRoomTriggers)
    if (no == t.room && !GlobalData::IsFlag(t.seen)) StartScript(t.script);
}

void GameMainScene::PlayRoomMusic() {
  QuizBG* room = m_quiz ? m_quiz->GetBG() : nullptr;
  // A negative number means the room has no music of its own, and what is playing goes on.
  if (room && room->m_bgmNo >= 0) BGMFadePlay(room->m_bgmNo);
}

void GameMainScene::AddStateJson(nlohmann::json& state) const {
  QuizData* quiz = m_quiz.get();
  state["bgNo"] = quiz ? quiz->GetBgNo() : 0;
  state["phase"] = m_phase;
  state["saving"] = IsSaving();  // a progress or memo write still to come or running
  // The story on screen, for the bot that taps through it line by line.
  if (TevScript* script = m_script.get(); script && m_phase / 100 == GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE / 100)
    state["story"] = {{"no", m_scriptNo}, {"lines", script->LinesShown()}};
}

// Gives 0 without quiz data; start-up asks only when it has them, to check the saved room number.
int GameMainScene::RoomCount() const {
  QuizData* quiz = m_quiz.get();
  return quiz ? int(quiz->m_bgList.size()) : 0;
}

void GameMainScene::ClickNG(bool ng) { Show(m_clickNgObject, ng); }

std::string GameMainScene::InfoStringId(int no) {
  char id[16];
  // Three digits with leading zeros: 7 gives "ST_INFO_007". The clamp keeps the id at three digits
  // and within the buffer, so 1200 becomes 999.
  std::snprintf(id, sizeof id, "ST_INFO_%03d", std::clamp(no, 0, 999));
  return id;
}

// Number 0 clears the line. Resetting the timer gives a new text its full time, even when it
// replaces one still counting.
void GameMainScene::SetInfoText(int no, float maxTime) {
  m_infoTimer = 0;
  m_infoMaxTime = maxTime;
  if (engine::Label* info = m_infoText.get()) info->SetText(no == 0 ? "" : GlobalData::GetStringData(InfoStringId(no)));
}

void GameMainScene::SetLeftButtonActive(bool active) { Show(m_leftButton, active); }
void GameMainScene::SetRightButtonActive(bool active) { Show(m_rightButton, active); }
void GameMainScene::SetBackButtonActive(bool active) { Show(m_backButton, active); }

void GameMainScene::SetHintBtn(int bgNo) { Show(m_hintButton, IsHintRoom(m_hintBGNo, bgNo)); }

void GameMainScene::OnLRButtonClick(bool left) {
  if (QuizData* quiz = m_quiz.get()) quiz->OnLRButtonClick(left);
}

void GameMainScene::OnBackButtonClick() {
  if (QuizData* quiz = m_quiz.get()) quiz->OnBackButtonClick();
}

// ---------------------------------------------------------------------------------------------
// Cards, inventory and the detail window

void GameMainScene::SetCardText() {
  if (engine::Label* text = m_cardNumText.get()) text->SetText(std::to_string(m_cardNum));
}

void GameMainScene::AddCardNum() {
  // Cards count only in the second play; a call in the first leaves the number and its label
  // alone.
  if (!GlobalData::IsFlag(FLAG_ID_CLEAR)) return;
  ++m_cardNum;
  SetCardText();
}

// Refuses with false while the old window is still closing, before the info line is touched. The
// item id also picks the line's text, so item 7 shows "ST_INFO_007" without a time limit.
bool GameMainScene::StartDetailWindow(int id) {
  DetailWindow* window = m_detailWindow.get();
  if (window && window->IsCloseAnim()) return false;
  SetInfoText(id, 0);
  if (window) window->StartWindow(id);
  return true;
}

// Clears the info line along with the window, since StartDetailWindow set it without an end time.
void GameMainScene::CloseDetailWindow(bool se) {
  SetInfoText(0, 0);
  if (DetailWindow* window = m_detailWindow.get()) window->EndWindow(se);
}

bool GameMainScene::IsDetailWindow() const {
  DetailWindow* window = m_detailWindow.get();
  return window && window->IsDraw();
}

bool GameMainScene::IsDetailWindowOpen() const {
  DetailWindow* window = m_detailWindow.get();
  return window && window->IsOpen();
}

// Without a window the id is -1, which keeps it apart from 0, the value ItemId gives for an
// unknown name.
int GameMainScene::GetDetailWindowItemId() const {
  DetailWindow* window = m_detailWindow.get();
  return window ? window->GetItemId() : -1;
}

void GameMainScene::SetItemList(int id) {
  if (ItemList* list = m_itemList.get()) list->AddItemList(id);
}

void GameMainScene::UnsetItemList(int id) {
  if (ItemList* list = m_itemList.get()) list->DeleteItemList(id);
}

// ---------------------------------------------------------------------------------------------
// Tools

void GameMainScene::StartMemoSave() {
  // Starts again at page 0 even in the middle of a save, so pages changed after their write are
  // written again. It also resets the counter, which loading leaves on the last page.
  m_saveMemoData = true;
  m_memoSaveNo = 0;
}

void GameMainScene::MenuButtonClick() {
  KetteiSePlay();
  // The cast gives null when the object set is not a Menu, and the tap then only plays its sound.
  if (auto* menu = dynamic_cast<Menu*>(m_menu.get())) menu->MenuStart(*this, true);
}

void GameMainScene::MemoButtonClick() {
  KetteiSePlay();
  // The pad is told the current room number, or 0 without quiz data.
  if (Memo* memo = m_memo.get()) memo->MemoStart(m_quiz ? m_quiz->GetBgNo() : 0);
}

void GameMainScene::OnClickHintButton() { ShowHint(*this, m_hintBGNo, m_quiz ? m_quiz->GetBgNo() : 0); }

void GameMainScene::AnswerStart() {
  if (Answer* viewer = m_answer.get()) viewer->Open();
}

// ---------------------------------------------------------------------------------------------
// Warp

void GameMainScene::ShowWarpGroups() {
  // Hides all groups but group 0, which is left as the scene has it. Groups past the flag list
  // therefore stay hidden.
  for (size_t i = 1; i < m_warpButtonGroup.size(); ++i) Show(m_warpButtonGroup[i], false);
  // Group g belongs to flag g - 1, so group 1 appears with FLAG_ID_SCRIPT_002. Both bounds are
  // needed, as the scene may set more or fewer groups than there are flags.
  for (size_t g = 1; g < m_warpButtonGroup.size() && g <= std::size(kWarpGroupFlags); ++g)
    Show(m_warpButtonGroup[g], GlobalData::IsFlag(kWarpGroupFlags[g - 1]));
  if (engine::Node* content = m_warpContent.get())
    content->size.y = GlobalData::IsFlag(FLAG_ID_SCRIPT_004) ? kWarpHeightAll : kWarpHeight;
}

void GameMainScene::OnWarpButton() {
  KetteiSePlay();
  // Refreshed on each opening, so flags set since the last time are taken into account.
  ShowWarpGroups();
  Show(m_warpBG, true);
}

void GameMainScene::OnWarpOffButton() {
  CancelSePlay();
  Show(m_warpBG, false);
}

void GameMainScene::OnWarp(int no) {
  KetteiSePlay();
  // Uses the scene's own ChangeBG, so a warp into a story room can start its script just like
  // walking in.
  ChangeBG(no);
  Show(m_warpBG, false);
}

// The registered names are separate strings, so renaming a member in C++ does not change the name
// it is known by here.
WARDROBE_COMPONENT(GameMainScene, "GameMainScene") {
  t.base("ParentScene");
  t.field("m_detailWindow", &GameMainScene::m_detailWindow);
  t.field("m_itemList", &GameMainScene::m_itemList);
  t.field("m_menu", &GameMainScene::m_menu);
  t.field("m_leftButton", &GameMainScene::m_leftButton);
  t.field("m_rightButton", &GameMainScene::m_rightButton);
  t.field("m_backButton", &GameMainScene::m_backButton);
  t.field("m_changeText", &GameMainScene::m_changeText);
  t.field("m_script", &GameMainScene::m_script);
  t.field("m_storyLayer", &GameMainScene::m_storyLayer);
  t.field("m_chara", &GameMainScene::m_chara);
  t.field("m_scriptBg", &GameMainScene::m_scriptBg);
  t.field("m_memo", &GameMainScene::m_memo);
  t.field("m_quiz", &GameMainScene::m_quiz);
  t.field("m_clickNgObject", &GameMainScene::m_clickNgObject);
  t.field("m_infoText", &GameMainScene::m_infoText);
  t.field("m_card", &GameMainScene::m_card);
  t.field("m_cardNumText", &GameMainScene::m_cardNumText);
  t.field("m_scriptMaskBG", &GameMainScene::m_scriptMaskBG);
  t.field("m_scriptMask", &GameMainScene::m_scriptMask);
  t.field("m_answer", &GameMainScene::m_answer);
  t.field("m_hintButton", &GameMainScene::m_hintButton);
  t.field("m_warpBG", &GameMainScene::m_warpBG);
  t.field("m_warpButtonGroup", &GameMainScene::m_warpButtonGroup);
  t.field("m_warpContent", &GameMainScene::m_warpContent);
  t.field("m_warpScroll", &GameMainScene::m_warpScroll);
  t.field("m_resetBG2_1", &GameMainScene::m_resetBG2_1);
  t.field("m_resetBG2_2", &GameMainScene::m_resetBG2_2);
  t.field("m_resetBG2_3", &GameMainScene::m_resetBG2_3);
  t.field("m_skipImg", &GameMainScene::m_skipImg);
  t.field("m_charaData", &GameMainScene::m_charaData);
  t.field("m_tutoBG", &GameMainScene::m_tutoBG);
  t.field("m_okigaeBtn", &GameMainScene::m_okigaeBtn);
  t.method("OnLRButtonClick", &GameMainScene::OnLRButtonClick);
  t.method("OnBackButtonClick", &GameMainScene::OnBackButtonClick);
  t.method("MenuButtonClick", &GameMainScene::MenuButtonClick);
  t.method("MemoButtonClick", &GameMainScene::MemoButtonClick);
  t.method("OnWarpButton", &GameMainScene::OnWarpButton);
  t.method("OnWarpOffButton", &GameMainScene::OnWarpOffButton);
  t.method("OnWarp", &GameMainScene::OnWarp);
  t.method("OnClickHintButton", &GameMainScene::OnClickHintButton);
  t.method("AnswerStart", &GameMainScene::AnswerStart);
  t.method("OnScriptSkip", &GameMainScene::OnScriptSkip);
  t.method("OnScriptSkipDown", &GameMainScene::OnScriptSkipDown);
  t.method("OnScriptSkipUp", &GameMainScene::OnScriptSkipUp);
  t.method("ToTitle", &GameMainScene::ToTitle);
  t.method("ChangeBG", &GameMainScene::ChangeBG);
  t.method("StartGameSave", &GameMainScene::StartGameSave);
  t.method("StartMemoSave", &GameMainScene::StartMemoSave);
  t.method("TutoStart", &GameMainScene::TutoStart);
}
