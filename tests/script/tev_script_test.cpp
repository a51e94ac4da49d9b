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

// Small stories compiled by wardrobe-advc; a few scripts the compiler refuses to write are
// given word by word, with a text table of their own.
class RecordTest : public ScriptTest {
 protected:
  // Ann speaks; "one", "two" are the lines the tests look for.
  static constexpr const char* kCast = R"(languages ja en
define character ann 1
  name ja アン
  name en Ann
define character bob 2
  name ja ボブ
  name en Bob
)";
  static std::string Narrate(const std::string& en) { return "narrate\n  ja " + en + "\n  en " + en + "\n"; }

  void SetUp() override {
    ScriptTest::SetUp();
    AddTable("textW", {{"ST_NAME0001", "アン", "Ann"},
                       {"ST_TEXT0001", "いち", "one"},
                       {"ST_TEXT0002", "に", "two"},
                       {"ST_HELP0003", "help", "help"}});
  }
  // Compiles the story (the cast's definitions come first), starts the engine and plays it.
  void PlaySource(const std::string& body, std::shared_ptr<std::vector<int32_t>> flags = nullptr,
                  const std::string& textKey = "textT") {
    AddSource("advT", "textT", kCast + body);
    Start();
    TevLanguage::ChangeLang(TEV_LANGUAGE_EN);
    Play("advT", textKey, std::move(flags));
  }
  // Script data the compiler refuses to write, with the hand-written table "textW".
  void PlayWords(std::initializer_list<int32_t> words, std::shared_ptr<std::vector<int32_t>> flags = nullptr) {
    AddScript("advW", words);
    Start();
    TevLanguage::ChangeLang(TEV_LANGUAGE_EN);
    Play("advW", "textW", std::move(flags));
  }
  std::string Shown() {
    RunUntil([&] { return window->IsEnd(); });
    return Row(0);
  }
};

TEST_F(RecordTest, LoadOnlyScriptEndsAtOnceWhileItsLoadsStillHappen) {
  // The hand-written table: its name row and a row that is neither a name nor a line.
  PlaySource("define background hall 100\nload background hall\nload character ann\nwait load\nload background hall\n",
             nullptr, "textW");
  ASSERT_EQ(script->m_bgData.size(), 1u);
  ASSERT_EQ(script->m_charaData.size(), 1u);
  EXPECT_TRUE(script->m_bgData[0].obj && script->m_charaData[0].obj);
  EXPECT_TRUE(script->m_scriptData->empty());
  EXPECT_EQ(script->GetNameString(1), "Ann");
  EXPECT_EQ(script->GetTextString(3), "");  // a help row is neither a name nor a line
  Frame();
  EXPECT_TRUE(script->IsStop());
  EXPECT_TRUE(script->m_bgData.empty());
  EXPECT_TRUE(script->m_charaData.empty());
}

TEST_F(RecordTest, EmptyLineDoesNotWaitAndJumpsLandOnTheFirstLabel) {
  // Label 7 twice, which the compiler refuses: an empty line by Ann; goto 7; label 9; label 7;
  // "two"; label 7; "one"
  PlayWords({3, 1, 0, 0, 0, 5, 7, 4, 9, 4, 7, 3, 1, 2, 0, 0, 4, 7, 3, 1, 1, 0, 0});
  Frame();
  EXPECT_EQ(Name(), "Ann");
  EXPECT_EQ(Shown(), "two");
  EXPECT_EQ(script->m_scriptNo, 5);
}

TEST_F(RecordTest, JumpToAMissingLabelGoesOnAfterTheRecord) {
  PlayWords({5, 99, 3, 1, 1, 0, 0});  // goto 99, a label the compiler would want defined
  Frame();
  EXPECT_EQ(Shown(), "one");
}

TEST_F(RecordTest, FunctionsPollJumpAndContinue) {
  // The compiler numbers labels from 1 in the order of their first use: "after" is label 1.
  PlaySource("define function poll 30 args 1\ndefine function leap 31 args 0\ncall poll 42\n" + Narrate("one") +
             "call leap\n" + Narrate("skipped") + "label after\n" + Narrate("two"));
  int calls = 0;
  std::vector<int32_t> args;
  script->SetFunction([&](std::any, std::any) { return int32_t(0); }, 30, {});  // replaced below
  script->SetFunction([&](std::any call, std::any) {
    args = *std::any_cast<const std::vector<int32_t>*>(call);
    return int32_t(++calls <= 3 ? ADV_FUNCTION_RETURN_STOP : ADV_FUNCTION_RETURN_CONTINUE);
  }, 30, {});
  int other = 0;
  script->SetFunction([&](std::any, std::any) { ++other; return int32_t(-5); }, 31, {});  // keep going
  script->SetFunction([&](std::any, std::any) { ++other; return int32_t(1); }, 31, {});   // replaces it
  EXPECT_EQ(script->m_function.size(), 2u);
  for (int frame = 1; frame <= 3; ++frame) {
    Frame();
    EXPECT_EQ(calls, frame);
    EXPECT_EQ(script->m_scriptNo, 0);
  }
  Frame();
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(args, (std::vector<int32_t>{42}));
  EXPECT_EQ(Shown(), "one");
  script->TouchFunc();
  Frame();
  Frame();
  // Function 31 returned label 1: the line after it runs in the same frame.
  EXPECT_EQ(other, 1);
  EXPECT_EQ(Shown(), "two");
}

