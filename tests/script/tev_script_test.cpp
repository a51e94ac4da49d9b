#include <gtest/gtest.h>

#include "tests/script/script_fixture.h"

namespace {

engine::Node* Bg(engine::Node& layer, const std::string& name) { return layer.findChild("BgLayer/" + name); }
engine::Node* Chara(engine::Node& layer, const std::string& name) { return layer.findChild("CharaLayer/" + name); }

bool FaceShown(engine::Node& chara, int face) {
  engine::Node* f = chara.findDeep("face" + std::to_string(face));
  return f && f->activeSelf();
}


}  // namespace

class StoryTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
    script->SetFunction([this](std::any call, std::any data) {
      probeArgs = *std::any_cast<const std::vector<int32_t>*>(call);
      probeData = std::any_cast<int>(data);
      return int32_t(ADV_FUNCTION_RETURN_CONTINUE);
    }, 30, std::any(5));
  }
  void TapLine() {
    ASSERT_TRUE(RunUntil([&] { return window->IsEnd(); }));
    script->TouchFunc();
    Frame();
  }
  std::vector<int32_t> probeArgs;
  int probeData = 0;
};

TEST_F(StoryTest, JapaneseRunThroughTheFirstChoiceWithMovesFlagsAndFunction) {
  TevLanguage::ChangeLang(TEV_LANGUAGE_JA);
  auto flags = std::make_shared<std::vector<int32_t>>(2, 0);
  Play("adv99", "text99", flags);
  Frame();
  // Backgrounds, characters, the fade: the loads are in and the first records ran at once.
  ASSERT_NE(Bg(*layer, "bg100"), nullptr);
  EXPECT_TRUE(Bg(*layer, "bg100")->activeSelf());
  EXPECT_FALSE(Bg(*layer, "bg101")->activeSelf());
  engine::Node* tofu = Chara(*layer, "chara1");
  engine::Node* mochi = Chara(*layer, "chara2");
  ASSERT_TRUE(tofu && mochi);
  EXPECT_EQ(tofu->siblingIndex(), 0);
  EXPECT_EQ(mochi->siblingIndex(), 1);
  EXPECT_FLOAT_EQ(tofu->position.x, -120);
  EXPECT_FLOAT_EQ(tofu->position.y, -200);  // y grows downwards in the file
  EXPECT_TRUE(tofu->children().front()->activeSelf());
  EXPECT_TRUE(FaceShown(*tofu, 1));
  EXPECT_FALSE(FaceShown(*tofu, 2));
  EXPECT_TRUE(script->m_bwoiFlag);
  EXPECT_EQ(Name(), "");

  ASSERT_TRUE(RunUntil([&] { return !script->m_bwoiFlag; }, 40));
  EXPECT_TRUE(bo->IsEnd());
  Frame();
  EXPECT_EQ(Name(), "トーフ");
  EXPECT_TRUE(script->m_wait);
  ASSERT_TRUE(RunUntil([&] { return window->IsEnd(); }));
  EXPECT_EQ(Row(0), "扉の<color=#E05A4F>むこう</color>に なにか ある。");
  EXPECT_EQ(RubyRow(0).find("とびら") != std::string::npos, true);

  // A real tap on the tap area moves on; the page sound carries 0.
  Tap(*layer->findChild("TapArea"));
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back(), (std::vector<int32_t>{0, 0}));
  Frame();
  // The question: shown whole at once, two buttons, taps ignored.
  EXPECT_EQ(Name(), "モチ");
  EXPECT_EQ(script->m_selectWait, 1);
  auto* anim = layer->findChild("Select")->getComponent<engine::Animator>();
  EXPECT_EQ(anim->GetInteger("Button"), 2);
  Frame();
  EXPECT_TRUE(window->IsEnd());
  EXPECT_EQ(Row(0), "<b>どう</b>する？");
  EXPECT_EQ(layer->findChild("Select/Button0/Text")->getComponent<engine::Label>()->text, "あける");
  EXPECT_EQ(layer->findChild("Select/Button1/Text")->getComponent<engine::Label>()->text, "まつ");
  size_t before = sounds.size();
  script->TouchFunc();
  Frame();
  EXPECT_EQ(sounds.size(), before);
  EXPECT_EQ(script->m_selectWait, 1);

  Frames(12);  // the buttons' opening
  Tap(*layer->findChild("Select/Button0"));
  ASSERT_TRUE(RunUntil([&] { return script->m_selectButtonNo >= 0; }, 60));
  EXPECT_EQ(sounds.back(), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(anim->GetInteger("Button"), -1);
  Frame();  // the jump, and the pending tap
  Frame();  // the records after the label; the pending tap ends the changes at once
  EXPECT_TRUE(FaceShown(*tofu, 3));
  EXPECT_TRUE(Bg(*layer, "bg101")->activeSelf());
  EXPECT_FALSE(Bg(*layer, "bg100")->activeSelf());
  EXPECT_EQ((*flags)[1], 1 << 5);  // bit 37
  EXPECT_FLOAT_EQ(tofu->position.y, -160);
  EXPECT_FLOAT_EQ(mochi->rotation, 10);
  EXPECT_FLOAT_EQ(mochi->scale.x, 2);
  Frame();
  EXPECT_EQ(probeArgs, (std::vector<int32_t>{7}));
  EXPECT_EQ(probeData, 5);
  ASSERT_TRUE(RunUntil([&] { return window->IsEnd(); }));
  EXPECT_EQ(Row(0), "扉が あいた！");  // the flag check skipped "not seen"
  EXPECT_NE(RubyRow(0).find("とびら"), std::string::npos);

  script->TouchFunc();
  ASSERT_TRUE(RunUntil([&] { return script->IsStop(); }, 60));
  EXPECT_TRUE(script->m_charaData.empty());
  EXPECT_TRUE(script->m_bgData.empty());
  Frame();
  EXPECT_EQ(layer->findChild("CharaLayer")->children().size(), 0u);  // released
  EXPECT_EQ(layer->findChild("BgLayer")->children().size(), 0u);
}

TEST_F(StoryTest, EnglishRunThroughTheSecondChoice) {
  TevLanguage::ChangeLang(TEV_LANGUAGE_EN);
  Play("adv99", "text99", std::make_shared<std::vector<int32_t>>(2, 0));
  ASSERT_TRUE(RunUntil([&] { return Name() == "Tofu"; }, 60));
  TapLine();
  Frame();
  EXPECT_EQ(Name(), "Mochi");
  Frames(12);
  Tap(*layer->findChild("Select/Button1"));
  ASSERT_TRUE(RunUntil([&] { return script->m_selectButtonNo >= 0; }, 60));
  EXPECT_EQ(sounds.back(), (std::vector<int32_t>{1, 1}));
  Frame();
  Frame();
  ASSERT_TRUE(RunUntil([&] { return window->IsEnd(); }));
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(Row(0), "You wait.");
  EXPECT_EQ(Row(1), "Nothing happens.");
  script->TouchFunc();
  ASSERT_TRUE(RunUntil([&] { return script->IsStop(); }, 60));
  EXPECT_TRUE(probeArgs.empty());  // the other branch
}
