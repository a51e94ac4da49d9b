// The game scene as the program reaches it: the real root scene boots on the built assets with
// a data folder of its own, the title is put away and "GameMainScene" is requested the way the
// title's "New game" does. Helpers tap named nodes of the game screen, as a player would.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/event_system.h"
#include "src/game/detail_window.h"
#include "src/game/game_main_scene.h"
#include "src/game/lock_rooms.h"
#include "src/game/quiz_bg.h"
#include "src/game/quiz_data.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "tests/frame/frame_fixture.h"

class GameSceneTest : public FrameTest {
 protected:
  // Boots, then enters the game scene; with skipStories the story-skip setting is on.
  void StartGame(bool skipStories = true, int width = 540, int height = 960) {
    GlobalData::SetScriptSkipFlag(skipStories);
    WriteFile("save.bin", GlobalData::GetSaveBin());
    Clear();
    Start(width, height);
    ASSERT_TRUE(RunUntil([&] { return Root()->m_scene == "TitleScene"; }));
    Frames(3);
    Root()->NextScene("GameMainScene");
    ASSERT_TRUE(RunUntil([&] { return Game() != nullptr; }, 600));
  }
  // Runs until free play with no fade running.
  bool UntilFreePlay(int limit = 900) {
    return RunUntil([&] { return Game() && Game()->m_phase == GAME_PARENT_SCENE_WAIT_PHASE && Game()->IsBWOIEnd(); }, limit);
  }
  // Saves a progress with these flags and this room before the start.
  void SaveProgress(std::initializer_list<FLAG_ID> flags, int room) {
    for (FLAG_ID f : flags) GlobalData::SetFlag(f);
    GlobalData::SetBgNo(room);
  }

  GameMainScene* Game() {
    engine::Scene* scene = eng->scenes().find("GameMainScene");
    engine::Node* n = scene ? scene->findPath("Game") : nullptr;
    return n ? n->getComponent<GameMainScene>() : nullptr;
  }
  int BgNo() { return Game()->m_quiz->GetBgNo(); }
  engine::Node* At(const std::string& path) {
    engine::Scene* scene = eng->scenes().find("GameMainScene");
    return scene ? scene->findPath("Game/" + path) : nullptr;
  }
  engine::Node* InRoom(const std::string& name) { return At("QuizData/" + RoomName(BgNo()) + "/" + name); }
  static std::string RoomName(int no) {
    char name[8];
    std::snprintf(name, sizeof name, "BG%03d", no);
    return name;
  }
  // Taps a node of the game screen by its path below "Game"; fails when it is not there.
  void TapGame(const std::string& path) {
    engine::Node* n = At(path);
    ASSERT_NE(n, nullptr) << path;
    Tap(*n);
  }
  void TapRoom(const std::string& name) {
    engine::Node* n = InRoom(name);
    ASSERT_NE(n, nullptr) << RoomName(BgNo()) << "/" << name;
    Tap(*n);
  }
  // The node the pointer would hit at a node's centre.
  std::string HitAt(engine::Node& n) {
    auto at = events->screenPointOf(n);
    if (!at) return "<not shown>";
    auto hit = events->raycast(*at);
    return hit && hit->node ? hit->node->path() : "<nothing>";
  }
  std::string InfoText() { return At("InfoBar/InfoText")->getComponent<engine::Label>()->text; }
  DetailWindow* Detail() { return Game()->m_detailWindow.get(); }
  // "save.bin" of the data folder as `wardrobe-save dump` prints it, once the last write ended.
  nlohmann::json DumpSave() {
    Frame();  // a write requested in this frame starts in the next
    EXPECT_TRUE(RunUntil([&] { return !Game()->IsSaving(); }));
    std::string cmd = std::string(WARDROBE_TEST_BIN_DIR) + "/wardrobe-save dump " + (data.path() / "save.bin").string();
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      pclose(p);
    }
    return nlohmann::json::parse(out, nullptr, false);
  }
  bool SavedFlag(const std::string& name) {
    nlohmann::json saved = DumpSave();
    if (!saved.is_object() || !saved.contains("flag")) return false;
    for (const auto& f : saved["flag"])
      if (f.is_string() && f.get<std::string>() == name) return true;
    return false;
  }
  bool WaitForTitle() { return RunUntil([&] { return Root()->m_nextScene == "TitleScene" || Root()->m_scene == "TitleScene"; }); }
};
