// The engine context: the loaded scenes, background work, frame time and the services that
// backends and subsystems provide (input, rendering, text, audio ...). One per run; the Parts'
// class-level operations reach it through Engine::current().
//
// One frame, in this order:
//   1. Input       stage hooks: the backend's events, then pointer and key dispatch to the UI
//   2. starts      pending starts of components awoken since the last frame
//   3. updates     every enabled component of every active node, scenes in load order
//   4. destroys    nodes marked for destruction during the frame
//   5. Completions asynchronous work finished before this frame (scene and asset loads, HTTP,
//                  downloads), then the stage hooks (pollers)
//   6. Animation   stage hooks
//   7. Audio       stage hooks (volume fades)
//   8. Render      stage hooks (cameras draw into their targets)
//   9. Present     stage hooks (window or headless framebuffer; vertical sync)
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/core/work_queue.h"

namespace engine {

enum class Stage { Input, Completions, Animation, Audio, Render, Present, Count };

struct EngineConfig {
  std::filesystem::path assetDir;  // the built assets (build/assets)
  int workers = 2;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this run (the last one constructed and not yet destroyed).
  static Engine* current();

  const EngineConfig& config() const { return config_; }
  const std::filesystem::path& assetDir() const { return config_.assetDir; }
  SceneManager& scenes() { return scenes_; }
  WorkQueue& work() { return work_; }

  // Runs one frame of `dt` seconds in the order documented above.
  void frame(float dt);
  float deltaTime() const { return dt_; }
  double time() const { return time_; }
  uint64_t frameCount() const { return frame_; }

  // Hooks run in their stage, in the order added. Returns an id for removeHook.
  int addHook(Stage stage, std::function<void(Engine&)> hook);
  void removeHook(int id);

  // Work the run must finish before it ends (queued saves). `step` runs on the main thread: it
  // starts whatever is queued and returns true while anything is still queued or being written.
  // Returns an id for removeFlush.
  int addFlush(std::function<bool()> step);
  void removeFlush(int id);
  // Calls the flush steps until none reports work left (waiting between rounds for the writes
  // in flight) or `limit` has passed. False when work was still left at the limit.
  bool flush(std::chrono::milliseconds limit = kFlushLimit);
  // Far above what a save takes on a loaded machine; bounded so that a hung disk cannot keep
  // the process from ending.
  static constexpr std::chrono::seconds kFlushLimit{10};

  // Services by type: a subsystem provides one object of a type and others look it up.
  // The provider keeps ownership and removes it (provide<T>(nullptr)) before it dies.
  template <class T>
  void provide(T* service) {
    if (service) services_[std::type_index(typeid(T))] = service;
    else services_.erase(std::type_index(typeid(T)));
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Set when the game asked to quit; the backend ends the run after the frame.
  void requestQuit(int status = 0) { quitRequested_ = true; quitStatus_ = status; }
  bool quitRequested() const { return quitRequested_; }
  int quitStatus() const { return quitStatus_; }

 private:
  void runStage(Stage stage);

  EngineConfig config_;
  WorkQueue work_;
  SceneManager scenes_;
  struct Hook {
    int id;
    std::function<void(Engine&)> run;
  };
  std::vector<Hook> hooks_[static_cast<int>(Stage::Count)];
  int nextHookId_ = 1;
  struct Flush {
    int id;
    std::function<bool()> step;
  };
  std::vector<Flush> flushes_;
  std::unordered_map<std::type_index, void*> services_;
  float dt_ = 0;
  double time_ = 0;
  uint64_t frame_ = 0;
  bool quitRequested_ = false;
  int quitStatus_ = 0;
  Engine* previous_ = nullptr;
};

}  // namespace engine
