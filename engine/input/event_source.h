// Where a frame's input comes from: the window, the headless backend, the automation harness.
// The app loop polls each source once a frame, in order, before the frame runs.
#pragma once

namespace engine {

class Input;

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Moves the events that arrived since the last call into `input`. Returns false when this
  // source ends the run (the window was closed, the script is over).
  virtual bool pollEvents(Input& input) = 0;
};

}  // namespace engine
