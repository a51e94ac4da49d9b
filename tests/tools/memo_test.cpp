// The memo pad prefab in a screen of its own beside the real root scene, driven by the pointer
// and by taps: strokes, the menus, clearing and the room copy behind their questions, hint mode,
// and the memo files written and read back across a restart of the screen (the host loads and
// writes them as the game scene does).
#include <filesystem>

#include "engine/harness/harness.h"
#include "src/frame/purpose_window.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/tools/memo.h"
#include "src/tools/memo_file.h"
#include "tests/tools/tools_fixture.h"

namespace {

// A room behind the pad: a green square on the left half, so a copy shows where it landed.
constexpr const char* kScene = R"(
  {"name": "Room", "position": [-120, 70], "size": [240, 600],
   "components": [{"type": "Image", "color": "#6BAA5C", "raycastTarget": false}]},
  {"name": "Host", "size": [540, 960],
   "components": [{"type": "ToolsHost", "m_memo": "Host/Memo#Memo"}],
   "children": [{"prefab": "prefabs/Memo"}]}
)";

// A texel keeps red in its lowest byte and alpha in its highest, so this is opaque black, the
// colour strokes have here until a swatch is tapped.
constexpr MemoTexel kInk = 0xFF000000u;

// The accessors go through host() on each call instead of caching pointers, so they still work
// after a test has unloaded the screen and loaded it again.
class MemoTest : public ToolScreenTest {
 protected:
  void StartPad() {
    StartScreen(kScene, "MemoTest");
    WaitForPages();
  }
  // Kept apart from StartPad because the restart test loads the screen a second time and needs the
  // same wait. canvas() dereferences without a check, so the canvas is tested for null here before
  // a test uses it.
  void WaitForPages() {
    ASSERT_TRUE(RunUntil([&] { return host() && host()->memoLoaded; }));
    ASSERT_NE(memo()->Canvas(), nullptr);
    memo()->SetScene(*host());
  }
  // The room number matters to the hint test, where room 5 is the one that uncovers the picture;
  // the other tests pass 1. Calling it on a pad already open changes the room.
  void Open(int room) {
    memo()->MemoStart(room);
    Frames(30);  // the opening slide
    ASSERT_TRUE(Shown("Pad/MemoDraw"));
  }

