// The test kit's frame policy, in one place: a test frame first waits for the background work
// queued so far (file, scene and asset jobs), then runs with this frame's input. A job queued
// in one frame has therefore finished before the next frame begins, and its completion runs in
// that next frame's completion step (never in the frame that queued it: the work queue holds
// it back). A test sees the same frame-by-frame sequence however slow the machine is. Work
// outside the queue that takes real time (HTTP) is waited for by polling frames.
//
// The one exception is explicit: stepFrameWithoutWaiting runs a frame as the program does,
// with jobs still running, for a test about work that spans frames (a scene still loading).
// Tests of the work queue and the asset service themselves step the engine by hand.
#pragma once

#include <functional>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace wardrobe_test {

inline void stepFrameWithoutWaiting(engine::Engine& eng, engine::Input& input,
                                    const std::function<void(engine::Input&)>& feed, float dt) {
  input.beginFrame();
  if (feed) feed(input);
  eng.frame(dt);
}

inline void stepFrame(engine::Engine& eng, engine::Input& input,
                      const std::function<void(engine::Input&)>& feed, float dt) {
  eng.work().drain();
  stepFrameWithoutWaiting(eng, input, feed, dt);
}

}  // namespace wardrobe_test
