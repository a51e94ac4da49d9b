// GameMainScene: the screen the escape-room game is played on. Owns, through references wired
// in its scene file, the room controller, the inventory strip, the detail window, the story
// player, the menu, the memo pad, the answer viewer, the warp panel and the dressed story
// characters; any of them may be absent, which turns what reaches it into a no-op.
//
// Its own work is the frame of the game: start-up (memo pages, the answer content, the saved
// room), the phase machine that alternates free play and story scripts, the eight story
// triggers and what each script's end does, the card counter of the second play, the way back
// to the title, the save service (at most one file write started per frame, a progress save
// always before the next memo page, never two writes of one file at once), the input block,
// the timed information line and the dress-up tutorial. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/image_component.h"
#include "engine/text/label.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "src/frame/parent_scene.h"

class Answer;
class DetailWindow;
class ItemList;
class Memo;
class OshareChara;
class QuizData;
class QuizBG;
class TevScript;
class TevScriptChara;
class WarpScroll;

enum GAME_PARENT_SCENE_PHASE : int {
  GAME_PARENT_SCENE_INIT_PHASE = 0,
  GAME_PARENT_SCENE_BI_WAIT_PHASE = 10,
  GAME_PARENT_SCENE_MEMO_LOAD_PHASE = 50,
  GAME_PARENT_SCENE_WAIT_PHASE = 100,
  GAME_PARENT_SCENE_END_ANIM_WAIT_PHASE = 200,
  GAME_PARENT_SCENE_ALL_END_ANIM_WAIT_PHASE = 250,
  GAME_PARENT_SCENE_END_BO_WAIT_PHASE = 300,
  GAME_PARENT_SCENE_RETRY_BO_WAIT_PHASE = 400,
  GAME_PARENT_SCENE_NEXT_BO_WAIT_PHASE = 500,
  GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE = 600,
};

class GameMainScene : public ParentScene {
 public:
  enum ITEM_ID : int {
    ITEM_ID_NON = 0,
    ITEM_ID_HUKU1 = 1,
    ITEM_ID_HUKU2 = 2,
    ITEM_ID_HUKU3 = 3,
    ITEM_ID_ZUBON1 = 4,
    ITEM_ID_ZUBON2 = 5,
    ITEM_ID_ZUBON3 = 6,
    ITEM_ID_HAT = 7,
    ITEM_ID_MAFURA = 8,
    ITEM_ID_FISH = 9,
    ITEM_ID_OUKAN = 10,
    ITEM_ID_KUBIWA = 11,
    ITEM_ID_SWORD = 12,
    ITEM_ID_CARD = 13,
  };
  static constexpr int MEMO_MAX = 10;
  static constexpr float kFadeTime = 0.5f;
  static constexpr float kRemarkTime = 2.0f;

  // Set in the scene.
  engine::Ref<DetailWindow> m_detailWindow;
  engine::Ref<ItemList> m_itemList;
  engine::Ref<engine::Component> m_menu;  // Menu
  engine::Ref<engine::Node> m_leftButton, m_rightButton, m_backButton;
  std::vector<engine::Ref<engine::Label>> m_changeText;
  engine::Ref<TevScript> m_script;
  engine::Ref<engine::Node> m_storyLayer;  // shown while a script plays (the script's node if none)
  std::vector<engine::Ref<TevScriptChara>> m_chara;
  std::vector<engine::Ref<engine::Node>> m_scriptBg;
  engine::Ref<Memo> m_memo;
  engine::Ref<QuizData> m_quiz;
  engine::Ref<engine::Node> m_clickNgObject;
  engine::Ref<engine::Label> m_infoText;
  engine::Ref<engine::Node> m_card;
  engine::Ref<engine::Label> m_cardNumText;
  engine::Ref<engine::Node> m_scriptMaskBG;
  engine::Ref<engine::Image> m_scriptMask;
  engine::Ref<Answer> m_answer;
  engine::Ref<engine::Node> m_hintButton;
  engine::Ref<engine::Node> m_warpBG;
  std::vector<engine::Ref<engine::Node>> m_warpButtonGroup;
  engine::Ref<engine::Node> m_warpContent;
  engine::Ref<engine::ScrollView> m_warpScroll;
  engine::Ref<QuizBG> m_resetBG2_1, m_resetBG2_2, m_resetBG2_3;
  std::vector<engine::Ref<engine::Image>> m_skipImg;
  std::vector<engine::Ref<OshareChara>> m_charaData;
  engine::Ref<engine::Node> m_tutoBG;
  engine::Ref<engine::Button> m_okigaeBtn;

