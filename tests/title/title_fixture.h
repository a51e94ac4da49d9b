// The title as the program reaches it: the root scene boots on the built assets with a data
// folder of its own and hands over to the title scene.
#pragma once

#include <string>

#include "engine/text/label.h"
#include "src/frame/purpose_window.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/title/other_game.h"
#include "src/title/title_scene.h"
#include "tests/frame/frame_fixture.h"

class TitleTest : public FrameTest {
 protected:
  // Writes "save.bin" with this progress and these settings; the boot reads it back.
  void SaveProgress(bool storyBegun, bool cleared = false) {
    if (storyBegun) GlobalData::SetFlag(FLAG_ID_SCRIPT_001);
    if (cleared) GlobalData::SetFlag(FLAG_ID_CLEAR);
    GlobalData::SetBGM(false);
    GlobalData::SetFps(2);
    GlobalData::SetBgNo(12);
    WriteFile("save.bin", GlobalData::GetSaveBin());
    Clear();
  }

  // Boots to the title and runs until it waits for a button with its fade over.
  void StartTitle() {
    Start();
    ASSERT_TRUE(RunUntil([&] { return Title() && Title()->m_phase == TITLE_SCENE_BUTTON_WAIT_PHASE && Title()->IsBWOIEnd(); }));
  }

  TitleScene* Title() {
    engine::Scene* scene = eng->scenes().find("TitleScene");
    engine::Node* n = scene ? scene->findPath("Title") : nullptr;
    return n ? n->getComponent<TitleScene>() : nullptr;
  }
  engine::Node* TitleNode(const std::string& path) {
    engine::Scene* scene = eng->scenes().find("TitleScene");
    return scene ? scene->findPath("Title/" + path) : nullptr;
  }
  std::string TextOf(const std::string& path) {
    engine::Node* n = TitleNode(path);
    engine::Label* label = n ? n->getComponent<engine::Label>() : nullptr;
    return label ? label->text : "<no label at " + path + ">";
  }
  void TapTitle(const std::string& path) {
    engine::Node* n = TitleNode(path);
    ASSERT_NE(n, nullptr) << path;
    Tap(*n);
  }

  PurposeWindow* Window() { return Find("PurposeWindow")->getComponent<PurposeWindow>(); }
  bool WaitWindowOpen() {
    return RunUntil([&] { return Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT; });
  }
  std::string WindowText() { return Find("PurposeWindow")->findDeep("WindowText")->getComponent<engine::Label>()->text; }
  void TapWindowButton(int index) { Tap(*Find("PurposeWindow")->findDeep("Button2_" + std::to_string(index))); }

  bool WaitForRequest(const std::string& scene) {
    return RunUntil([&] { return Root()->m_nextScene == scene; });
  }
};
