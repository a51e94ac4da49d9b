// Screen fitting for screens of several sizes and aspects, and touch and mouse positions.
#include "src/frame/tev_touch.h"
#include "tests/frame/frame_fixture.h"

namespace {

// Starts the game on screens of several sizes and checks that the 540 x 960 design area stays
// wholly visible and that pointer positions come out in design coordinates. Each Screen row holds
// a size with its expected camera figures, and the parameterised test runs once per row. A
// separate test walks touches and mouse buttons through press, hold, cancel and release, one frame
// at a time. Pointer numbers from 0 up are touches, -1 is the primary mouse button and -2 the
// secondary.
struct Screen {
  int width, height;
  // Only screens narrower than the design change these: 1080 x 2400 has aspect 0.45, 0.45 / 0.5625
  // = 0.8, and 480 / 0.8 = 600.
  float scale, orthographicSize;
  // Half the extra area on each axis: 600 - 480 = 120 for the tall screen. At 1536 x 2048 the half
  // width is 480 * 0.75 = 360, and 360 - 270 = 90.
  engine::Vec2 band;  // what ChangeScreenPos subtracts, in world units
};

class Fitting : public FrameTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(Fitting, TheWholeDesignAreaIsVisibleAndPositionsMeetTheDesign) {
  const Screen s = GetParam();
  Start(s.width, s.height);
  Frame();
  engine::Camera* main = CameraAwake::m_mainCamera.get();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(&main->node(), Find("MainSceneCamera"));
  EXPECT_EQ(CameraAwake::m_deviceSize, 480.0f);
  EXPECT_EQ(CameraAwake::SCREEN_WIDTH, 540.0f) << "the root object's design size";
  EXPECT_FLOAT_EQ(TevTouch::m_cameraDeviceScale, s.scale);
  EXPECT_FLOAT_EQ(main->orthographicSize, s.orthographicSize);
  EXPECT_EQ(TevTouch::m_CameraSize, 480.0f);
  EXPECT_FLOAT_EQ(TevTouch::m_developAspect, 0.5625f);
  EXPECT_EQ(TevTouch::m_screenWidth, 540.0f);

  ASSERT_TRUE(RunUntil([&] { return Find("BootCamera") != nullptr; }));
  Frame();
  EXPECT_FLOAT_EQ(Find("BootCamera")->getComponent<engine::Camera>()->orthographicSize, s.orthographicSize)
      << "every later camera shows the same area";

  // The screen's centre is the design area's centre, whatever the bands.
  engine::Vec2 centre{s.width / 2.0f, s.height / 2.0f};
  // At 1080 x 2400 the centre is (270, 600) in world units; taking off the band of 120 gives the
  // design centre (270, 480).
  Frame([&](engine::Input& in) { in.pointerDown(-1, centre); });
  engine::Vec2 world = TevTouch::GetTouchPos(-1);
  engine::Vec2 design = TevTouch::ChangeScreenPos(world);
  EXPECT_NEAR(world.x - design.x, s.band.x, 0.01f);
  EXPECT_NEAR(world.y - design.y, s.band.y, 0.01f);
  EXPECT_NEAR(design.x, 270, 0.01f);
  EXPECT_NEAR(design.y, 480, 0.01f);
  engine::Vec2 origin = TevTouch::ChangeGamePos(*Find("MainSceneCamera"));
  EXPECT_EQ(origin, (engine::Vec2{270, 480}));
  EXPECT_EQ(TevTouch::ChageGamePos(*Find("MainSceneCamera")), origin);

  // A resize is not followed: the figures stay, the root object notes the new size.
  input.setScreenSize({float(s.height), float(s.width)});
  Frames(2);
  EXPECT_FLOAT_EQ(main->orthographicSize, s.orthographicSize);
  EXPECT_FLOAT_EQ(TevTouch::m_cameraDeviceScale, s.scale);
  EXPECT_EQ(Root()->m_screenSize, (engine::Vec2{float(s.height), float(s.width)}));
}

INSTANTIATE_TEST_SUITE_P(Screens, Fitting,
                         ::testing::Values(Screen{1080, 1920, 1, 480, {0, 0}},
                                           Screen{1080, 2400, 0.8f, 600, {0, 120}},
                                           Screen{1536, 2048, 1, 480, {90, 0}},
                                           Screen{540, 960, 1, 480, {0, 0}}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, hence the
                           // plain "x".
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Without a number IsTouch reports a press that began in this frame; with a number it reports
// whether that pointer is down, however long it has been held.
TEST_F(FrameTest, IsTouchSeesNewTouchesAndHeldPointers) {
  Start();
  Frame([](engine::Input& in) { in.pointerDown(0, {100, 100}); });
  EXPECT_TRUE(TevTouch::IsTouch()) << "a touch began this frame";
  EXPECT_TRUE(TevTouch::IsTouch(0));
  Frame();
  EXPECT_FALSE(TevTouch::IsTouch()) << "held since an earlier frame";
  EXPECT_TRUE(TevTouch::IsTouch(0));
  EXPECT_FALSE(TevTouch::IsTouch(1));
  Frame([](engine::Input& in) { in.pointerDown(-1, {5, 5}); });
  EXPECT_FALSE(TevTouch::IsTouch()) << "with touches on the device the mouse does not count";
  EXPECT_TRUE(TevTouch::IsTouch(-1));
  Frame([](engine::Input& in) { in.pointerCancel(0); });
  EXPECT_TRUE(TevTouch::IsTouch(0)) << "a cancelled touch still counts";
  Frame([](engine::Input& in) { in.pointerUp(0, {100, 100}); });
  EXPECT_FALSE(TevTouch::IsTouch(0)) << "ended";
  // The button has to be released first, or the press that follows would not count as a new one.
  Frame([](engine::Input& in) { in.pointerUp(-1, {5, 5}); });
  EXPECT_FALSE(TevTouch::IsTouch(-1));
  Frame([](engine::Input& in) { in.pointerDown(-1, {5, 5}); });
  EXPECT_TRUE(TevTouch::IsTouch()) << "no touches: the primary button going down";
  EXPECT_FALSE(TevTouch::IsTouch(-2));
  // The primary button is still held from the frame before, so it is not newly pressed either.
  Frame([](engine::Input& in) { in.pointerDown(-2, {5, 5}); });
  EXPECT_FALSE(TevTouch::IsTouch()) << "the secondary button is not a tap";
  EXPECT_TRUE(TevTouch::IsTouch(-2));
  EXPECT_EQ(TevTouch::GetTouchPos(3), (engine::Vec2{0, 0})) << "no such touch";
}

}  // namespace
