/*
 * Carries each job from jobs_ through a worker to done_, where its completion waits for
 * runCompletions. One mutex guards both queues, the running count, the frame number and the stop
 * flag; it is released while jobs and completions run, so either may post again. A waiting
 * completion becomes due only once beginFrame has raised the frame number.
 */
#include "engine/core/work_queue.h"

#include <algorithm>

namespace engine {

WorkQueue::WorkQueue(int workers) {
  for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { workerLoop(); });
}

WorkQueue::~WorkQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Workers leave only when jobs_ is empty, so queued jobs still run before the joins return;
  // their completions do not.
  for (auto& t : threads_) t.join();
}

void WorkQueue::post(std::function<void()> job, std::function<void()> completion) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({currentFrame_, std::move(job), std::move(completion)});
  }
  wake_.notify_one();
}

void WorkQueue::postToMain(std::function<void()> completion) {
  std::lock_guard lock(mutex_);
  done_.push_back({currentFrame_, std::move(completion)});
}

void WorkQueue::beginFrame(uint64_t frame) {
  std::lock_guard lock(mutex_);
  currentFrame_ = frame;
}

void WorkQueue::runCompletions() {
  std::vector<Done> ready;
  {
    std::lock_guard lock(mutex_);
    // Stable, so due completions keep their order in done_.
    auto split = std::stable_partition(done_.begin(), done_.end(),
                                       [this](const Done& d) { return d.postedFrame < currentFrame_; });
    ready.assign(std::make_move_iterator(done_.begin()), std::make_move_iterator(split));
    done_.erase(done_.begin(), split);
  }
  for (auto& d : ready)
    if (d.completion) d.completion();
}

int WorkQueue::pending() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(jobs_.size() + done_.size()) + running_;
}

void WorkQueue::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

void WorkQueue::workerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping with nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++running_;
    lock.unlock();
    if (job.run) job.run();
    lock.lock();
    --running_;
    // Keeps the frame of the post: a job posted in frame 5 that finishes in frame 9 is due in
    // frame 9 already.
    done_.push_back({job.postedFrame, std::move(job.completion)});
    if (jobs_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace engine
