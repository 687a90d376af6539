#pragma once
#include "hosts/common/App.h"

namespace host {

// The fixed 30 ticks a second of the hosts that run on real time. After a stall (a busy machine, a
// hidden page) it catches up a few ticks at most and then starts the schedule afresh, rather than
// racing through every tick that was missed.
class TickPacer {
 public:
  static constexpr int MAX_CATCH_UP = 3;

  // How many ticks to run at `nowMs`; the schedule moves on as if they ran.
  int due(double nowMs) {
    int n = 0;
    while (nowMs >= next_ && n < MAX_CATCH_UP) {
      next_ += App::TICK_MS;
      ++n;
    }
    if (nowMs >= next_) next_ = nowMs + App::TICK_MS;
    return n;
  }
  // When the next tick is due.
  double nextMs() const { return next_; }

 private:
  double next_ = 0;
};

}  // namespace host
