// Animation controllers driven through the headless engine: real controller and clip files in a
// temporary asset folder, scenes from JSON, frames of a fixed time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/render/image_component.h"
#include "tests/support/log_capture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A tinted thing for colour and alpha keys.
class Tint : public Component, public AnimatedColor {
 public:
  Color color = Color::white();
  Color animColor() const override { return color; }
  void setAnimColor(Color c) override { color = c; }
};
// The scene JSON below asks for this component as "TestTint", so the name here and the one in the
// scenes must stay the same.
WARDROBE_COMPONENT(Tint, "TestTint") {}

// Members are rebuilt for each test, so no test sees another's scenes, log lines or changed frame
// time. Clip and controller files have to be written before the scene that names them is loaded.
class Anim : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side apart, and the static counter
  // separates tests within one process. The "anim" folder is made here because write() does not
  // create folders.
  static fs::path makeDir() {
    static int n = 0;
    fs::path d = fs::temp_directory_path() / ("wardrobe_anim_" + std::to_string(getpid()) + "_" + std::to_string(n++));
    fs::create_directories(d / "anim");
    return d;
  }

  void TearDown() override { fs::remove_all(dir); }

  // The unnamed stream closes at the end of the statement, so the text is on disk before a
  // following load reads it.
  void write(const std::string& file, const std::string& text) {
    std::ofstream(dir / file) << text;
  }
  // The counter gives each scene of a test its own name ("Test0", "Test1"), so several can be
  // loaded into the same engine. A failed load is reported as a test failure and returns null,
  // which callers have to check before using the scene.
  Scene* load(const std::string& text) {
    std::string name = "Test" + std::to_string(scenes++);
    auto scene = engine.scenes().loadFromJson(name, nlohmann::json::parse(text), name + ".json");
    EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error().message);
    return scene.ok() ? scene.value() : nullptr;
  }
  // A scene with one animated node "Root" (the controller's node) and the children the clips key.
  Animator* animator(const std::string& controllerFile) {
    // The file name is pasted into the JSON unescaped, so it must not contain quotes or
    // backslashes. Button2Node starts inactive, which lets a test see a clip's "active" key switch
    // it on.
    Scene* scene = load(R"({"nodes": [{"name": "Root", "components": [{"type": "Animator", "controller": ")" +
                        controllerFile + R"("}],
        "children": [{"name": "Window", "components": [{"type": "TestTint"}],
                      "children": [{"name": "Button2Node", "active": false}]}]}]})");
    // Besides returning the Animator, this sets root, which child() depends on. A failed load
    // leaves both null instead of crashing here.
    root = scene ? scene->findPath("Root") : nullptr;
    return root ? root->getComponent<Animator>() : nullptr;
  }
  // The path is relative to Root, as the track paths in the clips are. It needs a root set by
  // animator() or by the test itself.
  Node* child(const std::string& path) { return root->findChild(path); }
  // Reads dt at the time of the call, so a test can pick a coarser step by assigning dt before it
  // runs frames.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  bool loggedWith(const std::string& text) const { return warnings.contains(text); }

  // Declared ahead of the engine, so it is already capturing while the engine is built and still
  // there while it is torn down.
  wardrobe_test::LogCapture warnings{log::Level::Warning};
  // Has to stay above engine, whose initializer reads it: members are initialized in the order
  // they are declared.
  fs::path dir = makeDir();
  Engine engine{EngineConfig{dir}};
  int scenes = 0;
  Node* root = nullptr;
  float dt = 1 / 64.f;  // exact in binary, so times add up without drift
};

// The message window's controller: "Start" opens it; clearing it switches at once to the exit
// animation, which returns to the closed state when it has played.
constexpr const char* kWindowController = R"({
  "parameters": [{"name": "Start", "type": "bool"}],
  "layers": [{"name": "Base", "default": "Closed",
    "states": [{"name": "Closed"},
               {"name": "PurposeWindowOpenAnim", "clip": "anim/WindowOpen.clip.json"},
               {"name": "PurposeWindowExitAnim", "clip": "anim/WindowExit.clip.json"}],
    "transitions": [{"from": "Closed", "to": "PurposeWindowOpenAnim", "conditions": [{"if": "Start"}]},
                    {"from": "PurposeWindowOpenAnim", "to": "PurposeWindowExitAnim", "conditions": [{"ifNot": "Start"}]},
                    {"from": "PurposeWindowExitAnim", "to": "Closed", "exitTime": 1}]}]})";