  Memo* memo() { return host()->m_memo.get(); }
  MemoCanvas& canvas() { return *memo()->Canvas(); }
  engine::Node* At(const std::string& path) { return screen->findPath("Host/Memo/" + path); }
  bool Shown(const std::string& path) { return At(path)->activeInHierarchy(); }
  void TapPad(const std::string& path) {
    engine::Node* n = At("Pad/" + path);
    ASSERT_NE(n, nullptr) << path;
    Tap(*n);
  }
  // Waits until the window takes button presses before tapping, Button2_0 for yes and Button2_1
  // for no. Once the window is gone, two more frames run before the caller looks at the page.
  void Reply(bool yes) {
    PurposeWindow* window = Find("PurposeWindow")->getComponent<PurposeWindow>();
    ASSERT_TRUE(RunUntil([&] { return window->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
    Tap(*Find(yes ? "Button2_0" : "Button2_1"));
    ASSERT_TRUE(RunUntil([&] { return !host()->IsWindow(); }));
    Frames(2);
  }

  // The screen point of a texel of the page (texel (W/2, H/2) is the drawing area's centre).
  engine::Vec2 ScreenOf(int x, int y) {
    // One texel is one screen unit here. Texel rows count from the bottom while screen y grows
    // downwards, so y is subtracted the other way round: on the 480 x 640 page texel (100, 100)
    // lies 140 left of the centre and 220 below it.
    auto centre = events->screenPointOf(*At("Pad/MemoDraw"));
    EXPECT_TRUE(centre.has_value());
    return *centre + engine::Vec2{float(x - canvas().Width() / 2), float(canvas().Height() / 2 - y)};
  }
  // Reads the canvas's own texels on the current page, while Shows reads the texture on display.
  // Checking both tells a change that was drawn from one that was also loaded into the texture.
  MemoTexel Page(int x, int y) { return canvas().Page()[size_t(x) + size_t(y) * size_t(canvas().Width())]; }
  MemoTexel Shows(int x, int y) { return memo()->DrawTexture()->getPixel32(x, y); }
  // A stroke through the texels given, one per frame, then the pointer is lifted.
  void Stroke(std::initializer_list<std::pair<int, int>> texels, int pointer = -1) {
    bool first = true;
    std::pair<int, int> last{};
    for (auto [x, y] : texels) {
      engine::Vec2 at = ScreenOf(x, y);
      // The first texel presses the pointer and the later ones move it, so a list of one texel
      // leaves a single dot.
      Frame([&](engine::Input& in) { first ? in.pointerDown(pointer, at) : in.pointerMove(pointer, at); });
      first = false;
      last = {x, y};
    }
    // The pointer is lifted where it last was, so the release adds no distance to the stroke.
    engine::Vec2 end = ScreenOf(last.first, last.second);
    Frame([&](engine::Input& in) { in.pointerUp(pointer, end); });
  }

};

TEST_F(MemoTest, AStrokeFollowsTheFingerAndReloadsTheTextureOncePerChangedFrame) {
  StartPad();
  EXPECT_FALSE(Shown("Pad/MemoDraw")) << "closed until opened";
  Open(1);
  // The history is empty when the pad opens, so there is nothing to undo yet.
  EXPECT_FALSE(memo()->m_undoButton->interactable);
  EXPECT_EQ(memo()->m_alphaText->text, GlobalData::GetStringData("ST_MENU028"));
  EXPECT_EQ(At("Pad/MemoUndo/Text")->getComponent<engine::Label>()->text, GlobalData::GetStringData("ST_MEMO003"));

  engine::Texture& tex = *memo()->DrawTexture();
  Frame([&](engine::Input& in) { in.pointerDown(-1, ScreenOf(100, 100)); });
  EXPECT_EQ(Page(100, 100), kInk);
  EXPECT_EQ(Shows(100, 100), kInk) << "the dot shows in the frame it was made";
  // The version rises with each reload of the texture, so comparing it across a frame counts the
  // reloads.
  uint64_t version = tex.version();
  Frame();  // held still: nothing to reload
  EXPECT_EQ(tex.version(), version);
  for (int x = 110; x <= 140; x += 10) {
    Frame([&](engine::Input& in) { in.pointerMove(-1, ScreenOf(x, 104)); });
    EXPECT_EQ(tex.version(), version + 1) << "one reload for the frame's line";
    version = tex.version();
    EXPECT_EQ(Shows(x, 104), kInk) << "the line reaches the finger in the same frame";
  }
  // The samples at x 120 and 130 both have y 104. A 4-texel pen covers two rows below its centre
  // to one above, 102 to 105, so row 102 is the lowest the joining line can reach.
  EXPECT_EQ(Shows(125, 102), kInk) << "the texels between the samples are joined";
  Frame([&](engine::Input& in) { in.pointerUp(-1, ScreenOf(140, 104)); });
  Frame([&](engine::Input& in) { in.pointerMove(-1, ScreenOf(200, 200)); });
  EXPECT_NE(Page(200, 200), kInk) << "the stroke ended with the finger";
  EXPECT_TRUE(memo()->m_undoButton->interactable);
  EXPECT_FALSE(memo()->m_redoButton->interactable);

  // The whole stroke is one step of history, so a single tap takes back the first dot and every
  // line after it.
  TapPad("MemoUndo");
  EXPECT_NE(Shows(100, 100), kInk);
  EXPECT_TRUE(memo()->m_redoButton->interactable);
  TapPad("MemoRedo");
  EXPECT_EQ(Shows(120, 104), kInk);
}

TEST_F(MemoTest, ASecondFingerOrAnotherMouseButtonStartsNothing) {
  StartPad();
  Open(1);
  const engine::Vec2 a = ScreenOf(100, 100), b = ScreenOf(300, 300), c = ScreenOf(300, 400);
  Frame([&](engine::Input& in) { in.pointerDown(0, a); });
  // The press itself takes the snapshot, so the count is 1 before the finger has moved.
  ASSERT_EQ(canvas().m_undoNum, 1);
  Frame([&](engine::Input& in) { in.pointerDown(1, b); });
  EXPECT_EQ(canvas().m_undoNum, 1) << "no second snapshot";
  EXPECT_NE(Page(300, 300), kInk);
  Frame([&](engine::Input& in) { in.pointerMove(1, c); });
  // (300, 350) is halfway between the second finger's press and its move, where a line would have
  // passed.
  EXPECT_NE(Page(300, 350), kInk) << "the second finger draws nothing";
  Frame([&](engine::Input& in) { in.pointerMove(0, ScreenOf(100, 150)); });
  EXPECT_EQ(Page(100, 125), kInk) << "the first finger still draws";
  Frame([&](engine::Input& in) {
    in.pointerUp(0, ScreenOf(100, 150));
    in.pointerUp(1, c);
  });

  // Both fingers are up by now, so a refusal here comes from the button and not from a stroke
  // still under way.
  Frame([&](engine::Input& in) { in.pointerDown(-2, b); });  // the secondary mouse button
  EXPECT_EQ(canvas().m_undoNum, 1);
  EXPECT_NE(Page(300, 300), kInk);
  Frame([&](engine::Input& in) { in.pointerUp(-2, b); });
}

TEST_F(MemoTest, MenusSetThePenTheColourAndThePage) {
  StartPad();
  Open(1);
  TapPad("MemoPen");
  EXPECT_TRUE(Shown("Pad/PenSelect"));
  // The backdrop comes up together with the menu.
  EXPECT_TRUE(Shown("Pad/SelectBG"));
  TapPad("PenSelect/MemoPenSize2");
  EXPECT_FALSE(Shown("Pad/PenSelect"));
  EXPECT_EQ(canvas().PenWidth(), 16);
  EXPECT_EQ(memo()->m_penImage->size, (engine::Vec2{50, 50}));

  TapPad("MemoColor");
  EXPECT_TRUE(Shown("Pad/ColorSelect"));
  TapPad("MemoColor");
  EXPECT_FALSE(Shown("Pad/ColorSelect")) << "a second tap closes the menu";
  TapPad("MemoColor");
  TapPad("ColorSelect/MemoSwatch1");
  // The expected colour is read from the swatch itself, so the test follows the prefab if its
  // colours change.
  const MemoTexel red = MemoTexelOf(memo()->m_colorSelectImage[1]->color);
  EXPECT_EQ(canvas().m_setColor, red);
  EXPECT_EQ(MemoTexelOf(memo()->m_colorImage->color), red);
  Stroke({{200, 200}});
  // A 16-texel pen at 200 covers 192 to 207 on both axes: 193 and 207 are inside, 208 is the first
  // texel outside.
  EXPECT_EQ(Page(193, 193), red) << "a 16-texel dot reaches 8 down and left";
  EXPECT_EQ(Page(207, 207), red);
  EXPECT_NE(Page(208, 208), red);

  TapPad("MemoPages");
  EXPECT_FALSE(memo()->m_fileButton[0]->interactable) << "the current page";
  TapPad("PageSelect/MemoPage3");
  EXPECT_EQ(canvas().BuffNo(), 3);
  EXPECT_FALSE(memo()->m_undoButton->interactable) << "the history stays with its page";
  EXPECT_FALSE(memo()->m_redoButton->interactable);
  EXPECT_TRUE(memo()->m_fileButton[0]->interactable);
  EXPECT_FALSE(memo()->m_fileButton[3]->interactable);
  EXPECT_NE(Shows(200, 200), red) << "page 3 is blank";
  // Pages count from 0 in the code and from 1 in the caption, so page 3 reads as the fourth.
  EXPECT_EQ(memo()->m_pageText->text, "4 / 10");
  // Page() follows the selected page, so the dot left on page 0 has to be looked up in that page's
  // buffer.
  EXPECT_EQ(canvas().GetBuffer(0)[size_t(200) + size_t(200) * size_t(canvas().Width())], red);

  // The pad opens translucent. The first tap makes the picture opaque and the second brings back
  // alpha 169 of 255, with the caption changing each time.
  TapPad("MemoAlpha");
  EXPECT_FLOAT_EQ(memo()->m_image->color.a, 1.0f);
  EXPECT_EQ(memo()->m_alphaText->text, GlobalData::GetStringData("ST_MENU029"));
  TapPad("MemoAlpha");
  EXPECT_FLOAT_EQ(memo()->m_image->color.a, 169.0f / 255.0f);
  EXPECT_EQ(memo()->m_alphaText->text, GlobalData::GetStringData("ST_MENU028"));
}

TEST_F(MemoTest, ClearingAndTheRoomCopyWaitForTheirQuestion) {
  StartPad();
  Open(1);
  Stroke({{100, 100}, {140, 100}});
  TapPad("MemoClear");
  ASSERT_TRUE(RunUntil([&] { return host()->IsWindow(); }));
  EXPECT_EQ(Find("WindowText")->getComponent<engine::Label>()->text, GlobalData::GetStringData("ST_MENU002"));
  Reply(false);
  EXPECT_EQ(Page(120, 100), kInk) << "no keeps the page";
  TapPad("MemoClear");
  Reply(true);
  EXPECT_NE(Page(120, 100), kInk);
  // Compared with the canvas's own blank page and not with a fixed white, so the check holds
  // whatever the pad's empty picture looks like.
  EXPECT_EQ(Page(120, 100), canvas().Blank()[size_t(120) + size_t(100) * size_t(canvas().Width())]);
  TapPad("MemoUndo");
  EXPECT_EQ(Page(120, 100), kInk) << "clearing can be undone";

  // The copy: the room camera's picture lands with its lower-left corner at texel (0, 40).
  TapPad("MemoCopy");
  ASSERT_TRUE(RunUntil([&] { return host()->IsWindow(); }));
  EXPECT_EQ(Find("WindowText")->getComponent<engine::Label>()->text, GlobalData::GetStringData("ST_MENU023"));
  Reply(true);
  // The copy is finished some frames after the answer; m_renderMemo is back at 0 when it is done,
  // and the room camera must be switched off again by then.
  ASSERT_TRUE(RunUntil([&] { return memo()->m_renderMemo == 0; }));
  EXPECT_FALSE(At("RoomCamera")->activeSelf());
  // Red sits in the lowest byte, so the scene's #6BAA5C turns into 0xFF5CAA6B, with the colour
  // bytes in reverse order.
  const MemoTexel green = 0xFF5CAA6Bu, wall = 0xFFC7E2F3u;
  EXPECT_EQ(Page(120, 340), green) << "the room's left half";
  EXPECT_EQ(Page(360, 340), wall) << "the wall";
  // The picture starts at row 40, so row 39 is the last one it must leave alone.
  EXPECT_EQ(Page(120, 39), canvas().Blank()[size_t(120) + size_t(39) * size_t(canvas().Width())])
      << "the strip below the picture keeps the page";
  EXPECT_EQ(Shows(120, 340), green);
  // Undoing the clear brought the stroke back before the copy was made, so the copy's snapshot
  // holds the stroke and one undo must show it again.
  TapPad("MemoUndo");
  EXPECT_EQ(Page(120, 100), kInk) << "the copy is a step of its own";
}

TEST_F(MemoTest, HintModeUncoversThePictureInRoomFiveInTheSecondPlay) {
  StartPad();
  // Where the hidden picture has pixels (the first hat's filled band) and where it has none.
  MemoPixels hint = [&] {
    // The picture is copied row by row into the order the canvas uses, x + y * width, so one index
    // fits both.
    const engine::TexturePtr& t = memo()->m_hintImage->texture();
    MemoPixels out;
    for (int y = 0; y < t->height(); ++y)
      for (int x = 0; x < t->width(); ++x) out.push_back(t->getPixel32(x, y));
    return out;
  }();
  const int w = canvas().Width();
  auto hintAt = [&](int x, int y) { return hint[size_t(x) + size_t(y) * size_t(w)]; };
  // The offsets 170 and 70 count down from the top of the 640 rows, which gives row 400 from the
  // bottom.
  const int bx = 110, by = 640 - 170 - 70;  // inside the first hat's top band (rows from the bottom)
  // Both texels are checked first: if the picture were changed so that one no longer fits, the
  // test stops here instead of comparing the wrong places.
  ASSERT_NE(MemoAlpha(hintAt(bx, by)), 0);
  ASSERT_EQ(MemoAlpha(hintAt(20, 20)), 0);

  Open(5);
  Stroke({{bx, by}});
  EXPECT_EQ(Page(bx, by), kInk) << "in the first play the pen paints its colour";

  // This flag marks the game as cleared, which together with room 5 turns the hint mode on. The
  // pad is opened again below, after the flag is set.
  GlobalData::SetFlag(FLAG_ID_CLEAR);
  TapPad("MemoColor");
  // Blue differs from the black of the first stroke, so old ink cannot pass for the new pen.
  TapPad("ColorSelect/MemoSwatch2");
  const MemoTexel blue = canvas().m_setColor;
  // The first stroke inked the very texel tested next, so the page is emptied before the picture
  // is uncovered there.
  TapPad("MemoClear");
  Reply(true);
  Open(5);
  // One stroke crosses both kinds of place: it starts on the picture and ends where the picture is
  // clear.
  Stroke({{bx, by}, {20, 20}});
  EXPECT_EQ(Page(bx, by), hintAt(bx, by)) << "the picture shows through";
  EXPECT_EQ(Page(20, 20), blue) << "elsewhere the pen";
  EXPECT_EQ(Shows(bx, by), hintAt(bx, by));

  Open(4);
  // The page was not cleared, and the uncovered dot of a 4-texel pen spans x 108 to 111, so the
  // new dot is centred just past it at 112.
  Stroke({{bx + 2, by}});
  EXPECT_EQ(Page(bx + 2, by), blue) << "other rooms never uncover it";
}

TEST_F(MemoTest, MemoFilesRoundTripTheirExactBytesThroughARestart) {
  // A page written before: longer than a page (the first bytes count); another too short.
  const size_t pageBytes = size_t(480) * 640 * 3;
  std::vector<uint8_t> earlier(pageBytes + 7, 0);
  // The values repeat after 251 bytes, which is no multiple of a texel's 3 bytes or a row's 1440,
  // so swapped channels or shifted rows would not compare equal.
  for (size_t i = 0; i < pageBytes; ++i) earlier[i] = uint8_t(i * 7 % 251);
  WriteFile("memo2.bin", earlier);
  // One byte short of a page is already enough for the file to be refused as a whole.
  WriteFile("memo4.bin", std::vector<uint8_t>(pageBytes - 1, 0));
  StartPad();
  std::vector<uint8_t> firstPart(earlier.begin(), earlier.begin() + long(pageBytes));
  EXPECT_EQ(MemoFileBytes(canvas().GetBuffer(2)), firstPart);
  EXPECT_EQ(canvas().GetBuffer(4), canvas().Blank()) << "a short file leaves the page blank";

  Open(1);
  TapPad("MemoColor");
  TapPad("ColorSelect/MemoSwatch4");
  Stroke({{100, 100}, {300, 500}});
  TapPad("MemoPages");
  TapPad("PageSelect/MemoPage9");
  Stroke({{50, 600}, {60, 20}});
  std::vector<std::vector<uint8_t>> expected;
  // All pages are taken down before the pad closes, the untouched ones too, since each gets a file
  // of its own.
  for (int n = 0; n < MEMO_MAX; ++n) expected.push_back(MemoFileBytes(canvas().GetBuffer(n)));
  TapPad("MemoClose");
  EXPECT_EQ(host()->memoSaves, 1) << "closing writes the pages";
  // No memo9.bin existed before, unlike memo2.bin and memo4.bin, so its appearance shows that the
  // writing has come to the last page. A few more frames pass before the files are read.
  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(data.path() / "memo9.bin"); }));
  Frames(5);
  for (int n = 0; n < MEMO_MAX; ++n) EXPECT_EQ(ReadFile(MemoFileName(n)), expected[size_t(n)]) << n;