TEST_F(RecordTest, UnregisteredFunctionHasNoEffect) {
  PlaySource("define function nobody 12 args 0\ncall nobody\n" + Narrate("one"));
  Frame();
  EXPECT_EQ(Shown(), "one");
}

TEST_F(RecordTest, FlagBitsSetClearAndCheck) {
  auto flags = std::make_shared<std::vector<int32_t>>(2, 0);
  PlaySource("define flag seen 37\ndefine flag other 3\nset seen\nset other\nclear other\nif seen goto done\n" +
                 Narrate("one") + "label done\n" + Narrate("two"),
             flags);
  Frame();
  EXPECT_EQ((*flags)[0], 0);
  EXPECT_EQ((*flags)[1], 1 << 5);  // bit 37 is bit 5 of word 1
  EXPECT_EQ(Shown(), "two");
}

TEST_F(RecordTest, FlagRecordsWithoutAnArrayOrOutsideItChangeNothing) {
  wardrobe_test::LogCapture log(engine::log::Level::Debug);
  PlaySource("define flag seen 37\nset seen\nif seen goto done\n" + Narrate("one") + "label done\n" + Narrate("two"));
  Frame();
  EXPECT_EQ(Shown(), "one");
  int flagged = 0;
  for (const auto& l : log.lines()) flagged += l.find("エラー FLAG USED") != std::string::npos;
  EXPECT_EQ(flagged, 2);
  // A bit beyond the array is refused rather than written past its end.
  auto small = std::make_shared<std::vector<int32_t>>(1, 0);
  script->SetFlagArray(small);
  script->SetScript("advT", "textT", small);
}

TEST_F(RecordTest, FlagBitOutsideTheArrayIsRefused) {
  auto flags = std::make_shared<std::vector<int32_t>>(1, 0);
  // set 40 (beyond a one-word array); set -1 (a bit the compiler refuses); if 40 goto 9; "one";
  // label 9; "two"
  PlayWords({10, 40, 1, 10, -1, 1, 11, 40, 9, 3, 0, 1, 0, 0, 4, 9, 3, 0, 2, 0, 0}, flags);
  Frame();
  EXPECT_EQ(flags->size(), 1u);
  EXPECT_EQ((*flags)[0], 0);
  EXPECT_EQ(Shown(), "one");
}

