/*
 * Checks how characters and choice buttons change over frames inside a running story layer. The
 * fixture starts that layer and adds a group node, under which Make builds characters as small
 * node trees. Make also runs a frame, so a test receives a character that has already started. The
 * tests then call the component directly and read the result from the nodes, stepping fades with
 * frames of a chosen length. The button test instead follows a tap through the animator to the
 * choice number stored in the script.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/script/script_fixture.h"

// Characters built in code under the stage: a visual root, a "face" holder with `faces`
// children, and three siblings to reorder.
class CharaTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
    auto g = engine::Node::create("Group");
    stage->addChild(g);
    group = g.get();
  }
  // A count of -1 builds no face holder at all, whereas 0 builds an empty one. The component is
  // added only once the tree below it is complete.
  template <class T = TevScriptChara>
  T* Make(const std::string& name, int faces) {
    auto obj = engine::Node::create(name);
    auto visual = engine::Node::create("Visual");
    obj->addChild(visual);
    if (faces >= 0) {
      auto holder = engine::Node::create("face");
      visual->addChild(holder);
      for (int i = 1; i <= faces; ++i) {
        auto f = engine::Node::create("face" + std::to_string(i));
        f->addComponent<engine::Image>();
        holder->addChild(f);
      }
    }
    T* chara = obj->addComponent<T>();
    group->addChild(obj);
    Frame();  // start
    return chara;
  }
  // Entry 0 stands for face1. The character needs a face holder, so one made with -1 cannot be
  // passed here.
  static std::vector<bool> Shown(TevScriptChara& c) {
    std::vector<bool> out;
    engine::Node* holder = TevScriptChara::GetFace(c.node());
    for (const auto& f : holder->children()) out.push_back(f->activeSelf());
    return out;
  }
  engine::Node* group = nullptr;
};

TEST_F(CharaTest, FacesShowOneAndHideTheOthers) {
  TevScriptChara* c = Make("c", 4);
  // Four faces still give a table of eight, so face 7 below falls inside the table on an entry
  // that has no node.
  EXPECT_EQ(c->m_face.size(), 8u);
  EXPECT_EQ(Shown(*c), (std::vector<bool>{true, false, false, false}));  // face 1 at start
  c->SetFace(3);
  EXPECT_EQ(Shown(*c), (std::vector<bool>{false, false, true, false}));
  c->SetFace(0);
  EXPECT_EQ(Shown(*c), (std::vector<bool>{true, false, false, false}));
  c->SetFace(-1);
  EXPECT_EQ(Shown(*c), (std::vector<bool>{false, false, false, false}));
  c->SetFace(7);  // no such face: all hidden, nothing breaks
  EXPECT_EQ(Shown(*c), (std::vector<bool>{false, false, false, false}));
}

TEST_F(CharaTest, TenFacesGiveAnElevenEntryTable) {
  TevScriptChara* c = Make("c", 10);
  EXPECT_EQ(c->m_face.size(), 11u);
  c->SetFace(10);
  EXPECT_TRUE(Shown(*c)[9]);
  // face10 is the child at index 9; the entry after it stays empty.
  EXPECT_FALSE(c->m_face[10]);
}

TEST_F(CharaTest, WithoutFacesTheEmptyTableStays) {
  TevScriptChara* c = Make("c", -1);
  EXPECT_EQ(c->m_face.size(), 7u);
  c->SetFace(2);
  c->SetVisible(false);
  EXPECT_FALSE(c->node().children().front()->activeSelf());
  c->SetVisible(true);
  EXPECT_TRUE(c->node().children().front()->activeSelf());
}

TEST_F(CharaTest, FaceIsFoundDepthFirstInChildOrder) {
  auto root = engine::Node::create("r");
  auto a = engine::Node::create("a");
  auto deep = engine::Node::create("face");
  auto b = engine::Node::create("face");
  root->addChild(a);
  a->addChild(deep);
  root->addChild(b);
  // The holder inside "a" is deeper than "b" but is reached first; a search level by level would
  // return "b".
  EXPECT_EQ(TevScriptChara::GetFace(*root), deep.get());
}

TEST_F(CharaTest, TransformsAndOrder) {
  TevScriptChara* a = Make("a", 1);
  TevScriptChara* b = Make("b", 1);
  TevScriptChara* c = Make("c", 1);
  a->SetX(10);
  a->SetY(-20);
  a->SetRot(30);
  a->SetScale(2, 3);
  EXPECT_EQ(a->node().position, (engine::Vec2{10, -20}));
  EXPECT_FLOAT_EQ(a->node().rotation, 30);
  EXPECT_EQ(a->node().scale, (engine::Vec2{2, 3}));
  EXPECT_FLOAT_EQ(a->GetScaleY(), 3);
  // -1 moves a character to the end: "a" goes from 0 to 2, and "b" and "c" shift down to 0 and 1.
  a->MovePos(-1);
  EXPECT_EQ(a->node().siblingIndex(), 2);
  EXPECT_EQ(b->node().siblingIndex(), 0);
  c->MovePos(0);
  EXPECT_EQ(c->node().siblingIndex(), 0);
}

TEST_F(CharaTest, AnimationGraceFramesWithoutAController) {
  TevScriptChara* c = Make("c", 1);
  c->SetAnim(2);
  // Each check comes before its frame, so ten checks pass, and the one after the tenth frame is
  // the first to fail.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(c->CheckAnim(2)) << i;
    Frame();
  }
  EXPECT_FALSE(c->CheckAnim(2));
}

TEST_F(CharaTest, AlphaFadesLinearlyAndATapEndsIt) {
  CeapChara* c = Make<CeapChara>("c", 2);
  for (engine::Node* n : {c->node().findDeep("face1"), c->node().findDeep("face2")})
    c->m_image.push_back(n->getComponent<engine::Image>()->ref<engine::Image>());
  auto alpha = [&] { return c->m_image[1]->color.a; };
  c->m_image[1]->color = {0.2f, 0.4f, 0.6f, 1};
  c->SetAlpha(0, 0.5f);
  EXPECT_FLOAT_EQ(alpha(), 1);  // from the next frame on
  Frame(0.25f);
  EXPECT_NEAR(alpha(), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(c->m_image[1]->color.r, 0.2f);  // only the alpha changes
  Frame(0.25f);
  EXPECT_NEAR(alpha(), 0, 1e-4f);
  Frame(0.01f);  // past the end: the fade stops
  EXPECT_EQ(c->m_alpha, c->m_cAlpha);
  c->m_image[1]->color.a = 0.7f;
  Frame(0.1f);
  EXPECT_FLOAT_EQ(alpha(), 0.7f);  // finished: nothing more is written

  // This fade starts from the last target, 0, and not from the 0.7 written by hand: half a second
  // gives 0.5, where a start at 0.7 would give 0.85.
  c->SetAlpha(1, 1);
  Frame(0.5f);
  EXPECT_NEAR(alpha(), 0.5f, 1e-4f);
  c->SetAlpha(0, 1);  // from the previous target (1), not from the 0.5 shown
  Frame(0.25f);
  EXPECT_NEAR(alpha(), 0.75f, 1e-4f);
  c->TextSkip();
  EXPECT_FLOAT_EQ(alpha(), 0);
  EXPECT_FLOAT_EQ(c->m_image[0]->color.a, 0);

  c->SetAlpha(0.3f, 0);
  EXPECT_FLOAT_EQ(alpha(), 0.3f);
}

TEST_F(CharaTest, ChoiceButtonsReportTheLastTapAfterTheirClosingAnimation) {
  auto* anim = layer->findChild("Select")->getComponent<engine::Animator>();
  auto flags = std::make_shared<std::vector<int32_t>>(1, 0);
  buttons->StartButton({"はい", "いいえ", "extra"});
  EXPECT_EQ(anim->GetInteger("Button"), 3);
  EXPECT_EQ(layer->findChild("Select/Button2/Text")->getComponent<engine::Label>()->text, "extra");
  Frames(12);
  EXPECT_TRUE(layer->findChild("Select/Button2")->activeSelf());
  buttons->OnClick(0);
  EXPECT_EQ(anim->GetInteger("Button"), 0);
  Frame();
  EXPECT_FALSE(buttons->m_animWait);
  EXPECT_EQ(script->m_selectButtonNo, -1);
  buttons->OnClick(1);  // a second tap before the closing has ended
  int frames = 0;
  // The limit of 60 frames turns a closing animation that never ends into a failed check instead
  // of a hang.
  while (script->m_selectButtonNo < 0 && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 10);  // the closing animation played through first
  EXPECT_EQ(script->m_selectButtonNo, 1);
  // Two taps lead to one sound, and its second number is the button that counted.
  EXPECT_EQ(sounds, (std::vector<std::vector<int32_t>>{{1, 1}}));
  EXPECT_EQ(anim->GetInteger("Button"), -1);
  EXPECT_EQ(buttons->m_selectNo, -1);
  Frames(3);
  EXPECT_FALSE(layer->findChild("Select/Button0")->activeSelf());
}
