#pragma once
#include "hosts/common/App.h"

namespace host {

// Runs the game with no window and no audio device on a simulated clock: every tick advances the
// clock by exactly 1000/30 ms, so a run with the same seed and input is the same run.
class HeadlessHost {
 public:
  explicit HeadlessHost(App& app) : app_(app) {}
  // Runs until the tick limit (or forever without one). Returns the process exit status.
  int run();
  // One step: clock, timers and requests, then the tick and its screenshots.
  bool step(std::string* error);

 private:
  App& app_;
};

}  // namespace host
