// Scroll views: normalised position, content rectangle, dragging, wheel, clamping, inertia,
// clipping of hits to the viewport, and forwarding from event receivers on the items.
#include "ui_fixture.h"

using namespace engine;
using ui_test::Counter;
using ui_test::journal;
using ui_test::UiTest;

namespace {

// A 200 x 200 viewport at the origin over a 200 x 600 content whose pivot is its top edge,
// placed so its top meets the viewport's top. Items are 200 x 100 buttons stacked from the top;
// Item i has its centre at world y 50 - 100 i while the list is at its top.
std::string listScene(const std::string& scrollFields = "", const std::string& itemExtra = "") {
  std::string items;
  for (int i = 0; i < 6; ++i) {
    if (i) items += ",";
    items += R"({"name": "Item)" + std::to_string(i) + R"(", "position": [0, )" +
             std::to_string(-50 - 100 * i) +
             R"(], "size": [200, 100], "components": [{"type": "RaycastBlocker"},
        {"type": "Button", "onClick": [{"target": "Counter", "method": "Take", "arg": )" +
             std::to_string(i) + "}]}" + itemExtra + "]}";
  }
  return R"({"nodes": [{"name": "Counter", "components": [{"type": "TestCounter"}]},
    {"name": "List", "size": [200, 200], "components": [{"type": "RaycastBlocker"},
      {"type": "ScrollView", "content": "List/Content")" +
         scrollFields + R"(}],
      "children": [{"name": "Content", "position": [0, 100], "size": [200, 600], "pivot": [0.5, 1], "children": [)" +
         items + "]}]}]}";
}

using Journal = std::vector<std::string>;

TEST_F(UiTest, NormalisedPositionReadsAndMovesTheContent) {
  load(listScene());
  auto* list = get<ScrollView>("List");
  Node* content = node("List/Content");
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1) << "top shown";
  EXPECT_EQ(list->contentRect(), (Rect{-100, -500, 200, 600}));
  EXPECT_EQ(list->viewRect(), (Rect{-100, -100, 200, 200}));

  list->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(content->position.y, 500) << "content bottom on the viewport bottom";
  list->SetVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(content->position.y, 300);
  EXPECT_EQ(list->contentRect(), (Rect{-100, -300, 200, 600}));
  list->SetVerticalNormalizedPosition(2);
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1) << "clamped";
  EXPECT_FLOAT_EQ(list->horizontalNormalizedPosition(), 0) << "the width fits";
}

TEST_F(UiTest, DraggingTheListFollowsThePointerAndCancelsTheItemsPress) {
  load(listScene(R"(, "inertia": false)"));
  auto* list = get<ScrollView>("List");
  drag({0, 0}, {0, 100}, 4);
  EXPECT_FLOAT_EQ(node("List/Content")->position.y, 200) << "moved with the pointer from the press";
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.75f);
  EXPECT_TRUE(journal().empty()) << "the item under the press did not fire";
  EXPECT_FALSE(get<Button>("List/Content/Item0")->isPressed());

  drag({0, 0}, {0, -500}, 4);
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1) << "clamped at the top";
  drag({0, 0}, {0, 900}, 4);
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0) << "clamped at the bottom";
}

TEST_F(UiTest, TheWheelScrollsByTheSensitivity) {
  load(listScene());
  auto* list = get<ScrollView>("List");
  frame([&](Input& in) {
    in.wheel({0, -1}, screen({0, 0}));
  });  // towards the user: further down the list
  EXPECT_FLOAT_EQ(node("List/Content")->position.y, 140);
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.9f);
  frame([&](Input& in) { in.wheel({0, 3}, screen({0, 0})); });
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1);
}