  eng->scenes().unloadAsync("MemoTest");
  // The old screen gets frames to go away before one of the same name is loaded.
  Frames(3);
  LoadScreen(kScene, "MemoTest");
  WaitForPages();
  for (int n = 0; n < MEMO_MAX; ++n) EXPECT_EQ(MemoFileBytes(canvas().GetBuffer(n)), expected[size_t(n)]) << n;
  // The selected page is not remembered: the pad was closed on page 9 and comes back on page 0.
  EXPECT_EQ(canvas().BuffNo(), 0);
  EXPECT_EQ(memo()->DrawTexture()->getPixel32(100, 100), canvas().GetBuffer(0)[size_t(100) + size_t(100) * 480])
      << "the loaded page is shown";
}

TEST_F(MemoTest, APadWithoutAPictureSaysSoAndDrawsNothing) {
  // The image here has a colour but no texture, so the pad gets no canvas. StartPad cannot be
  // used, because its wait insists on one.
  StartScreen(R"({"name": "Host", "size": [540, 960],
    "components": [{"type": "ToolsHost", "m_memo": "Host/Pad#Memo"}],
    "children": [{"name": "Pad", "components": [
      {"type": "Memo", "m_image": "Host/Pad/Draw#Image", "m_event": "Host/Pad/Draw#MemoEvent"}],
      "children": [{"name": "Draw", "size": [200, 200], "components": [
        {"type": "Image", "color": "#FFFFFF"}, {"type": "MemoEvent"}]}]}]})",
              "MemoTest");
  EXPECT_TRUE(Logged("not texture 2d"));
  EXPECT_EQ(memo()->GetBuffer(0), nullptr);
  // Opening, tapping, undoing and choosing a page must each cope with the null canvas; the test
  // passes if none of them crashes or creates one.
  memo()->MemoStart(1);
  Tap(*screen->findPath("Host/Pad/Draw"));
  memo()->OnUndoButton();
  memo()->OnSaveFileNo(2);
  EXPECT_EQ(memo()->Canvas(), nullptr);
}