  // Kept by the scene.
  int m_phase = GAME_PARENT_SCENE_INIT_PHASE;
  engine::Ref<engine::Node> m_answerObject;
  int m_cardNum = 0;
  bool m_saveGameData = false;
  bool m_saveMemoData = false;
  bool m_clearEnd = false;
  int m_scriptNo = -1;
  int m_memoSaveNo = 0;
  int m_tutoFlag = 0;  // 0 idle, 1 requested, 2 shown
  static constexpr std::array<int, 1> m_hintBGNo = {70};
  float m_infoTimer = 0;
  float m_infoMaxTime = 0;
  int m_scriptAnimTimer = 0;

  // Offered to the rooms, the tools and the scripts.
  void ChangeBG(int no);
  // Fades to the music of the shown room's area (nothing when it already plays).
  void PlayRoomMusic();
  void StartScript(int no);
  void ClickNG(bool ng);
  void SetInfoText(int no, float maxTime);
  void StartGameSave() { m_saveGameData = true; }
  void StartMemoSave();
  int GetCardNum() const { return m_cardNum; }
  void AddCardNum();
  bool StartDetailWindow(int id);
  void CloseDetailWindow(bool se);
  bool IsDetailWindow() const;
  bool IsDetailWindowOpen() const;
  int GetDetailWindowItemId() const;
  void SetItemList(int id);
  void UnsetItemList(int id);
  void StartWhiteOut(float t) { WhiteOut(t); }
  void StartBlackOut(float t) { BlackOut(t); }
  void StartBWIn(float t) { BWIn(t); }
  bool CheckBWOIEnd() const { return IsBWOIEnd(); }
  void SetLeftButtonActive(bool active);
  void SetRightButtonActive(bool active);
  void SetBackButtonActive(bool active);
  // Shows the hint button exactly in the rooms of m_hintBGNo.
  void SetHintBtn(int bgNo);
  void ToTitle();
  void TutoStart() { m_tutoFlag = 1; }
  // Progress and memo writes: the immediate progress write of a pickup or a drawer goes
  // through here too, so it waits for a running write instead of overlapping it.
  void RequestImmediateSave() { m_saveGameData = true; ServiceSaves(); }
  // A progress or memo write is running or waiting to start.
  bool IsSaving() const;
  bool IsScriptPlaying() const { return m_phase >= GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE; }
  int ScriptCondValue() const override { return 0; }
  // "bgNo" (the room on screen) and "phase".
  void AddStateJson(nlohmann::json& state) const override;
  int RoomCount() const;

  // Bound in the scene.
  void OnLRButtonClick(bool left);
  void OnBackButtonClick();
  void MenuButtonClick();
  void MemoButtonClick();
  void OnWarpButton();
  void OnWarpOffButton();
  void OnWarp(int no);
  void OnClickHintButton();
  void AnswerStart();
  void OnScriptSkip();
  void OnScriptSkipDown();
  void OnScriptSkipUp();

  // "ST_INFO_" + the number in 3 digits (above 999: 999).
  static std::string InfoStringId(int no);

 protected:
  void start() override;
  void update(float dt) override;
  void onDestroy() override;

 private:
  void ServiceSaves();
  void StepStartUp();
  void StepFreePlay(float dt);
  void StepScript();
  void StepLeaving();
  void FinishScript();
  void RegisterGameScriptFunctions();
  void SetCardText();
  void ShowWarpGroups();
  void ShowStory(bool visible);

  std::unique_ptr<TevFile> m_memoFile;  // the memo page job (read at start, then writes)
  int m_flushId = 0;                     // ServiceSaves as the engine's flush step
  engine::AssetHandle m_answerLoad;
  bool m_answerDone = false;  // the answer content load finished (or failed: see the .cpp)
  std::shared_ptr<std::vector<int32_t>> m_scriptFlags;
};
