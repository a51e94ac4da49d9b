// The tools in a screen scene of their own beside the real root scene (which loads the string
// tables and holds the message window), headless. ToolsHost stands in for the game scene: it
// holds the menu, the answer viewer and the memo pad as the game scene does, counts the calls
// the menu makes, opens the viewer on the chosen page, and loads the ten memo pages at start
// and writes them on request, one file per frame.
#pragma once

#include <memory>
#include <string>

#include "src/state/tev_file.h"
#include "src/tools/answer.h"
#include "src/tools/memo.h"
#include "src/tools/menu.h"
#include "tests/frame/frame_fixture.h"

class ToolsHost : public ParentScene {
 public:
  engine::Ref<Menu> m_menu;
  engine::Ref<Answer> m_answer;
  engine::Ref<Memo> m_memo;
  int toTitle = 0;
  int answerStart = 0;
  int memoSaves = 0;
  bool memoLoaded = false;  // the ten pages have been read

  void ToTitle() { ++toTitle; }
  void AnswerStart();
  void StartMemoSave();

 protected:
  void update(float dt) override;

 private:
  bool m_saveMemoData = false;
  int m_memoSaveNo = 0;
  int m_loadNo = 0;
  std::unique_ptr<TevFile> m_job;
};

class ToolScreenTest : public FrameTest {
 protected:
  // Boots to the title, puts it away and loads the screen `name`: a fitted camera and `nodes`
  // (scene-file node objects, comma-separated).
  void StartScreen(const std::string& nodes, const std::string& name) {
    StartAtTitle();
    eng->scenes().unloadAsync("TitleScene");
    Frames(3);
    LoadScreen(nodes, name);
    Frames(2);
    ASSERT_NE(host(), nullptr);
    host()->BWIn(0.1f);  // the boot left the screen covered
    ASSERT_TRUE(RunUntil([&] { return host()->IsBWOIEnd(); }));
  }
  void LoadScreen(const std::string& nodes, const std::string& name) {
    const std::string doc = R"({"nodes": [
      {"name": "Camera", "size": [540, 960], "components": [
        {"type": "Camera", "orthographicSize": 480, "depth": 0, "clearColor": "#F3E2C7"},
        {"type": "CameraAwake"}]},
      )" + nodes + "]}";
    auto scene = eng->scenes().loadFromJson(name, nlohmann::json::parse(doc), name + ".json");
    ASSERT_TRUE(scene.ok()) << scene.error().message;
    screen = scene.value();
  }
  // The host is the node "Host".
  ToolsHost* host() {
    engine::Node* n = screen->findPath("Host");
    return n ? n->getComponent<ToolsHost>() : nullptr;
  }

  engine::Scene* screen = nullptr;
};