// A harness script draws on the real pad, as a player would, and takes a picture of it.
TEST_F(MemoTest, HarnessDrawsAStrokeAndScreenshotsThePad) {
  StartPad();
  Open(1);
  // The picture goes into a tests folder beside the one the environment variable names, so the
  // variable has to be set.
  const std::filesystem::path shot =
      std::filesystem::path(std::getenv("WARDROBE_BIN_DIR")).parent_path() / "tests/memo_stroke.png";
  // Each drag starts at the drawing area's centre, texel (240, 320), and its offsets are in screen
  // units with y downwards: 160 -120 ends at texel (400, 440). The second stroke runs to the lower
  // left, away from the red one.
  auto harness = engine::Harness::parse(
      "tap MemoPen\ntap MemoPenSize1\ntap MemoColor\ntap MemoSwatch1\n"
      "drag MemoDraw 160 -120\ntap MemoColor\ntap MemoSwatch2\ndrag MemoDraw -150 90\nframes 2\n"
      "screenshot " + shot.string() + "\nquit\n", "memo.txt");
  ASSERT_TRUE(harness.ok()) << harness.error().message;
  engine::HarnessHost hostIo{eng.get(), &input, backend.get(),
                             [&](engine::Node& n) { return events->screenPointOf(n); }, [] { return nlohmann::json::object(); }};
  // The limit of 400 frames ends the test with a failure if the script gets stuck, instead of
  // letting it hang.
  for (int i = 0; i < 400 && !harness.value().finished(); ++i) {
    input.beginFrame();
    if (harness.value().beforeFrame(hostIo) == engine::Harness::Step::Quit) break;
    eng->frame(kDt);
    backend->present(framebuffer);
  }
  ASSERT_EQ(harness.value().exitStatus(), 0) << harness.value().failure();
  const MemoTexel red = MemoTexelOf(memo()->m_colorSelectImage[1]->color);
  // Halfway along the first drag: 240 + 160 / 2 and 320 + 120 / 2.
  EXPECT_EQ(Page(240 + 80, 320 + 60), red) << "the red stroke crosses the page";
  ASSERT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
