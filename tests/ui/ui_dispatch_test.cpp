// Pointer dispatch: clicks, blocking, bubbling, drag thresholds, cancelled presses, hover,
// cameras and the screen rectangles a harness taps.
#include <nlohmann/json.hpp>

#include "ui_fixture.h"

using namespace engine;
using ui_test::Counter;
using ui_test::journal;
using ui_test::UiTest;

namespace {

using Journal = std::vector<std::string>;

// A counter and a 100 x 50 button at the origin that counts clicks; `extra` adds root nodes
// after it (drawn above it).
std::string buttonScene(const std::string& extra = "", const std::string& buttonFields = "") {
  // Both arguments are pasted in as raw JSON, so a non-empty one must begin with its own comma:
  // extra continues the nodes array, buttonFields the Button object.
  return R"({"nodes": [
    {"name": "Counter", "components": [{"type": "TestCounter"}]},
    {"name": "Btn", "size": [100, 50], "components": [
      {"type": "RaycastBlocker"},
      {"type": "Button", "onClick": [{"target": "Counter#TestCounter", "method": "Count"}])" +
         buttonFields + R"(}]})" + extra + "]}";
}

TEST_F(UiTest, TapOnAButtonClicksOnceWhetherDownAndUpShareAFrameOrNot) {
  load(buttonScene());
  auto* counter = get<Counter>("Counter");
  tap({0, 0});
  EXPECT_EQ(counter->count, 1);
  // Press and release arrive in the same feed here, so dispatch has to handle each event in turn;
  // looking only at the final pointer state would miss the tap.
  tap({30, 10}, -1, /*oneFrame=*/true);
  EXPECT_EQ(counter->count, 2);
  tap({0, 0}, /*touch*/ 3);
  EXPECT_EQ(counter->count, 3) << "touches click too";
  tap({0, 0}, /*secondary mouse button*/ -2);
  EXPECT_EQ(counter->count, 3) << "only the primary mouse button clicks";
  // The 100-wide button is centred on the origin and ends at x = 50, so this is one unit past its
  // edge.
  tap({51, 0});
  EXPECT_EQ(counter->count, 3) << "outside the rectangle";
}

TEST_F(UiTest, AClickNeedsPressAndReleaseOverTheSameButton) {
  load(buttonScene());
  auto* counter = get<Counter>("Counter");
  // With one step the pointer jumps straight to the end point, so press and release land on
  // different targets. The count must stay 0 for both directions.
  drag({0, 0}, {200, 0}, 1);  // released outside
  drag({200, 0}, {0, 0}, 1);  // pressed outside
  EXPECT_EQ(counter->count, 0);
  // Writes the field directly, while the later call goes through the setter; clicks must obey the
  // flag either way.
  get<Button>("Btn")->interactable = false;
  tap({0, 0});
  EXPECT_EQ(counter->count, 0) << "not interactable";
  get<Button>("Btn")->SetInteractable(true);
  tap({0, 0});
  EXPECT_EQ(counter->count, 1);
}

TEST_F(UiTest, TheTopmostRaycastTargetBlocksWhatIsBelow) {
  // The cover is later in the tree, so drawn above the button.
  load(buttonScene(
      R"(, {"name": "Cover", "size": [540, 960], "components": [{"type": "RaycastBlocker"}]})"));
  auto* counter = get<Counter>("Counter");
  Node* cover = node("Cover");  // found by name only while active
  tap({0, 0});
  EXPECT_EQ(counter->count, 0) << "the cover takes the tap";

  // Each of the three ways to open the cover (raycastTarget, active, enabled) is tried alone: the
  // previous one is restored first, so every rise of the count has a single cause.
  cover->getComponent<RaycastBlocker>()->raycastTarget = false;
  tap({0, 0});
  EXPECT_EQ(counter->count, 1) << "a cover without input blocking lets it through";

  cover->getComponent<RaycastBlocker>()->raycastTarget = true;
  cover->setActive(false);
  tap({0, 0});
  EXPECT_EQ(counter->count, 2) << "a hidden cover does not block";

  cover->setActive(true);
  cover->getComponent<RaycastBlocker>()->setEnabled(false);
  tap({0, 0});
  EXPECT_EQ(counter->count, 3) << "a disabled blocker does not block";
}

TEST_F(UiTest, ALaterSceneIsAboveAnEarlierOne) {
  load(buttonScene());
  // Loaded under a second name, so the button's scene stays loaded underneath.
  load(
      R"({"nodes": [{"name": "Sheet", "size": [200, 200], "components": [{"type": "RaycastBlocker"}]}]})",
      "Over");
  tap({0, 0});
  EXPECT_EQ(get<Counter>("Counter")->count, 0);
  // The sheet reaches y = 100 and the button y = 25, so 150 misses both.
  tap({0, 150});
  EXPECT_EQ(get<Counter>("Counter")->count, 0) << "nothing there";
}

TEST_F(UiTest, EventsBubbleToTheNearestHandlerAndStopThere) {
  load(
      R"({"nodes": [{"name": "Outer", "size": [300, 300], "components": [{"type": "TestProbe", "tag": "outer"}],
    "children": [{"name": "Inner", "size": [100, 100], "components": [{"type": "TestProbe", "tag": "inner"}],
      "children": [{"name": "Icon", "size": [40, 40], "components": [{"type": "RaycastBlocker"}]}]}]}]})");
  // Only Icon is a raycast target, and it has no handler. The hit therefore climbs to Inner, which
  // takes down, up and click, and Outer sees only the hover pair. A touch is used because its
  // hover ends with the release, which puts the exits in the journal.
  tap({0, 0}, /*touch*/ 0);
  // Hover enter/exit go to every node on the path; down/up/click only to the nearest handler.
  EXPECT_EQ(journal(), (Journal{"inner.enter", "outer.enter", "inner.down", "inner.up",
                                "inner.click", "inner.exit", "outer.exit"}));