// The last key is at 0.5 s and gives the clip its length, 32 frames of 1/64 s. The button's key at
// 0.375 s falls on frame 24, so it is still off at half time and on at the end.
constexpr const char* kWindowOpen = R"({"tracks": [
  {"path": "Window", "property": "scale", "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1, "curve": "easeOut"}]},
  {"path": "Window", "property": "alpha", "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1}]},
  {"path": "Window/Button2Node", "property": "active", "keys": [{"t": 0, "v": false}, {"t": 0.375, "v": true}]}]})";
// Lasts 0.25 s, which is 16 frames, and keys scale alone.
constexpr const char* kWindowExit = R"({"tracks": [
  {"path": "Window", "property": "scale", "keys": [{"t": 0, "v": 1}, {"t": 0.25, "v": 0}]}]})";

// Follows one full round, Closed to open to exit and back to Closed, counting frames exactly. The
// frame counts depend on dt being 1/64 s and on the clip lengths above, so a change to either
// means working them out again.
TEST_F(Anim, WindowOpensAndClosesWithTheNormalisedTimesThePollersSee) {
  write("anim/Window.controller.json", kWindowController);
  write("anim/WindowOpen.clip.json", kWindowOpen);
  write("anim/WindowExit.clip.json", kWindowExit);
  Animator* a = animator("anim/Window.controller.json");
  ASSERT_TRUE(a && a->hasController());
  frames(3);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("Closed"));
  EXPECT_FALSE(a->GetCurrentState(0).loop);

  a->SetBool("Start", true);
  frames(1);
  // The step that took the bool also played one frame of the opening.
  AnimatorState s = a->GetCurrentState(0);
  ASSERT_TRUE(s.IsName("PurposeWindowOpenAnim"));
  // One frame of a half-second clip: (1/64) / 0.5 = 0.03125.
  EXPECT_FLOAT_EQ(s.normalizedTime, dt / 0.5f);
  EXPECT_FLOAT_EQ(s.length, 0.5f);

  // A poller waiting for "played through" sees it after 0.5 s of frames, not before.
  int framesToOpen = 1;
  // The limit of 100 makes a state that does not advance fail the count below instead of hanging
  // the test.
  while (a->GetCurrentState(0).normalizedTime < 1 && framesToOpen < 100) {
    // Sixteen frames are 0.25 s, half of the clip. The expected scale fits a quadratic ease-out, 1
    // - (1 - 0.5)^2 = 0.75, while alpha without a curve gives 0.5. The button's key at 0.375 s has
    // not been reached.
    if (framesToOpen == 16) {
      EXPECT_FLOAT_EQ(a->GetCurrentState(0).normalizedTime, 0.5f);
      EXPECT_FLOAT_EQ(child("Window")->scale.x, 0.75f) << "ease-out at half time";
      EXPECT_FLOAT_EQ(child("Window")->getComponent<Tint>()->color.a, 0.5f) << "linear alpha at half time";
      EXPECT_FALSE(child("Window/Button2Node")->activeSelf());
    }
    frames(1);
    ++framesToOpen;
  }
  // 32 frames of 1/64 s make exactly 0.5 s. With a step that is not exact in binary the sum could
  // fall just short of 1 and cost one more frame.
  EXPECT_EQ(framesToOpen, 32);
  nlohmann::json dump;
  a->inspect(dump);
  EXPECT_EQ(dump["animState"], "PurposeWindowOpenAnim") << "tree dumps show the state";
  // Compared exactly, without a tolerance, which works because the frame times add up without
  // rounding.
  EXPECT_EQ(dump["animTime"], 1.0);
  EXPECT_TRUE(child("Window/Button2Node")->activeSelf());
  EXPECT_FLOAT_EQ(child("Window")->scale.x, 1.f);
  // Ten more frames bring the time to 42/32 = 1.3125, so it is neither clamped at 1 nor wrapped.
  frames(10);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("PurposeWindowOpenAnim")) << "an ended state without exit holds";
  EXPECT_GT(a->GetCurrentState(0).normalizedTime, 1.f) << "normalised time keeps growing";

  // Duration 0: the exit animation is the current state right after the next step.
  a->SetBool("Start", false);
  frames(1);
  ASSERT_TRUE(a->GetCurrentState(0).IsName("PurposeWindowExitAnim"));
  EXPECT_FALSE(a->IsInTransition(0));
  // The exit clip starts from its own beginning and has played one frame: (1/64) / 0.25 = 0.0625.
  EXPECT_FLOAT_EQ(a->GetCurrentState(0).normalizedTime, dt / 0.25f);
  // With the frame already played this makes 16, the whole 0.25 s. The exit transition is taken in
  // the step after the one that reaches 1, so a poller that looks once per frame cannot miss the
  // end.
  frames(15);
  EXPECT_FLOAT_EQ(a->GetCurrentState(0).normalizedTime, 1.f) << "seen played through for one frame";
  frames(1);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("Closed"));
  EXPECT_FLOAT_EQ(child("Window")->scale.x, 0.f) << "the closed state keys nothing, so the last pose stays";
  // The whole round must run without a warning, which also shows that the three files loaded
  // cleanly.
  EXPECT_TRUE(warnings.lines().empty()) << warnings.text();
}

