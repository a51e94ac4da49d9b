// The Label component in a real scene, drawn headless by the render step.
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/core.h"
#include "engine/render/render_system.h"
#include "engine/text/label.h"
#include "tests/text/text_fixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// One world unit per pixel: world (x, y) is framebuffer pixel (x + 135, 240 - y).
class LabelScene : public ::testing::Test {
 protected:
  void SetUp() override { start(textTest::fontDir().parent_path()); }
  // Can be called again in mid-test to get a fresh engine on another asset folder. The renderer is
  // built on the engine, so it is dropped first and created last.
  void start(const std::filesystem::path& assets) {
    renderer.reset();
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{assets});
    renderer = std::make_unique<RenderSystem>(*engine, framebuffer);
  }
  void TearDown() override {
    renderer.reset();
    engine.reset();
  }
  // Splices one component's JSON into the 200 x 60 "Title" node. The camera's orthographicSize of
  // 240 is half the framebuffer's 480 rows, which gives the one unit per pixel that the tests'
  // coordinates rely on.
  Result<Scene*> load(const std::string& labelJson) {
    std::string text = R"({"nodes": [
      {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 240, "clearColor": "#000000"}]},
      {"name": "Title", "position": [0, 0], "size": [200, 60], "components": [)" +
                       labelJson + "]}]}";
    return engine->scenes().loadFromJson("Main", json::parse(text), "Main.json");
  }
  // Dereferences the lookups unchecked, so a test must first assert that load() succeeded.
  Label& label() { return *engine->scenes().findNode("Title")->getComponent<Label>(); }
  void frame() { engine->frame(1 / 60.f); }
  // Lit (non-black) pixels of the framebuffer and their extent.
  textTest::Ink ink() {
    Bitmap copy = framebuffer;
    // Alpha becomes the OR of the three colours, so it is zero only for a black pixel: (255, 0, 0)
    // gives 255. This is done on a copy because tests read the framebuffer's own bytes afterwards.
    for (size_t i = 0; i < copy.pixels.size(); i += 4) copy.pixels[i + 3] = copy.pixels[i] | copy.pixels[i + 1] | copy.pixels[i + 2];
    return textTest::inkOf(copy);
  }

  Bitmap framebuffer{270, 480};
  std::unique_ptr<Engine> engine;
  std::unique_ptr<RenderSystem> renderer;
};

TEST_F(LabelScene, DrawsItsTextInItsRectangleAndRedrawsOnlyOnChange) {
  auto scene = load(R"({"type": "Label", "text": "Hello <b>there</b>", "fontSize": 24, "color": "#FF0000",
                        "alignment": "Center", "wrap": false})");
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  frame();
  auto first = ink();
  ASSERT_GT(first.pixels, 100);
  // Centred in the 200 x 60 rectangle around the origin: pixels 35..235 by 210..270.
  EXPECT_GE(first.minX, 35);
  EXPECT_LE(first.maxX, 235);
  EXPECT_GE(first.minY, 210);
  EXPECT_LE(first.maxY, 270);
  EXPECT_NEAR((first.minX + first.maxX) / 2.0, 135, 4);
  // Over a black background, antialiased red text only gets darker, so green and blue must stay 0;
  // the limit of 200 leaves out faint edge pixels.
  int reds = 0;
  for (size_t i = 0; i < framebuffer.pixels.size(); i += 4)
    reds += framebuffer.pixels[i] > 200 && framebuffer.pixels[i + 1] == 0 && framebuffer.pixels[i + 2] == 0;
  EXPECT_GT(reds, 50);

  frame();
  frame();
  // Three frames have run by now, and only the first one rendered the text.
  EXPECT_EQ(label().renderCount(), 1) << "unchanged text is not drawn again";

  label().color.a = 0.5f;  // a fade only tints the cached texture
  frame();
  EXPECT_EQ(label().renderCount(), 1);
  int brightest = 0;
  for (size_t i = 0; i < framebuffer.pixels.size(); i += 4) brightest = std::max<int>(brightest, framebuffer.pixels[i]);
  // Full red at half alpha over black is 255 * 0.5, about 128; the margin of 2 allows for
  // rounding.
  EXPECT_NEAR(brightest, 128, 2);

  label().SetText("Hello again, a longer line");
  frame();
  EXPECT_EQ(label().renderCount(), 2);
  EXPECT_GT(ink().pixels, first.pixels);
  // Text, font size and node size each feed the layout, so each change costs exactly one more
  // render, taking the count from 2 to 4.
  label().fontSize = 12;
  frame();
  EXPECT_EQ(label().renderCount(), 3);
  engine->scenes().findNode("Title")->size = {100, 60};
  frame();
  EXPECT_EQ(label().renderCount(), 4);
}