  journal().clear();
  // This point is inside Outer, which reaches 150, but beyond Inner at 50 and Icon at 20. Outer
  // has a handler and nothing that can be hit, so no event starts.
  tap({80, 80});
  EXPECT_TRUE(journal().empty()) << "a handler without a raycast target is not hit";
}

TEST_F(UiTest, AHandlerThatUsesTheEventStopsTheOthersOnItsNode) {
  load(R"({"nodes": [{"name": "N", "size": [100, 100], "components": [{"type": "RaycastBlocker"},
    {"type": "TestProbe", "tag": "a", "useEvents": true}, {"type": "TestProbe", "tag": "b"}]}]})");
  // Probe a is listed first and marks each event used, hover included, so b must stay out of the
  // journal completely.
  tap({0, 0}, 0);
  EXPECT_EQ(journal(), (Journal{"a.enter", "a.down", "a.up", "a.click", "a.exit"}));
  journal().clear();
  node("N")->getComponent<ui_test::Probe>()->useEvents = false;
  // Without use() both probes get each event before the next kind is sent: a.down, b.down, then
  // a.up, b.up. Sharing one frame between press and release must not change that order.
  tap({0, 0}, 0, true);
  EXPECT_EQ(journal(), (Journal{"a.enter", "b.enter", "a.down", "b.down", "a.up", "b.up", "a.click",
                                "b.click", "a.exit", "b.exit"}));
}

TEST_F(UiTest, ADestroyedHandlerIsSkippedMidGesture) {
  load(buttonScene());
  auto* counter = get<Counter>("Counter");
  // The press is held while its button is destroyed, with a whole frame before the release, so the
  // release has to cope with a pressed node that no longer exists.
  frame([&](Input& in) { in.pointerDown(-1, screen({0, 0})); });
  node("Btn")->destroy();
  frame();
  frame([&](Input& in) { in.pointerUp(-1, screen({0, 0})); });
  EXPECT_EQ(counter->count, 0);
  // A fresh tap at the same place shows that the interrupted gesture left nothing behind that
  // could still click.
  tap({0, 0});
  EXPECT_EQ(counter->count, 0);
}

TEST_F(UiTest, AClickBindingToADestroyedTargetIsSkipped) {
  load(buttonScene());
  // The button itself survives; only the target named in its onClick binding goes away, so the
  // click is still dispatched and has to find nothing to call.
  node("Counter")->destroy();
  frame();
  tap({0, 0});  // must not crash
  EXPECT_EQ(node("Counter"), nullptr);
}

