/*
 * Runs the frame's stages in a fixed order and keeps track of which engine is current. Hooks and
 * flush steps are called from copies of their lists, so they can change the lists while running.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <thread>

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), work_(config_.workers), scenes_(*this), previous_(g_current) {
  g_current = this;
}

Engine::~Engine() {
  // Components may still use services and hooks while they are destroyed.
  scenes_.unloadAll();
  work_.drain();
  // An engine that is not the current one leaves the pointer alone when it goes.
  if (g_current == this) g_current = previous_;
}

Engine* Engine::current() { return g_current; }

int Engine::addHook(Stage stage, std::function<void(Engine&)> hook) {
  int id = nextHookId_++;
  hooks_[static_cast<int>(stage)].push_back({id, std::move(hook)});
  return id;
}

void Engine::removeHook(int id) {
  for (auto& list : hooks_)
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Hook& h) { return h.id == id; }), list.end());
}

// Shares its id counter with addHook, so a hook and a flush never have the same id.
int Engine::addFlush(std::function<bool()> step) {
  int id = nextHookId_++;
  flushes_.push_back({id, std::move(step)});
  return id;
}

void Engine::removeFlush(int id) {
  std::erase_if(flushes_, [id](const Flush& f) { return f.id == id; });
}

bool Engine::flush(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool busy = false;
    // Copy: a step may add or remove flushes.
    auto steps = flushes_;
    // step() stands left of ||, so every step runs even when an earlier one was busy.
    for (auto& f : steps) busy = f.step() || busy;
    if (!busy) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Engine::runStage(Stage stage) {
  // Copy: a hook may add or remove hooks.
  auto hooks = hooks_[static_cast<int>(stage)];
  for (auto& h : hooks) h.run(*this);
}

void Engine::frame(float dt) {
  Engine* outer = g_current;
  g_current = this;
  ++frame_;
  dt_ = dt;
  work_.beginFrame(frame_);

  runStage(Stage::Input);
  scenes_.runPendingStarts();
  scenes_.runUpdates(dt);
  scenes_.destroyPending();
  work_.runCompletions();
  runStage(Stage::Completions);
  // Takes the nodes marked by completions and their hooks, before anything is animated or drawn.
  scenes_.destroyPending();
  runStage(Stage::Animation);
  runStage(Stage::Audio);
  runStage(Stage::Render);
  runStage(Stage::Present);

  // Advanced last: during a frame time() is still the time at its start, while deltaTime() and
  // frameCount() are already new.
  time_ += dt;
  g_current = outer;
}

}  // namespace engine
