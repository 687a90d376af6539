#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

class World;

// The host's clock in milliseconds, as the current world's game sees it (World::clockMs): real
// time on the desktop, simulated (1000/30 per tick) headless.
class Clock {
 public:
  static double now();
  static void set(double ms);
  static void advance(double ms);
  static void reset();
};

// A one-shot timer. Fires once, between ticks, when the clock of the world it was started in (the
// current one at start) passes start + delay. Starting a running timer restarts it; a timer
// destroyed or stopped never fires.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  explicit Timer(double delayMs, std::function<void()> onComplete = {});
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void setDelay(double ms) { delay_ = ms; }
  double delay() const { return delay_; }
  void setHandler(std::function<void()> fn) { fn_ = std::move(fn); }
  void start();
  void stop();
  bool running() const { return running_; }

  // Fires every due timer of the current world in order of due time (ties: order of starting).
  // The host calls it between ticks.
  static void fireDue();
  static void reset();  // forgets every timer of the current world (tests)
  static size_t pendingCount();

 private:
  friend class World;
  std::shared_ptr<World> world_;  // where it was last started
  double delay_;
  std::function<void()> fn_;
  bool running_ = false;
  double due_ = 0;
  uint64_t seq_ = 0;

  void unlist();
};

}  // namespace rt