TEST_F(UiTest, DragBeginsOnlyPastTheThresholdAndKeepsTheClickWhenTheSameNodeTakesIt) {
  load(
      R"({"nodes": [{"name": "T", "size": [200, 200], "components": [{"type": "RaycastBlocker"}, {"type": "TestTriggerProbe"}]}]})");
  // Three steps give moves to 3, 6 and 9, none of which reaches the threshold, so the press
  // remains a plain click.
  drag({0, 0}, {9, 0}, 3);
  EXPECT_EQ(journal(), (Journal{"t.down", "t.potential", "t.up", "t.click"}))
      << "9 px is below the 10 px threshold";

  journal().clear();
  // The moves are 10, 20 and 30. The first already begins the drag, so reaching exactly 10 px is
  // enough, and the same move also sends a drag event, hence three drags for three moves. The
  // release is still inside the node, which extends to 100, so the click survives and comes before
  // the end event.
  drag({0, 0}, {0, 30}, 3);  // 10 px per step
  EXPECT_EQ(journal(), (Journal{"t.down", "t.potential", "t.begin", "t.drag", "t.drag", "t.drag",
                                "t.up", "t.click", "t.end"}));

  journal().clear();
  // Moves at 50, 100 and 150 leave the node, which ends at 100. The end event is still sent, since
  // a begun drag must be closed wherever the pointer is released.
  drag({0, 0}, {150, 0}, 3);
  EXPECT_EQ(journal(), (Journal{"t.down", "t.potential", "t.begin", "t.drag", "t.drag", "t.drag",
                                "t.up", "t.end"}))
      << "released outside: no click";
}

TEST_F(UiTest, TriggerBindingsReceiveThePointerId) {
  load(R"({"nodes": [{"name": "Counter", "components": [{"type": "TestCounter"}]},
    {"name": "T", "size": [100, 100], "components": [{"type": "RaycastBlocker"}, {"type": "EventTrigger",
      "pointerDown": [{"target": "Counter", "method": "Take"}],
      "pointerClick": [{"target": "Counter", "method": "Take", "arg": 77}],
      "scroll": [{"target": "Counter", "method": "Count"}]}]}]})");
  // The pointerDown binding has no arg, so Take receives the pointer id, 4. The pointerClick
  // binding supplies its own arg, and 77 replaces the id.
  tap({0, 0}, 4);
  // The wheel event carries its own screen position, so no pointer has to be resting on the node.
  // Count takes no parameter and is called without one.
  frame([&](Input& in) { in.wheel({0, 1}, screen({0, 0})); });
  EXPECT_EQ(journal(), (Journal{"c.Take(4)", "c.Take(77)", "c.Count"}));
}

TEST_F(UiTest, ABeganDragOfAnotherNodeCancelsThePress) {
  // A button on a drag surface: a drag of the surface ends the button's press without a click.
  load(
      R"({"nodes": [{"name": "Surface", "size": [400, 400], "components": [{"type": "RaycastBlocker"}, {"type": "TestTriggerProbe", "tag": "s"}],
    "children": [{"name": "Btn", "size": [100, 100], "components": [{"type": "RaycastBlocker"}, {"type": "TestProbe", "tag": "b"}]}]}]})");
  // Btn handles presses but not drags, so the potential drag goes to Surface, its parent. The
  // first move, at 10 px, begins the drag and gives b its up at once; the real release then sends
  // b neither a second up nor a click.
  drag({0, 0}, {0, 20}, 2, /*touch*/ 0);
  EXPECT_EQ(journal(), (Journal{"b.enter", "b.down", "s.potential", "s.begin", "b.up", "s.drag",
                                "s.drag", "s.end", "b.exit"}));

  journal().clear();
  // Moves to 4 and 8 stay below the threshold, so Surface never begins a drag and Btn keeps its
  // press and its click.
  drag({0, 0}, {0, 8}, 2, 0);
  EXPECT_EQ(journal(), (Journal{"b.enter", "b.down", "s.potential", "b.up", "b.click", "b.exit"}));
}