TEST_F(RecordTest, TapEndsMovesAndFinishesTheLineThenMovesOn) {
  PlaySource("load character ann\nshow ann 1 at 0 0\nmove ann to 0 100 in 1000\n" + Narrate("one") + Narrate("two"));
  ASSERT_TRUE(RunUntil([&] { return script->GetCharaData(1) != nullptr; }));
  TevScriptChara* chara = script->GetCharaData(1);
  window->SetTextTime(10);  // the line types slowly
  Frame();
  ASSERT_EQ(script->m_charaPos.size(), 1u);
  EXPECT_GT(chara->GetY(), -100);
  script->TouchFunc();
  Frame();
  EXPECT_TRUE(script->m_charaPos.empty());
  EXPECT_FLOAT_EQ(chara->GetY(), -100);
  EXPECT_EQ(sounds.back(), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(script->m_wait);
  Frame();
  EXPECT_EQ(Row(0), "one");
  script->TouchFunc();
  Frame();
  EXPECT_EQ(sounds.back(), (std::vector<int32_t>{0, 0}));
  EXPECT_FALSE(script->m_wait);
  Frame();
  EXPECT_TRUE(script->m_wait);
}

TEST_F(RecordTest, ChangeWithoutTimeLastsOneSecondAndMoveWaitHolds) {
  PlaySource("load character ann\nshow ann 1 at 0 0\nmove ann to 0 60 in 0\nrotate ann 90 in 500\nwait moves\n" +
             Narrate("one"));
  ASSERT_TRUE(RunUntil([&] { return script->GetCharaData(1) != nullptr; }));
  TevScriptChara* chara = script->GetCharaData(1);
  for (int i = 0; i < 30; ++i) Frame(1.0f / 60);
  EXPECT_NEAR(chara->GetY(), -30, 1.5f);
  EXPECT_NEAR(chara->GetRot(), 90, 0.01f);
  EXPECT_EQ(script->m_charaRot.size(), 0u);
  EXPECT_EQ(script->m_scriptNo, 3);  // still on the wait
  for (int i = 0; i < 31; ++i) Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(chara->GetY(), -60);
  Frame();
  EXPECT_EQ(Shown(), "one");
}

TEST_F(RecordTest, ScriptStopsOnTheLoopRunAfterTheLastRecord) {
  PlaySource("define flag f 1\nset f\n", std::make_shared<std::vector<int32_t>>(1, 0));
  Frame();
  EXPECT_FALSE(script->IsStop());
  Frame();
  EXPECT_TRUE(script->IsStop());
}

TEST_F(RecordTest, FadeWaitsForTheOverlayAndNotWithoutOne) {
  // The overlay starts opaque: a fade-in is what takes time first.
  PlaySource("fade black-in 500\nfade white-out 500\n" + Narrate("one"));
  Frame();
  EXPECT_TRUE(script->m_bwoiFlag);
  int frames = 0;
  while (script->m_bwoiFlag && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 30, 2);
  script->SetBwoiNode(nullptr);
  Frame();  // the fade-out record: no overlay, no wait
  EXPECT_FALSE(script->m_bwoiFlag);
  Frame();
  EXPECT_EQ(Shown(), "one");
}

TEST_F(RecordTest, ConditionGroupsFirstPassingWins) {
  AddConditions("condT", "when 1000 eq 5 -> 10\nwhen 1000 eq 6 and 1000 eq 5 -> 11\notherwise -> 20\n");
  AddConditions("condNone", "when 1000 eq 5 -> 10\n");
  PlaySource("wait load\n");
  std::vector<int> tested;
  int value = 6;
  TevScriptFunc check = [&](std::any call, std::any data) {
    auto c = std::any_cast<ConditonFuncData>(call);
    tested.push_back(c.n);
    return int32_t(c.n == std::any_cast<int>(data));
  };
  script->SetCondition("condT", check, std::any(value));
  EXPECT_FALSE(script->ConditionIsLoad());
  ASSERT_TRUE(RunUntil([&] { return script->ConditionIsLoad(); }));
  EXPECT_EQ(script->GetConditionData().size(), 15u * 4);
  EXPECT_EQ(script->CheckCondition(), 20);  // 6 passes only the first test of the second group
  EXPECT_EQ(tested, (std::vector<int>{5, 6, 5}));
  script->SetCondition("condNone", check, std::any(value));
  Frame();
  EXPECT_EQ(script->CheckCondition(), -1);
}

TEST_F(RecordTest, DrawingOrderFollowsTheRegistryAfterLoads) {
  AddSource("advT", "textT", kCast + std::string("load character bob\nload character ann\n") + Narrate("one"));
  Start();
  auto own = engine::Node::create("own");
  own->addChild(engine::Node::create("Visual"));
  own->addComponent<TevScriptChara>();
  script->SetCharaData(1, *own);
  EXPECT_FALSE(own->children().front()->activeSelf());  // registered hidden
  Play("advT", "textT");  // loads 2, then 1 again: 1 moves behind 2
  ASSERT_TRUE(RunUntil([&] { return script->GetCharaData(2) != nullptr; }));
  Frame();
  ASSERT_EQ(script->m_charaData.size(), 2u);
  EXPECT_EQ(script->m_charaData[0].id, 2);
  EXPECT_EQ(script->m_charaData[1].id, 1);
  const auto& children = layer->findChild("CharaLayer")->children();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0]->name, "chara2");
  EXPECT_EQ(children[1].get(), own.get());
  // At the end the loaded character is released and the scene's own is only forgotten.
  ASSERT_TRUE(RunUntil([&] { return window->IsEnd(); }));
  script->TouchFunc();
  ASSERT_TRUE(RunUntil([&] { return script->IsStop(); }, 5));
  Frame();
  ASSERT_EQ(layer->findChild("CharaLayer")->children().size(), 1u);
  EXPECT_FALSE(own->isDestroyed());
}

TEST_F(RecordTest, MissingScriptDataNeverStartsAndANewerScriptWins) {
  AddSource("advT", "textT", kCast + Narrate("one"));
  AddSource("advU", "textU", kCast + Narrate("two"));
  Start();
  TevLanguage::ChangeLang(TEV_LANGUAGE_EN);
  script->SetScript("no-such-script", "textT", nullptr);
  Frames(5);
  EXPECT_FALSE(script->IsScriptLoad());
  script->StartScript();
  Frames(3);  // nothing to run, nothing breaks
  EXPECT_FALSE(script->IsStop());
  // Two scripts asked for at once: only the second is played.
  script->SetScript("advT", "textT", nullptr);
  script->SetScript("advU", "textU", nullptr);
  ASSERT_TRUE(RunUntil([&] { return script->IsScriptLoad(); }));
  script->StartScript();
  Frame();
  EXPECT_EQ(Shown(), "two");
}

TEST_F(RecordTest, ClearingWhileACharacterLoadsReleasesItWhenItArrives) {
  AddSource("advT", "textT", kCast + std::string("wait load\n"));
  Start();
  script->SetCharaData(3, std::string("chara3"));
  script->AllClear();
  EXPECT_TRUE(script->m_charaData.empty());
  Frames(3);
  EXPECT_EQ(layer->findChild("CharaLayer")->children().size(), 0u);
}
