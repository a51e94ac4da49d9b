// The fade overlay and the message window of the real root scene.
#include "src/frame/bo_mat_script.h"
#include "src/frame/purpose_window.h"
#include "src/state/global_data.h"
#include "engine/platform/services.h"
#include "tests/frame/frame_fixture.h"

namespace {

// Drives the fade overlay and the message window of the root scene frame by frame. The overlay
// tests start a fade, step a known number of frames and compare its alpha, its colour and whether
// it blocks touches. The window tests open a window through a scene probe, wait for the status
// that accepts input, then tap or close it and wait until it is gone. The answer reads -1 from the
// opening until the window has closed, so it is checked after that wait.
class Overlay : public FrameTest {
 protected:
  BOMatScript* Bo() { return Find("BOMat")->getComponent<BOMatScript>(); }
};

TEST_F(Overlay, StartsOpaqueAndFadesLinearly) {
  StartAtTitle();
  BOMatScript* bo = Bo();
  engine::Image* image = bo->m_sprite.get();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(bo->IsEnd()) << "a fresh overlay counts as a finished fade-out";
  EXPECT_EQ(bo->m_alpha, 1.0f);
  EXPECT_TRUE(image->raycastTarget);

  bo->In(0.5f);
  EXPECT_FALSE(bo->IsEnd());
  // 15 frames at 60 a second are 0.25 s, half of the fade, so alpha has gone from 1 to 0.5.
  Frames(15);
  EXPECT_NEAR(bo->m_alpha, 0.5f, 0.01f);
  EXPECT_NEAR(image->color.a, 0.5f, 0.01f);
  EXPECT_TRUE(image->raycastTarget) << "blocks while any of it is visible";
  // 29 frames are too few and 31 are enough; frame 30 itself is left unchecked because summed
  // float steps may end on either side of it.
  Frames(14);
  EXPECT_FALSE(bo->IsEnd());
  Frames(2);
  EXPECT_TRUE(bo->IsEnd()) << "about 30 frames for 0.5 s";
  EXPECT_LE(image->color.a, 0.0f);
  EXPECT_FALSE(image->raycastTarget);

  bo->WhiteOut(0.2f);
  EXPECT_TRUE(image->raycastTarget) << "a fade-out blocks from its start";
  EXPECT_EQ(image->color.r, 1.0f);
  EXPECT_EQ(image->color.a, 0.0f);
  // 0.2 s are 12 frames: 6 reach the middle, and the 7 after them go one past the end.
  Frames(6);
  EXPECT_NEAR(bo->m_alpha, 0.5f, 0.01f);
  Frames(7);
  EXPECT_TRUE(bo->IsEnd());
  EXPECT_EQ(image->color.a, 1.0f);

  // The colour changes at the call, while the end of the fade needs a frame even for a duration of
  // 0.
  bo->BlackOut(0);
  EXPECT_EQ(image->color.r, 0.0f);
  Frame();
  EXPECT_TRUE(bo->IsEnd());
  bo->In(0);
  Frame();
  EXPECT_TRUE(bo->IsEnd()) << "a duration of 0 completes on the next frame";
  EXPECT_EQ(bo->m_alpha, 0.0f);
}

class Window : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartAtTitle();
    // The probe looks up the shared window when it starts, so the root scene has to be running
    // before it is added.
    probe = AddProbe();
    window = Find("PurposeWindow")->getComponent<PurposeWindow>();
    ASSERT_NE(probe->m_purposeWindow.get(), nullptr);
    // The sound callback goes through the scene base to the root's effect channels.
    window->SetSePlay([this](int no) {
      // The number is the answer, not an effect: PurposeWindowSePlay turns 0 into the confirm
      // sound and 1 into the cancel sound.
      sounds.push_back(no);
      probe->PurposeWindowSePlay(no);
    });
  }
  bool WaitOpen() {
    return RunUntil([&] { return window->m_status == PURPOSE_STATUS_BUTTON_WAIT; });
  }
  bool WaitClosed() {
    return RunUntil([&] { return !window->IsWindow(); });
  }
  engine::Node& Node(const std::string& name) { return *Find("PurposeWindow")->findDeep(name); }
  // The clip on the first effect channel, as an effect number (-1 for none).
  int LastEffect() {
    // Effects take the first free channel, so this names the latest effect only if channel 0 was
    // free when it started. Clips are compared by pointer, and the index in m_seData is the effect
    // number.
    MainSceneClass* root = Root();
    for (size_t i = 0; i < root->m_seData.size(); ++i)
      if (root->m_se[0]->clip == root->m_seData[i]) return int(i);
    return -1;
  }

  Probe* probe = nullptr;
  PurposeWindow* window = nullptr;
  std::vector<int> sounds;
};