TEST_F(UiTest, ACancelledTouchEndsThePressWithoutAClick) {
  load(buttonScene());
  frame([&](Input& in) { in.pointerDown(0, screen({0, 0})); });
  frame([&](Input& in) { in.pointerCancel(0); });
  // A release for a pointer that was already cancelled must find no press to complete, so it may
  // neither click nor leave the button pressed.
  frame([&](Input& in) { in.pointerUp(0, screen({0, 0})); });
  EXPECT_EQ(get<Counter>("Counter")->count, 0);
  EXPECT_FALSE(get<Button>("Btn")->isPressed());
}

TEST_F(UiTest, TwoFingersPressTwoButtonsIndependently) {
  load(R"({"nodes": [{"name": "Counter", "components": [{"type": "TestCounter"}]},
    {"name": "A", "position": [-100, 0], "size": [100, 100], "components": [{"type": "RaycastBlocker"},
      {"type": "Button", "onClick": [{"target": "Counter", "method": "Take", "arg": 1}]}]},
    {"name": "B", "position": [100, 0], "size": [100, 100], "components": [{"type": "RaycastBlocker"},
      {"type": "Button", "onClick": [{"target": "Counter", "method": "Take", "arg": 2}]}]}]})");
  // Both presses come in one frame under different pointer ids, so press state has to be kept per
  // pointer.
  frame([&](Input& in) {
    in.pointerDown(0, screen({-100, 0}));
    in.pointerDown(1, screen({100, 0}));
  });
  EXPECT_TRUE(get<Button>("A")->isPressed());
  EXPECT_TRUE(get<Button>("B")->isPressed());
  // The fingers lift in the reverse order of their ids, and the journal must follow the releases:
  // 2 before 1.
  frame([&](Input& in) { in.pointerUp(1, screen({100, 0})); });
  frame([&](Input& in) { in.pointerUp(0, screen({-100, 0})); });
  EXPECT_EQ(journal(), (Journal{"c.Take(2)", "c.Take(1)"}));
}

TEST_F(UiTest, TheMouseHoversWithoutAButton) {
  load(
      R"({"nodes": [{"name": "N", "size": [100, 100], "components": [{"type": "RaycastBlocker"}, {"type": "TestProbe"}]}]})");
  frame([&](Input& in) { in.mouseMove(screen({200, 200})); });
  frame([&](Input& in) { in.mouseMove(screen({0, 0})); });
  // Moving from (0, 0) to (10, 0) stays on the node, so it must not produce another enter.
  frame([&](Input& in) { in.mouseMove(screen({10, 0})); });
  frame([&](Input& in) { in.mouseMove(screen({200, 0})); });
  EXPECT_EQ(journal(), (Journal{"p.enter", "p.exit"}));
}

TEST_F(UiTest, ScreenRectangleAndTapPointFollowTheCamera) {
  load(R"({"nodes": [{"name": "Panel", "position": [100, -200], "children": [
    {"name": "Btn", "size": [40, 20], "pivot": [0, 0], "scale": [2, 1], "components": [{"type": "RaycastBlocker"}]},
    {"name": "Off", "active": false, "size": [10, 10]}]}]})");
  // The pivot is the lower left corner, placed at world (100, -200), and scale 2 widens 40 to 80.
  // The node spans x 100 to 180 and y -200 to -180. On screen the left edge is 270 + 100 = 370 and
  // the top is 480 + 180 = 660, with y pointing down.
  auto r = events->screenRect(*node("Panel/Btn"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (Rect{370, 660, 80, 20}));
  // The tap point is the middle of that rectangle: 370 + 40 and 660 + 10.
  auto p = events->screenPointOf(*node("Panel/Btn"));
  EXPECT_EQ(*p, (Vec2{410, 670}));
  auto hit = events->raycast(*p);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->node, node("Panel/Btn"));
  EXPECT_FALSE(events->screenRect(*node("Panel/Off")).has_value())
      << "inactive nodes are not shown";

  // A camera that shows twice the area, moved right: the same node lands elsewhere.
  events->setCameraSource([](Engine&, Vec2 size, std::vector<RaycastCamera>& out) {
    // orthographicSize is half the visible height, so 960 shows 1920 units on a 960 px screen, or
    // half a pixel per unit.
    RaycastCamera c;
    c.position = {100, 0};
    c.orthographicSize = 960;
    c.screenRect = {0, 0, size.x, size.y};
    out.push_back(c);
  });
  // The node's centre is world (140, -190). Relative to the camera at x = 100 that is (40, -190),
  // and at half a pixel per unit it lands at 270 + 20 and 480 + 95.
  EXPECT_EQ(*events->screenPointOf(*node("Panel/Btn")), (Vec2{290, 575}));
}