// B has a length but no clip, so it is a plain timer: 0.25 s is 16 frames, and the return to A
// comes on the step after them.
TEST_F(Anim, TriggerIsTakenByTheNextStepAndWaitsWhileNoTransitionUsesIt) {
  write("anim/t.controller.json", R"({
    "parameters": [{"name": "Go", "type": "trigger"}],
    "layers": [{"default": "A", "states": [{"name": "A"}, {"name": "B", "length": 0.25}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"if": "Go"}]},
                      {"from": "B", "to": "A", "exitTime": 1}]}]})");
  Animator* a = animator("anim/t.controller.json");
  ASSERT_TRUE(a);
  frames(1);
  a->SetTrigger("Go");
  EXPECT_TRUE(a->GetCurrentState(0).IsName("A")) << "nothing changes before the step";
  frames(1);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("B"));
  // B has played 1 frame so far. Fifteen more reach its end, the 16th goes back to A, and the 17th
  // gives a trigger left set by mistake the chance to fire again.
  frames(17);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("A"));
  frames(5);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("A")) << "the trigger was consumed";

  // Set while in B, where nothing uses it: it stays set and fires once A is back.
  a->SetTrigger("Go");
  frames(1);
  ASSERT_TRUE(a->GetCurrentState(0).IsName("B"));
  a->SetTrigger("Go");
  // 1 + 15 = 16 frames, the end of B but not yet past it. The trigger set in B has had no effect
  // on the way.
  frames(15);
  ASSERT_TRUE(a->GetCurrentState(0).IsName("B"));
  EXPECT_FLOAT_EQ(a->GetCurrentState(0).normalizedTime, 1.f);
  // This step takes the exit to A and stops there. The pending trigger has to wait for the next
  // step, so the layer makes one transition per step here.
  frames(1);
  ASSERT_TRUE(a->GetCurrentState(0).IsName("A"));
  frames(1);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("B")) << "a pending trigger fires when its transition can";

  // ResetTrigger withdraws a pending one.
  frames(17);
  ASSERT_TRUE(a->GetCurrentState(0).IsName("A"));
  a->SetTrigger("Go");
  a->ResetTrigger("Go");
  frames(3);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("A"));
}

// With no "default" in the layer, the first state listed, A, is where it starts. B carries its
// clip inline instead of naming a file, and its single key makes it a constant pose, which keeps
// the blend easy to work out.
TEST_F(Anim, ExitTimeWaitsForTheSourceAndACrossFadeBlendsThePose) {
  write("anim/move.clip.json", R"({"tracks": [
    {"path": "Window", "property": "position", "keys": [{"t": 0, "v": [0, 0]}, {"t": 1, "v": [100, 10]}]}]})");
  write("anim/x.controller.json", R"({"layers": [{"states": [
      {"name": "A", "clip": "anim/move.clip.json"},
      {"name": "B", "clip": {"tracks": [{"path": "Window", "property": "position", "keys": [{"t": 0, "v": [200, 10]}]}]}}],
    "transitions": [{"from": "A", "to": "B", "exitTime": 0.5, "duration": 0.25}]}]})");
  // Coarse but still exact in binary: four steps reach the exit time of 0.5 in the one-second
  // clip, and two steps cover the fade of 0.25.
  dt = 1 / 8.f;
  Animator* a = animator("anim/x.controller.json");
  ASSERT_TRUE(a);
  frames(4);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("A"));
  EXPECT_FLOAT_EQ(a->GetCurrentState(0).normalizedTime, 0.5f);
  EXPECT_FALSE(a->IsInTransition(0));
  // The fade starts in this step and is already half done at its end, as 0.125 / 0.25 = 0.5.
  frames(1);
  ASSERT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentState(0).IsName("A")) << "during a cross-fade the current state is the one left";
  EXPECT_TRUE(a->GetNextState(0).IsName("B"));
  // A keeps playing during the fade: at 5/8 s its position is 62.5. Half way from there to B's 200
  // is 131.25.
  EXPECT_FLOAT_EQ(child("Window")->position.x, 62.5f + (200 - 62.5f) * 0.5f);
  // The second fade step reaches 0.25, so B becomes the current state and its pose applies in
  // full, with nothing left of A.
  frames(1);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentState(0).IsName("B"));
  EXPECT_FLOAT_EQ(child("Window")->position.x, 200.f);
  EXPECT_FLOAT_EQ(child("Window")->position.y, 10.f);
}

