// Background work with completions on the main thread: a job runs on a worker thread; its
// completion runs on the main thread in the frame's completion step of a later frame (never in
// the frame that queued it, so callers see "pending" at least once).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkQueue {
 public:
  explicit WorkQueue(int workers = 2);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Runs `job` on a worker; then `completion` on the main thread. Callable from any thread.
  // The job's result is handed over through whatever the two closures share.
  void post(std::function<void()> job, std::function<void()> completion);
  // Queues a main-thread call for the next completion step (from any thread).
  void postToMain(std::function<void()> completion);

  // Main thread: the frame now running (called by the engine at the start of each frame).
  void beginFrame(uint64_t frame);
  // Main thread, once a frame: runs the finished completions that were posted in an earlier
  // frame than the current one.
  void runCompletions();
  // Number of jobs queued or running, plus completions not yet run.
  int pending() const;
  // Blocks until every queued job has finished (tests, shutdown).
  void drain();

 private:
  struct Job {
    uint64_t postedFrame;
    std::function<void()> run, completion;
  };
  struct Done {
    uint64_t postedFrame;
    std::function<void()> completion;
  };
  void workerLoop();

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  int running_ = 0;
  uint64_t currentFrame_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace engine