TEST_F(UiTest, TheTopCameraIsTestedFirstAndOnlyForItsLayers) {
  load(R"({"nodes": [{"name": "Counter", "components": [{"type": "TestCounter"}]},
    {"name": "Front", "layer": 1, "size": [100, 100], "components": [{"type": "RaycastBlocker"},
      {"type": "Button", "onClick": [{"target": "Counter", "method": "Take", "arg": 1}]}]},
    {"name": "Back", "layer": 0, "size": [100, 100], "components": [{"type": "RaycastBlocker"},
      {"type": "Button", "onClick": [{"target": "Counter", "method": "Take", "arg": 0}]}]}]})");
  // "Back" is later in the tree, but "Front" is drawn by the camera above.
  events->setCameraSource([](Engine&, Vec2 size, std::vector<RaycastCamera>& out) {
    // Each mask has one bit per layer, so low sees only Back and high only Front. The greater
    // depth puts high on top, and its hit must win before tree order between the two nodes is
    // considered.
    RaycastCamera low, high;
    low.cullingMask = 1u << 0;
    high.cullingMask = 1u << 1;
    high.depth = 5;
    low.screenRect = high.screenRect = {0, 0, size.x, size.y};
    out = {low, high};
  });
  tap({0, 0});
  EXPECT_EQ(journal(), (Journal{"c.Take(1)"}));
}

TEST_F(UiTest, ButtonSubclassCanOverrideItsPointerHandling) {
  // The pattern of a list button that fires only while its press was not called off.
  struct GuardedButton : Button {
    // True from a press until its click or callOff, so a click without a live press is ignored.
    bool on = false;
    void onPointerDown(PointerEventData& e) override {
      Button::onPointerDown(e);
      on = true;
    }
    void onPointerClick(PointerEventData& e) override {
      if (on) Button::onPointerClick(e);
      on = false;
    }
    // Running the base release handler clears the pressed state without going through a click;
    // clearing the flag alone would leave the button looking held.
    void callOff(PointerEventData& e) {
      on = false;
      Button::onPointerUp(e);
    }
  };
  load(R"({"nodes": [{"name": "Counter", "components": [{"type": "TestCounter"}]},
                     {"name": "B", "size": [100, 100], "components": [{"type": "RaycastBlocker"}]}]})");
  // The component is attached in code, since this local type is not registered for use in scene
  // JSON.
  auto* b = node("B")->addComponent<GuardedButton>();
  b->onClick.addListener([](const Arg&) { journal().push_back("fired"); });
  tap({0, 0});
  EXPECT_EQ(journal(), (Journal{"fired"}));
  frame([&](Input& in) { in.pointerDown(-1, screen({0, 0})); });
  // A hand-made event stands for the one a caller would pass on, and its id must match the pointer
  // that pressed.
  PointerEventData e;
  e.pointerId = -1;
  b->callOff(e);
  EXPECT_FALSE(b->isPressed());
  // The real release still goes through dispatch after callOff, so the journal must keep just the
  // entry from the first tap.
  frame([&](Input& in) { in.pointerUp(-1, screen({0, 0})); });
  EXPECT_EQ(journal(), (Journal{"fired"})) << "a called-off press does not fire";
}

TEST_F(UiTest, SceneFileErrorsNameTheField) {
  auto doc = nlohmann::json::parse(
      R"({"nodes": [{"name": "B", "components": [{"type": "Button", "interactable": 3}]}]})");
  // Calls the loader directly because the fixture's load() expects success. A number where a
  // boolean belongs must come back as an error result, and its message has to name the field.
  auto r = eng->scenes().loadFromJson("Bad", doc, "Bad.json");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("interactable"), std::string::npos) << r.error().message;
}

}  // namespace