// Each transition starts from "any", so the marks can replace one another directly, without a way
// back through Hidden.
TEST_F(Anim, IntegerConditionsPickTheMarkStateAndLoopsReportTheirFlag) {
  write("anim/mark.controller.json", R"({
    "parameters": [{"name": "Hantei", "type": "int", "default": 0}],
    "layers": [{"states": [{"name": "Hidden"}, {"name": "Ok", "length": 0.5, "loop": true},
                           {"name": "Ng", "length": 0.5}],
      "transitions": [{"from": "any", "to": "Ok", "conditions": [{"param": "Hantei", "equals": 1}]},
                      {"from": "any", "to": "Ng", "conditions": [{"param": "Hantei", "less": 0}]},
                      {"from": "any", "to": "Hidden", "conditions": [{"param": "Hantei", "equals": 0}]}]}]})");
  Animator* a = animator("anim/mark.controller.json");
  ASSERT_TRUE(a);
  struct Case {
    int value;
    const char* state;
    bool loop;
  };
  // The values run in sequence on the same animator: Ok to Ng, Ng to Hidden, then Ok a second
  // time, which must start from zero again to give the same time as in the first case.
  for (Case c : {Case{1, "Ok", true}, Case{-1, "Ng", false}, Case{0, "Hidden", false}, Case{1, "Ok", true}}) {
    a->SetInteger("Hantei", c.value);
    EXPECT_EQ(a->GetInteger("Hantei"), c.value);
    // 40 frames are 0.625 s, longer than either timed state, so the looping Ok gets past its end
    // as well.
    frames(40);
    AnimatorState s = a->GetCurrentState(0);
    EXPECT_TRUE(s.IsName(c.state)) << c.value << " gave " << s.name;
    EXPECT_EQ(s.loop, c.loop);
    // 0.625 / 0.5 = 1.25 for Ok and Ng, so a loop's time is not wrapped back below 1. Hidden has
    // neither clip nor length and reads as 1. The std::string is there to compare the text instead
    // of the pointers.
    EXPECT_FLOAT_EQ(s.normalizedTime, c.state == std::string("Hidden") ? 1.f : 40 * dt / 0.5f)
        << "any-state transitions do not restart the state they are in";
  }
}

// "Strat" is misspelt on purpose, and "Start" exists but is a bool, so the trigger and integer
// calls hit a parameter of the wrong type.
TEST_F(Anim, UnknownParametersAndWrongTypesAreLoggedNoOps) {
  write("anim/Window.controller.json", kWindowController);
  write("anim/WindowOpen.clip.json", kWindowOpen);
  write("anim/WindowExit.clip.json", kWindowExit);
  Animator* a = animator("anim/Window.controller.json");
  ASSERT_TRUE(a);
  frames(1);
  a->SetBool("Strat", true);
  a->SetBool("Strat", true);
  a->SetTrigger("Start");
  a->SetInteger("Start", 3);
  // Reading an undeclared parameter gives the zero value of its type, so callers need no check of
  // their own.
  EXPECT_EQ(a->GetInteger("Missing"), 0);
  EXPECT_FALSE(a->GetBool("Missing"));
  frames(2);
  // None of the calls above may have reached the real "Start", or the window would have opened by
  // now.
  EXPECT_TRUE(a->GetCurrentState(0).IsName("Closed"));
  EXPECT_FALSE(a->GetBool("Start"));
  auto logged = warnings.lines();
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const std::string& l) { return l.find("\"Strat\"") != std::string::npos; }),
            1)
      << "one warning per name, not per call";
  EXPECT_TRUE(loggedWith("SetTrigger(\"Start\")"));
  EXPECT_TRUE(loggedWith("SetInteger(\"Start\")"));

  // Layers that do not exist read as played through, so no poller waits forever.
  EXPECT_FALSE(a->hasLayer(3));
  EXPECT_FLOAT_EQ(a->GetCurrentState(3).normalizedTime, 1.f);
}