TEST_F(LabelScene, AtOneTexelPerPixelItShowsExactlyTheRenderedText) {
  // Right-aligned and running past the left edge, so the texture reaches beyond the rectangle.
  auto scene = load(R"({"type": "Label", "text": "Crisp <i>text</i> 日本語 past the edge", "fontSize": 21,
                        "color": "#80FF40", "alignment": "Right", "wrap": false})");
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  frame();
  // The rectangle's top-left corner, world (-100, 30), is framebuffer pixel (35, 210).
  auto layout = textTest::system().layout(label().text, label().style(), {200, 60});
  Bitmap direct(270, 480);
  textTest::system().render(layout, direct, {35, 210});
  int worst = 0, lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 270; ++x) {
      const uint8_t* want = direct.at(x, y);
      const uint8_t* got = framebuffer.at(x, y);
      // The direct picture has a transparent background, while the scene's is opaque black, so the
      // expected byte is colour times alpha: 128 at alpha 128 gives 128 * 128 / 255 = 64.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(want[c] * want[3] / 255 - got[c]));
      // Green is the strongest channel of #80FF40. Counting lit pixels keeps two blank pictures,
      // which would differ by 0, from passing.
      lit += got[1] > 0;
    }
  }
  EXPECT_GT(lit, 100);
  EXPECT_LE(worst, 2) << "the label's texture is not resampled";
}

TEST_F(LabelScene, OverflowingTextIsNotCutOff) {
  auto scene = load(R"({"type": "Label", "text": "A line much wider than its box", "fontSize": 24,
                        "alignment": "Left", "wrap": false})");
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  frame();
  // The limit lies 5 pixels beyond the edge, so a soft glyph border at x 235 is not enough to
  // pass.
  EXPECT_GT(ink().maxX, 240) << "the text runs on past the rectangle's right edge (x 235)";
}

TEST_F(LabelScene, AlignmentFieldAcceptsNamesAndIndices) {
  struct Case {
    // Raw JSON pasted into the component, so names carry their own quotes and indices do not.
    // Indices count from 0 along rows of three: 4 is row 1, column 1 (the centre), and 8 is row 2,
    // column 2.
    const char* value;
    TextAlignment expected;
  } cases[] = {{"\"TopRight\"", TextAlignment::TopRight},   {"\"middle-center\"", TextAlignment::Center},
               {"\"LowerLeft\"", TextAlignment::BottomLeft}, {"4", TextAlignment::Center},
               {"8", TextAlignment::BottomRight}};
  for (const Case& c : cases) {
    // Each case gets a new engine, so nothing from the previous "Main" scene carries over.
    SetUp();
    auto scene = load(std::string(R"({"type": "Label", "text": "x", "alignment": )") + c.value + "}");
    ASSERT_TRUE(scene.ok()) << c.value << ": " << scene.error().message;
    EXPECT_EQ(label().alignment, c.expected) << c.value;
  }
  // An unknown name, the first index past 8, and a value of the wrong type.
  for (const char* bad : {"\"Sideways\"", "9", "true"}) {
    SetUp();
    auto scene = load(std::string(R"({"type": "Label", "text": "x", "alignment": )") + bad + "}");
    ASSERT_FALSE(scene.ok()) << bad;
    // The error has to name both the field and the scene file, so that whoever wrote the scene can
    // find the mistake.
    EXPECT_NE(scene.error().message.find("alignment"), std::string::npos) << scene.error().message;
    EXPECT_NE(scene.error().message.find("Main.json"), std::string::npos) << scene.error().message;
  }
}

