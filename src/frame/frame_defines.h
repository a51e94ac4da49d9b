// The numbers the screens use to name scenes, sound effects and music.
#pragma once

// Screen ids; ParentScene::GetSceneString gives their scene names.
enum SCENE_NO : int {
  BOOT_SCENE_ID = 0,
  TITLE_SCENE_ID = 1,
  GAME_MAIN_SCENE_ID = 2,
  RANKING_SCENE_ID = 3,
  CREDIT_SCENE_ID = 4,
  HELP_SCENE_ID = 5,
  KIGAE_SCENE_ID = 6,
};

// Effect numbers: indices into the root object's built-in effect table, in this order.
enum GLOBAL_SE_DEFINE : int {
  GLOBAL_SE_NON_NO = -1,
  GLOBAL_SE_KETTEI_NO = 0,
  GLOBAL_SE_CANCEL_NO = 1,
  GLOBAL_SE_CURSOR_NO = 2,
  GLOBAL_SE_PAGE_NO = 3,
  GLOBAL_SE_CLEAR_NO = 4,
  GLOBAL_SE_DOOR_OPEN_NO = 5,
  GLOBAL_SE_HIKIDASHI_CLOSE_NO = 6,
  GLOBAL_SE_HIKIDASHI_OPEN_NO = 7,
  GLOBAL_SE_KEY_NO = 8,
  GLOBAL_SE_TANA_OPEN_NO = 9,
  GLOBAL_SE_TANA_CLOSE_NO = 10,
  GLOBAL_SE_CURTAIN_NO = 11,
  GLOBAL_SE_OK_NO = 12,
  GLOBAL_SE_NG_NO = 13,
};

// Music numbers with a name; the story scripts and the game scene use others by number.
enum BGM_NO : int {
  BGM_TITLE = 0,
};

// The design area every screen is laid out for.
class GLOBAL_DATA_DEFINE {
 public:
  GLOBAL_DATA_DEFINE() = delete;
  static constexpr float STANDARD_WIDTH = 540;
  static constexpr float STANDARD_HEIGHT = 960;
};
