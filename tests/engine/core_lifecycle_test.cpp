/*
 * Runs an engine over small JSON scenes and checks the order in which components get their
 * life-cycle calls. Recorder components append "tag.call" strings to one shared journal, and
 * take() empties it between steps, so an expectation covers just the calls made since the last
 * one. Loading a scene already causes awake and enable; start and update need engine.frame().
 * Stage hooks, flush steps and finished work write to the same journal, which puts their order and
 * the components' order in one list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "test_components.h"

using namespace engine;
using testing_components::journal;
using testing_components::Recorder;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  // The journal is a static that outlives each fixture, so entries left by an earlier test would
  // otherwise show up in the first take().
  void SetUp() override { journal().clear(); }

  // The parse flags allow exceptions and comments, so malformed text throws here. A scene that
  // parses but does not build records a failure and gives null, which callers that use the pointer
  // do not check again.
  Scene* load(const char* text) {
    auto scene = engine.scenes().loadFromJson("Test", nlohmann::json::parse(text, nullptr, true, true), "test.json");
    EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error().message);
    return scene.ok() ? scene.value() : nullptr;
  }

  std::vector<std::string> take() {
    auto j = journal();
    journal().clear();
    return j;
  }

  // As a fixture member it is built anew for each test, so no scene, hook or flush step carries
  // over.
  Engine engine{EngineConfig{}};
};

using Calls = std::vector<std::string>;

TEST_F(Lifecycle, AwakeAndEnableAtLoadStartBeforeFirstUpdateInTreeOrder) {
  // B is a child of A and C a sibling, so the expected a, b, c is depth first. Each component gets
  // awake and enable together before the next one is touched.
  load(R"({"nodes": [
    {"name": "A", "components": [{"type": "Recorder", "tag": "a"}],
     "children": [{"name": "B", "components": [{"type": "Recorder", "tag": "b"}]}]},
    {"name": "C", "components": [{"type": "Recorder", "tag": "c"}]}]})");
  EXPECT_EQ(take(), (Calls{"a.awake", "a.enable", "b.awake", "b.enable", "c.awake", "c.enable"}));
  engine.frame(1 / 60.f);
  // All starts come before the first update, rather than each component starting and updating in
  // turn. The second frame shows that start is not repeated.
  EXPECT_EQ(take(), (Calls{"a.start", "b.start", "c.start", "a.update", "b.update", "c.update"}));
  engine.frame(1 / 60.f);
  EXPECT_EQ(take(), (Calls{"a.update", "b.update", "c.update"}));
}

TEST_F(Lifecycle, InactiveNodeAwakesOnFirstActivationAndDisablesWithItsParent) {
  Scene* scene = load(R"({"nodes": [
    {"name": "A", "components": [{"type": "Recorder", "tag": "a"}],
     "children": [{"name": "B", "active": false, "components": [{"type": "Recorder", "tag": "b"}]}]}]})");
  Node* a = scene->findPath("A");
  Node* b = scene->findPath("A/B");
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(b->activeInHierarchy());
  engine.frame(0.016f);
  take();

  b->setActive(true);
  // B was inactive at load and got no awake then. Activation delivers awake and enable inside
  // setActive, without waiting for a frame.
  EXPECT_EQ(take(), (Calls{"b.awake", "b.enable"}));
  a->setActive(false);
  EXPECT_EQ(take(), (Calls{"a.disable", "b.disable"}));
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(b->activeInHierarchy());
  engine.frame(0.016f);
  EXPECT_EQ(take(), Calls{}) << "nothing updates or starts below an inactive parent";
  a->setActive(true);
  // Awake is not repeated on the way back: B only gets enable again.
  EXPECT_EQ(take(), (Calls{"a.enable", "b.enable"}));
  engine.frame(0.016f);
  // B has not yet been through a frame while active, so its start is still due. A started in the
  // first frame and only updates.
  EXPECT_EQ(take(), (Calls{"b.start", "a.update", "b.update"}));
}

TEST_F(Lifecycle, DisabledComponentStillAwakesButNeitherStartsNorUpdates) {
  Scene* scene = load(R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})");
  auto* r = scene->findPath("A")->getComponent<Recorder>();
  take();
  // Awake and enable ran at load, before this call. No frame has run yet, so start is still
  // pending and must wait until the component is enabled again.
  r->setEnabled(false);
  EXPECT_EQ(take(), Calls{"a.disable"});
  engine.frame(0.016f);
  EXPECT_EQ(take(), Calls{});
  r->setEnabled(true);
  engine.frame(0.016f);
  EXPECT_EQ(take(), (Calls{"a.enable", "a.start", "a.update"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheUpdatesAndRefsReadAbsentAtOnce) {
  Scene* scene = load(R"({"nodes": [
    {"name": "A", "components": [{"type": "Recorder", "tag": "a", "destroyInUpdate": true}],
     "children": [{"name": "B", "components": [{"type": "Recorder", "tag": "b"}]}]},
    {"name": "C", "components": [{"type": "Recorder", "tag": "c", "other": "A/B", "peer": "A#Recorder"}]}]})");
  auto* c = scene->findPath("C")->getComponent<Recorder>();
  ASSERT_TRUE(c->other && c->peer);
  take();
  // The doomed subtree is torn down after c.update, child before parent, with disable ahead of
  // destroy for each component.
  engine.frame(0.016f);
  // b's update is skipped: its parent was marked during a's update in the same frame.
  EXPECT_EQ(take(), (Calls{"a.start", "b.start", "c.start", "a.update", "c.update", "b.disable", "b.destroy",
                           "a.disable", "a.destroy"}));
  EXPECT_FALSE(c->other);
  EXPECT_FALSE(c->peer);
  EXPECT_EQ(scene->findPath("A"), nullptr);
  // Of the two roots A and C, only C is left.
  EXPECT_EQ(scene->roots().size(), 1u);
}

TEST_F(Lifecycle, FlushStepsFinishTheirWorkBeforeAnUnloadDestroysAndTheWaitIsBounded) {
  load(R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})");
  engine.frame(0.016f);
  take();
  int queued = 3;
  // A flush step returns true while it has more to do. With queued = 3 it writes 3 and 2 returning
  // true, then writes 1, reaches 0 and returns false, so it is called three times.
  int id = engine.addFlush([&] {
    if (queued > 0) journal().push_back("write " + std::to_string(queued--));
    return queued > 0;
  });
  engine.scenes().unloadAll();
  EXPECT_EQ(take(), (Calls{"write 3", "write 2", "write 1", "a.disable", "a.destroy"}));
  // The step captures the local `queued` by reference and the engine outlives this function, so it
  // has to be removed before the test ends.
  engine.removeFlush(id);

  engine.addFlush([] { return true; });  // a write that never ends
  // The step never reports that it is finished, so flush gives up after the 5 ms limit and returns
  // false.
  EXPECT_FALSE(engine.flush(std::chrono::milliseconds(5)));
}

TEST_F(Lifecycle, ReparentingIntoAnInactiveBranchDisables) {
  Scene* scene = load(R"({"nodes": [
    {"name": "Off", "active": false},
    {"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})");
  take();
  Node* a = scene->findPath("A");
  // A keeps its own active flag; the inactive new parent alone is enough to disable it at once.
  a->setParent(scene->findPath("Off"));
  EXPECT_EQ(take(), Calls{"a.disable"});
  EXPECT_EQ(a->path(), "Off/A");
  // A null parent makes the node a root of its scene again, so the path is back to plain "A".
  a->setParent(nullptr);
  EXPECT_EQ(take(), Calls{"a.enable"});
  EXPECT_EQ(scene->findPath("A"), a);
}

TEST_F(Lifecycle, FrameRunsStagesInTheDocumentedOrder) {
  load(R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})");
  take();
  // The hooks are registered in a different order from the one expected below, so a match shows
  // that the stage decides, not the registration.
  const std::pair<Stage, const char*> stages[] = {{Stage::Present, "present"}, {Stage::Input, "input"},
                                                 {Stage::Render, "render"},   {Stage::Completions, "completions"},
                                                 {Stage::Audio, "audio"},     {Stage::Animation, "animation"}};
  for (auto [stage, name] : stages) engine.addHook(stage, [n = std::string(name)](Engine&) { journal().push_back(n); });
  // Work queued during a frame completes in a later frame, even when the job finished at once.
  int posted = engine.addHook(Stage::Input, [](Engine& e) {
    // The job runs on the work queue and the second function is its completion. Draining right
    // away finishes the job within the Input stage, yet the completion must not run in this frame.
    e.work().post([] {}, [] { journal().push_back("work-done"); });
    e.work().drain();
  });
  engine.frame(0.016f);
  // Removed after one frame so that just one job is ever queued.
  engine.removeHook(posted);
  EXPECT_EQ(take(), (Calls{"input", "a.start", "a.update", "completions", "animation", "audio", "render", "present"}));
  engine.frame(0.016f);
  // The completion lands after the updates and ahead of the Completions hook.
  EXPECT_EQ(take(), (Calls{"input", "a.update", "work-done", "completions", "animation", "audio", "render", "present"}));
}

TEST_F(Lifecycle, BoundCallsReachTheirMethodsWithFixedOrEventArguments) {
  Scene* scene = load(R"({"nodes": [
    {"name": "Src", "components": [{"type": "Recorder", "tag": "src", "onPoke": [
      {"target": "Dst#Recorder", "method": "Poke"},
      {"target": "Dst", "method": "PokeWith", "arg": 7},
      {"target": "Dst", "method": "Say"}]}]},
    {"name": "Dst", "components": [{"type": "Recorder", "tag": "dst"}]}]})");
  take();
  auto* src = scene->findPath("Src")->getComponent<Recorder>();
  auto* dst = scene->findPath("Dst")->getComponent<Recorder>();
  // "Dst#Recorder" names the component and plain "Dst" only its node; both reach the Recorder.
  // PokeWith gets the fixed 7 from the scene, while Say has no "arg" and takes the text passed to
  // invoke. Say writes no journal entry, so it is checked through lastText.
  src->onPoke.invoke(std::string("hello"));
  EXPECT_EQ(take(), (Calls{"dst.Poke", "dst.PokeWith"}));
  EXPECT_EQ(dst->lastArg, 7);
  EXPECT_EQ(dst->lastText, "hello");

  scene->findPath("Dst")->destroy();
  // The frame carries out the deferred destroy, after which `dst` dangles and must not be read.
  engine.frame(0.016f);
  take();
  src->onPoke.invoke();  // the target is gone: nothing is called, nothing crashes
  EXPECT_EQ(take(), Calls{});
}

}  // namespace