TEST_F(LabelScene, LayoutServiceAndInspectionUseTheLabelsSettings) {
  auto scene = load(R"({"type": "Label", "text": "<color=red>日本</color>語", "fontSize": 30,
                        "alignment": "Left", "language": "ja"})");
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  Label& l = label();
  auto m = l.measureLine("ab<b>cd</b>");
  // Tag characters have entries too: 2 for "ab", 3 for "<b>", 2 for "cd" and 4 for "</b>" make 11.
  ASSERT_EQ(m.chars.size(), 11u);
  EXPECT_NEAR(m.chars[0].x, -100, 0.01) << "left edge of the 200-wide rectangle, from its centre";
  auto direct = textTest::system().measureLine("ab<b>cd</b>", l.style(), {200, 60});
  for (size_t i = 0; i < m.chars.size(); ++i) EXPECT_FLOAT_EQ(m.chars[i].x, direct.chars[i].x);

  json out;
  l.inspect(out);
  EXPECT_EQ(out["text"], "<color=red>日本</color>語");
  EXPECT_EQ(out["shownText"], "日本語");
  ASSERT_NE(l.layout(), nullptr);
  EXPECT_EQ(l.layout()->plainText, "日本語");
  EXPECT_EQ(l.layout()->missingGlyphs, 0);

  // The bound method sets the text.
  const ComponentType* type = TypeRegistry::instance().find("Label");
  ASSERT_NE(type, nullptr);
  const MethodInfo* setText = type->findMethod("SetText");
  ASSERT_NE(setText, nullptr);
  // Calls through the type registry by method name, as opposed to the direct SetText call, and
  // needs no frame for the field to change.
  setText->invoke(l, Arg{std::string("bound")});
  EXPECT_EQ(l.text, "bound");
}

TEST_F(LabelScene, WithoutFontsALabelDrawsNothingAndDoesNotFail) {
  // The process id keeps test programs running at the same time from sharing this folder.
  std::filesystem::path empty = std::filesystem::temp_directory_path() / ("wardrobe-nofonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  start(empty);
  auto scene = load(R"({"type": "Label", "text": "invisible", "fontSize": 24})");
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  frame();
  EXPECT_EQ(ink().pixels, 0);
  EXPECT_EQ(label().layout(), nullptr);
  EXPECT_TRUE(label().measureLine("x").chars.empty());
  // Drops the engine before its asset folder is deleted. The fixture calls TearDown once more
  // afterwards, which then only resets empty pointers.
  TearDown();
  std::filesystem::remove_all(empty);
}

// The 200 x 60 rectangle: a text that fits keeps its size; one that runs past the rectangle is
// drawn smaller until it fits, never below minScale; without shrinkToFit it runs past.
TEST_F(LabelScene, ShrinkToFitDrawsTheLargestSizeThatFits) {
  // Equal bounds demand an exact size: 30 where nothing shrinks, and 15 where minScale stops it at
  // 30 * 0.5 with the text still too wide, hence fits is false. The other ranges leave room for
  // the fonts' metrics.
  struct Case {
    const char* label;
    bool fits;           // the text as drawn fits the rectangle
    float minSize, maxSize;  // the font size drawn
  } cases[] = {
      {R"j({"type": "Label", "text": "Short", "fontSize": 30, "wrap": false, "shrinkToFit": true})j", true, 30, 30},
      {R"j({"type": "Label", "text": "Battery saver (15)", "fontSize": 30, "wrap": false, "shrinkToFit": true})j",
       true, 18, 26},
      {R"j({"type": "Label", "text": "A caption far too long for its button", "fontSize": 30, "wrap": false,
           "shrinkToFit": true, "minScale": 0.5})j", false, 15, 15},
      {R"j({"type": "Label", "text": "two lines of text that wrap inside the box", "fontSize": 30,
           "shrinkToFit": true})j", true, 12, 22},
      {R"j({"type": "Label", "text": "Battery saver (15)", "fontSize": 30, "wrap": false})j", false, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    start(textTest::fontDir().parent_path());
    auto scene = load(c.label);
    ASSERT_TRUE(scene.ok()) << scene.error().message;
    frame();
    const text::TextLayout* l = label().layout();
    ASSERT_NE(l, nullptr);
    // A positive overflow on either axis means the text runs past the rectangle.
    EXPECT_EQ(l->overflow().x <= 0 && l->overflow().y <= 0, c.fits);
    nlohmann::json shown;
    label().inspect(shown);
    // inspect() reports the size drawn, not the configured 30, so the shrinking shows here.
    EXPECT_GE(shown["fontSize"].get<float>(), c.minSize);
    EXPECT_LE(shown["fontSize"].get<float>(), c.maxSize);
  }
}

}  // namespace
