// Labels typeset in the language the game shows its strings in: the CJK face of each Chinese,
// Japanese and Korean column, and right-to-left alignment for Arabic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/render/render_system.h"
#include "engine/text/label.h"
#include "src/state/global_data.h"
#include "src/state/tev_json_file.h"
#include "state_fixture.h"

namespace {

// Characters whose forms differ between the Japanese, Korean and the two Chinese faces.
const char* kStrings = R"([
  ["id", "JA", "EN", "KO", "ZH1", "ZH2", "AR"],
  ["ST_BONE", "骨直今令化", "Bone", "骨直今令化", "骨直今令化", "骨直今令化", "عظم"],
  ["ST_WORD", "言葉", "Word", "", "", "", ""]
])";

class LabelLanguage : public GlobalStateTest {
 protected:
  void SetUp() override {
    GlobalStateTest::SetUp();
    TevJsonFile::SetTextLoader([](const std::string& key, auto done) {
      done(key == "string" ? std::optional<std::string>(kStrings) : std::optional<std::string>("[]"));
    });
    GlobalData::Init();
    ASSERT_TRUE(GlobalData::IsLoad());
  }
  void TearDown() override {
    renderer.reset();
    eng.reset();
    GlobalStateTest::TearDown();
  }

  // A frame of a scene holding one 200 x 80 label (its own language `language`, empty to
  // follow the game) with the string `id`; the framebuffer it leaves.
  engine::Bitmap Screenshot(const std::string& language, const std::string& alignment = "Center",
                            const std::string& id = "ST_BONE") {
    renderer.reset();
    eng = std::make_unique<engine::Engine>(engine::EngineConfig{std::getenv("WARDROBE_ASSET_DIR")});
    framebuffer = engine::Bitmap(240, 120);
    renderer = std::make_unique<engine::RenderSystem>(*eng, framebuffer);
    nlohmann::json label = {{"type", "Label"}, {"text", GlobalData::GetStringData(id)}, {"fontSize", 48},
                            {"alignment", alignment}, {"wrap", false}, {"language", language}};
    nlohmann::json scene = {
        {"nodes",
         {{{"name", "Camera"},
           {"components", {{{"type", "Camera"}, {"orthographicSize", 60}, {"clearColor", "#000000"}}}}},
          {{"name", "Text"}, {"size", {200, 80}}, {"components", {label}}}}}};
    auto loaded = eng->scenes().loadFromJson("Main", scene, "Main.json");
    EXPECT_TRUE(loaded.ok()) << loaded.error().message;
    eng->frame(1 / 60.f);
    return framebuffer;
  }

  engine::Bitmap framebuffer;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::RenderSystem> renderer;
};

TEST_F(LabelLanguage, HanCharactersTakeTheFaceOfTheLanguageShown) {
  struct Case {
    TEV_LANGUAGE lang;
    const char* face;  // the language whose face the label must match
  } cases[] = {{TEV_LANGUAGE_ZH2, "zh-hans"}, {TEV_LANGUAGE_ZH1, "zh-hant"}, {TEV_LANGUAGE_JA, "ja"},
               {TEV_LANGUAGE_KO, "ko"}};
  std::map<std::string, std::vector<uint8_t>> shots;
  for (const Case& c : cases) {
    GlobalData::ChangeLanguage(c.lang);
    engine::Bitmap shown = Screenshot("");
    engine::Bitmap reference = Screenshot(c.face);
    EXPECT_EQ(shown.pixels, reference.pixels) << c.face << ": not drawn with its own face";
    for (const auto& [other, pixels] : shots) EXPECT_NE(shown.pixels, pixels) << c.face << " looks like " << other;
    shots[c.face] = shown.pixels;
  }
}

// The leftmost and rightmost columns with ink (the label spans columns 20..220).
std::pair<int, int> InkSpan(const engine::Bitmap& b) {
  int lo = b.width, hi = -1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.pixels[(static_cast<size_t>(y) * b.width + x) * 4]) lo = std::min(lo, x), hi = std::max(hi, x);
  return {lo, hi};
}

TEST_F(LabelLanguage, ArabicMirrorsLeftAndRightAlignmentAndKeepsCentre) {
  GlobalData::ChangeLanguage(TEV_LANGUAGE_AR);
  auto left = InkSpan(Screenshot("", "Left"));
  EXPECT_GT(left.first, 120) << "a left-aligned Arabic label starts at the right edge";
  EXPECT_GT(left.second, 200);
  auto right = InkSpan(Screenshot("", "Right"));
  EXPECT_LT(right.first, 40);
  EXPECT_LT(right.second, 120);
  auto centre = InkSpan(Screenshot("", "Center"));
  EXPECT_LT(centre.first, 120);
  EXPECT_GT(centre.second, 120);
  // An English stand-in for a missing Arabic text keeps its alignment, as in English.
  EXPECT_LT(InkSpan(Screenshot("", "Left", "ST_WORD")).first, 40);
  GlobalData::ChangeLanguage(TEV_LANGUAGE_EN);
  EXPECT_LT(InkSpan(Screenshot("", "Left")).first, 40);
}

}  // namespace