TEST_F(Anim, MissingNodesAndParametersInFilesAreLoggedAndTheRestRuns) {
  // Two unusable tracks come before the good one: one names a node that does not exist, the other
  // keys alpha on a node without a coloured component. The order shows that a bad track does not
  // end the reading of the clip.
  write("anim/bad.clip.json", R"({"tracks": [
    {"path": "Window/Nowhere", "property": "position", "keys": [{"t": 0, "v": [5, 5]}]},
    {"path": "Window/Button2Node", "property": "alpha", "keys": [{"t": 0, "v": 0.5}]},
    {"path": "Window", "property": "rotation", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 90}]}]})");
  // The first transition tests "Gone", which is not declared. Had it been kept with its condition
  // ignored, Spin would be left at once, and the check for Spin after two frames would fail.
  write("anim/bad.controller.json", R"({
    "parameters": [{"name": "Go", "type": "trigger"}],
    "layers": [{"states": [{"name": "Spin", "clip": "anim/bad.clip.json"}, {"name": "Other"}],
      "transitions": [{"from": "Spin", "to": "Other", "conditions": [{"if": "Gone"}]},
                      {"from": "Spin", "to": "Other", "conditions": [{"if": "Go"}]}]}]})");
  dt = 0.25f;
  Animator* a = animator("anim/bad.controller.json");
  ASSERT_TRUE(a && a->hasController());
  // No frame has run yet, so these faults are reported while the controller is loaded and bound to
  // its nodes.
  EXPECT_TRUE(loggedWith("no parameter \"Gone\"")) << "the transition naming it is dropped";
  EXPECT_TRUE(loggedWith("\"Window/Nowhere\", which is not a node below it"));
  EXPECT_TRUE(loggedWith("\"Window/Button2Node\", which shows no colour"));
  // Two steps of 0.25 s reach the middle of the rotation track: 90 * 0.5 = 45.
  frames(2);
  EXPECT_FLOAT_EQ(child("Window")->rotation, 45.f) << "the good track still plays";
  EXPECT_TRUE(a->GetCurrentState(0).IsName("Spin"));
  a->SetTrigger("Go");
  frames(1);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("Other")) << "the well-formed transition still works";
}

// Covers four ways to fail: no such file, JSON cut off in the middle, a transition to an
// undeclared state and a track for an unknown property. In each one the component still exists and
// can be called.
TEST_F(Anim, ControllerFilesThatCannotBeUsedLeaveAnInertAnimatorAndNameTheFile) {
  write("anim/broken.controller.json", R"({"layers": [{"states": [{"name": "A"}], )");
  write("anim/nostate.controller.json",
        R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z", "exitTime": 1}]}]})");
  write("anim/noprop.controller.json",
        R"({"layers": [{"states": [{"name": "A", "clip": {"tracks": [{"path": "", "property": "size", "keys": [{"t": 0, "v": 1}]}]}}]}]})");
  struct Case {
    const char* file;
    const char* message;
  };
  for (Case c : {Case{"anim/missing.controller.json", "anim/missing.controller.json"},
                 Case{"anim/broken.controller.json", "anim/broken.controller.json"},
                 Case{"anim/nostate.controller.json", "no state \"Z\""},
                 Case{"anim/noprop.controller.json", "unknown property \"size\""}}) {
    // Drops the lines of the previous case, so the message found below belongs to this file.
    warnings.clear();
    Animator* a = animator(c.file);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->hasController()) << c.file;
    EXPECT_TRUE(loggedWith(c.message)) << c.file << ": " << warnings.text();
    a->SetTrigger("Anything");
    frames(1);
    // Without a controller the state reads as played through, so code waiting for an animation to
    // end goes on.
    EXPECT_FLOAT_EQ(a->GetCurrentState(0).normalizedTime, 1.f);
    // Clears away this case's node before the next scene is loaded; the frame lets the destruction
    // take effect.
    root->destroy();
    frames(1);
  }
}