TEST_F(Window, TwoButtonsAnswerWithTheButtonAndItsSound) {
  struct Case {
    const char* button;
    int result;
    int effect;
  } cases[] = {{"Button2_0", 0, GLOBAL_SE_KETTEI_NO}, {"Button2_1", 1, GLOBAL_SE_CANCEL_NO}};
  for (const Case& c : cases) {
    // The log is emptied so that each case sees only its own press.
    sounds.clear();
    probe->StartYNWindow("Save now?");
    EXPECT_EQ(probe->GetWindowSelectButton(), -1);
    EXPECT_TRUE(probe->IsWindow());
    EXPECT_EQ(window->m_text->text, "Save now?");
    EXPECT_EQ(window->m_button2Text[0]->text, GlobalData::GetStringData("ST_YES"));
    EXPECT_EQ(window->m_button2Text[1]->text, GlobalData::GetStringData("ST_NO"));
    Frame();
    Tap(Node(c.button));
    // m_select is already 0 on opening, so the Button2_1 case is the one that shows the press was
    // dropped.
    EXPECT_EQ(window->m_select, 0) << "presses during the opening are ignored";
    ASSERT_TRUE(WaitOpen());
    EXPECT_TRUE(Node("Window").activeInHierarchy());
    Tap(Node(c.button));
    // Exactly one entry: the tap during the opening made no sound.
    EXPECT_EQ(sounds, std::vector<int>{c.result});
    EXPECT_EQ(LastEffect(), c.effect);
    EXPECT_EQ(probe->GetWindowSelectButton(), -1) << "still closing";
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(probe->GetWindowSelectButton(), c.result) << c.button;
    Frames(2);
    EXPECT_FALSE(Node("Window").activeInHierarchy()) << "hidden once closed";
  }
}

TEST_F(Window, AWindowWithoutButtonsClosesOnATapAndReadsAsTheFirstButton) {
  // The second argument chooses how the window ends: 0 closes on a touch anywhere, -1 waits for
  // CloseWindow.
  probe->StartWindow("Hello", 0);
  EXPECT_FALSE(Node("Button2Node").activeSelf());
  Frame([](engine::Input& in) { in.pointerDown(0, {270, 480}); });
  Frame([](engine::Input& in) { in.pointerUp(0, {270, 480}); });
  EXPECT_EQ(window->m_status, PURPOSE_STATUS_START_ANIM) << "a touch while opening is ignored";
  ASSERT_TRUE(WaitOpen());
  Frame([](engine::Input& in) { in.pointerDown(0, {10, 10}); });
  // The window answers when the touch begins; the release comes a frame later.
  EXPECT_EQ(sounds, std::vector<int>{0});
  Frame([](engine::Input& in) { in.pointerUp(0, {10, 10}); });
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(probe->GetWindowSelectButton(), 0);
}

TEST_F(Window, AWindowInOtherModesStaysUntilClosed) {
  probe->StartWindow("Connecting", -1);
  ASSERT_TRUE(WaitOpen());
  Tap(Node("WindowText"));
  Frames(30);
  EXPECT_TRUE(window->IsWindow()) << "touches do not close it";
  EXPECT_EQ(probe->GetWindowSelectButton(), -1);
  probe->CloseWindow();
  ASSERT_TRUE(WaitClosed());
  // Closing from code leaves the selection at its opening value, so it reads as the first button.
  EXPECT_EQ(probe->GetWindowSelectButton(), 0);
  EXPECT_TRUE(sounds.empty());

  probe->StartWindow("Early close", -1);
  Frame();
  probe->CloseWindow();
  ASSERT_TRUE(WaitClosed()) << "closing while opening";
  EXPECT_EQ(probe->GetWindowSelectButton(), 0);
}

TEST_F(Window, StartingAnOpenWindowRestartsItWithTheNewTextAndMode) {
  probe->StartYNWindow("First");
  ASSERT_TRUE(WaitOpen());
  probe->StartWindow("Second", 0);
  EXPECT_EQ(window->m_text->text, "Second");
  EXPECT_FALSE(Node("Button2Node").activeSelf());
  EXPECT_EQ(window->m_select, 0);
  ASSERT_TRUE(WaitOpen());
  Tap(Node("WindowText"));
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(probe->GetWindowSelectButton(), 0);
  // And reopened while it closes.
  probe->StartWindow("Third", -1);
  ASSERT_TRUE(WaitOpen());
  probe->CloseWindow();
  // Two frames are enough to be inside the closing animation. Starting again from there must
  // cancel it, or its end would hide the new window.
  Frames(2);
  probe->StartWindow("Fourth", -1);
  ASSERT_TRUE(WaitOpen());
  Frames(5);
  EXPECT_TRUE(Node("Window").activeInHierarchy());
  EXPECT_EQ(window->m_text->text, "Fourth");
}

TEST_F(Window, TheReviewPromptFollowsTheAnswer) {
  // A "yes" opens a page through this command; the shell tool "true" does nothing, so no browser
  // starts during the test.
  engine::platform::setOpenerCommand({"true"});
  struct Case {
    const char* button;
    int check;
  } cases[] = {{"Button2_1", 1}, {"Button2_0", 0}};
  for (const Case& c : cases) {
    // -1 means not answered yet, and it has to be set again because the previous case left its
    // result here.
    probe->m_reviewCheck = -1;
    probe->StartYNWindow("Review?");
    ASSERT_TRUE(WaitOpen());
    // Called by hand while the window is open, to show that an update without an answer changes
    // nothing.
    probe->ParentUpdate(kDt);
    EXPECT_EQ(probe->m_reviewCheck, -1);
    Tap(Node(c.button));
    ASSERT_TRUE(WaitClosed());
    probe->ParentUpdate(kDt);
    EXPECT_EQ(probe->m_reviewCheck, c.check) << c.button;
  }
  // The command is not part of the fixture, so it is put back for the tests that follow.
  engine::platform::setOpenerCommand({"xdg-open"});
}

}  // namespace
