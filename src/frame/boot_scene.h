// BootScene: the program's first screen. Loads the string and outfit tables and both save
// files, shows "ST_BOOT001" and rewrites "save.bin" when a file was rejected, applies the saved
// settings and asks for the title. Phases 0 -> 1 -> 3 -> 4, or 0 -> 1 -> 2 -> 3 -> 4 after a
// rejected file.
#pragma once

#include "src/frame/parent_scene.h"

enum BOOT_SCENE_PHASE : int {
  BOOT_SCENE_INIT_PHASE = 0,
  BOOT_SCENE_LOAD_WAIT_PHASE = 1,
};

class BootScene : public ParentScene {
 public:
  static constexpr float kFadeTime = 0.5f;
  int m_phase = BOOT_SCENE_INIT_PHASE;

 protected:
  void start() override;
  void update(float dt) override;
};