// Flag drives no transition. It is there to show that parameters return to their declared
// defaults, so it is set to the opposite of its default.
TEST_F(Anim, ControllerRunsOnlyWhileActiveAndRestartsWhenShownAgain) {
  write("anim/t.controller.json", R"({
    "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Flag", "type": "bool", "default": true}],
    "layers": [{"states": [{"name": "A"}, {"name": "B", "length": 1}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"if": "Go"}]}]}]})");
  Animator* a = animator("anim/t.controller.json");
  ASSERT_TRUE(a);
  a->SetTrigger("Go");
  a->SetBool("Flag", false);
  // The first frame enters B and plays in it, so four frames have passed in its one-second length,
  // a normalised time of 4/64.
  frames(4);
  ASSERT_TRUE(a->GetCurrentState(0).IsName("B"));
  root->setActive(false);
  a->SetTrigger("Go");
  frames(4);
  EXPECT_FLOAT_EQ(a->GetCurrentState(0).normalizedTime, 4 * dt) << "time stands still while hidden";
  // The checks that follow run before any frame, so the reset happens during activation and not in
  // the next step.
  root->setActive(true);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("A")) << "shown again: default state";
  EXPECT_TRUE(a->GetBool("Flag")) << "and default parameters";
  frames(2);
  EXPECT_TRUE(a->GetCurrentState(0).IsName("A")) << "a trigger set while hidden was never taken";
}

// Overlay starts in Idle, which has no clip and so leaves the base pose alone at any weight. Push
// then overrides at half weight.
TEST_F(Anim, LaterLayerOverridesByWeightKeysImagesAndSceneBindingsReachTheAnimator) {
  write("anim/l.controller.json", R"({
    "parameters": [{"name": "Go", "type": "trigger"}],
    "layers": [
      {"name": "Base", "states": [{"name": "Rest", "clip": {"tracks": [
         {"path": "Window", "property": "position", "keys": [{"t": 0, "v": [10, 0]}]}]}}]},
      {"name": "Overlay", "weight": 0.5, "states": [{"name": "Idle"}, {"name": "Push", "clip": {"tracks": [
         {"path": "Window", "property": "position", "keys": [{"t": 0, "v": [30, 20]}]},
         {"path": "Window", "property": "color", "keys": [{"t": 0, "v": "#FF000080"}]},
         {"path": "Plate", "property": "alpha", "keys": [{"t": 0, "v": 0.25}]}]}}],
       "transitions": [{"from": "Idle", "to": "Push", "conditions": [{"if": "Go"}]}]}]})");
  // Built by hand instead of through animator(), because the clip also needs a Plate node with a
  // real Image. root is set afterwards so that child() works.
  Scene* scene = load(R"({"nodes": [
    {"name": "Root", "components": [{"type": "Animator", "controller": "anim/l.controller.json"}],
     "children": [{"name": "Window", "components": [{"type": "TestTint"}]},
                  {"name": "Plate", "components": [{"type": "Image"}]}]}]})");
  ASSERT_TRUE(scene);
  root = scene->findPath("Root");
  Animator* a = root->getComponent<Animator>();
  frames(1);
  EXPECT_EQ(child("Window")->position, (Vec2{10, 0}));
  // A bound call as a button would make it.
  Event e;
  // SetTrigger is looked up by name in the component's type data, so this also checks that the
  // method is exposed to scene files. The argument is a std::string, not a bare literal.
  e.addCall({a->ref<Component>(), a->type()->findMethod("SetTrigger"), std::string("Go")});
  e.invoke();
  frames(1);
  EXPECT_EQ(a->GetCurrentState(1).name, "Push");
  // Half way from the base layer's (10, 0) to Push's (30, 20).
  EXPECT_EQ(child("Window")->position, (Vec2{20, 10}));
  Color c = child("Window")->getComponent<Tint>()->color;
  // The base layer does not key colour, so the blend starts from the component's own white: green
  // is (1 + 0) / 2. The alpha byte 80 is 128 of 255, which gives about 0.751.
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_NEAR(c.a, (1 + 128 / 255.f) / 2, 1e-5);
  // The same blend from an alpha of 1: (1 + 0.25) / 2 = 0.625.
  EXPECT_FLOAT_EQ(child("Plate")->getComponent<Image>()->color.a, 0.625f) << "an Image's tint is keyed too";
  EXPECT_TRUE(warnings.lines().empty()) << warnings.text();
}

}  // namespace