TEST_F(UiTest, ItemsOutsideTheViewportCannotBeHit) {
  load(listScene());
  tap({0, -150});  // Item2's centre, below the viewport
  EXPECT_TRUE(journal().empty());
  get<ScrollView>("List")->SetVerticalNormalizedPosition(0.75f);  // content up by 100
  tap({0, -50});
  EXPECT_EQ(journal(), (Journal{"c.Take(2)"}));
}

TEST_F(UiTest, InertiaCarriesTheContentOnAndDiesOut) {
  load(listScene());
  auto* list = get<ScrollView>("List");
  drag({0, -60}, {0, 60}, 3);
  float released = node("List/Content")->position.y;
  EXPECT_GT(list->velocity().y, 0);
  for (int i = 0; i < 10; ++i) frame();
  float later = node("List/Content")->position.y;
  EXPECT_GT(later, released) << "still moving after the release";
  for (int i = 0; i < 600; ++i) frame();
  EXPECT_EQ(list->velocity(), (Vec2{}));
  EXPECT_GE(list->verticalNormalizedPosition(), 0);
  EXPECT_LE(list->verticalNormalizedPosition(), 1);

  list->SetVerticalNormalizedPosition(1);
  list->inertia = false;
  drag({0, -60}, {0, 60}, 3);
  released = node("List/Content")->position.y;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_FLOAT_EQ(node("List/Content")->position.y, released);
}

TEST_F(UiTest, ContentThatShrinksIsKeptInRange) {
  load(listScene());
  auto* list = get<ScrollView>("List");
  list->SetVerticalNormalizedPosition(0);
  node("List/Content")->size.y = 300;
  frame();
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0);
  EXPECT_EQ(list->contentRect(), (Rect{-100, -100, 200, 300}));
  node("List/Content")->size.y = 120;
  frame();
  EXPECT_EQ(list->contentRect(), (Rect{-100, -20, 200, 120})) << "a short content sits at the top";
}

TEST_F(UiTest, ValueChangesReachTheirBinding) {
  load(listScene(R"(, "onValueChanged": [{"target": "Counter", "method": "Amount"}])"));
  get<ScrollView>("List")->SetVerticalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(get<Counter>("Counter")->lastFloat, 0.25f);
}

// The list-button pattern: a trigger on each item takes the drags itself and forwards them to
// the list, so the press survives short drags and the list still scrolls.
class Forwarder : public EventTrigger {
 public:
  Ref<ScrollView> list;
  void onInitializePotentialDrag(PointerEventData& e) override {
    if (list) list->onInitializePotentialDrag(e);
  }
  void onBeginDrag(PointerEventData& e) override {
    if (list) list->onBeginDrag(e);
  }
  void onDrag(PointerEventData& e) override {
    if (list) list->onDrag(e);
  }
  void onEndDrag(PointerEventData& e) override {
    if (list) list->onEndDrag(e);
  }
  void onScroll(PointerEventData& e) override {
    if (list) list->onScroll(e);
  }
};

WARDROBE_COMPONENT(Forwarder, "TestForwarder") {
  t.base("EventTrigger");
  t.field("list", &Forwarder::list);
}

TEST_F(UiTest, ItemsCanForwardDragsAndWheelToTheList) {
  load(listScene(R"(, "inertia": false)", R"(, {"type": "TestForwarder", "list": "List"})"));
  auto* list = get<ScrollView>("List");
  drag({0, 40}, {0, 70}, 3);  // scrolls 30 and stays over Item0
  EXPECT_FLOAT_EQ(node("List/Content")->position.y, 130);
  EXPECT_EQ(journal(), (Journal{"c.Take(0)"}))
      << "the same node took press and drag: still a click";

  journal().clear();
  drag({0, 70}, {0, -10}, 2);  // back down (held at the top), ends over Item1
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1);
  EXPECT_TRUE(journal().empty()) << "released over another item";

  frame([&](Input& in) { in.wheel({0, -1}, screen({0, 0})); });
  EXPECT_FLOAT_EQ(node("List/Content")->position.y, 140);
}

}  // namespace
