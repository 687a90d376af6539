#include "platform/services/Timer.h"

#include <algorithm>
#include <vector>

#include "platform/World.h"

namespace rt {

double Clock::now() { return World::current().clockMs_; }
void Clock::set(double ms) { World::current().clockMs_ = ms; }
void Clock::advance(double ms) { World::current().clockMs_ += ms; }
void Clock::reset() { World::current().clockMs_ = 0; }

// The world's running timers are in no particular order; fireDue picks by (due, seq). The list
// keeps its capacity, so a timer that keeps restarting itself costs no allocation.
void Timer::unlist() {
  auto& list = world_->timers_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
}

// A timer of static storage is made before any game's world exists: it takes one when started.
Timer::Timer(double delayMs, std::function<void()> onComplete) : delay_(delayMs), fn_(std::move(onComplete)) {}

Timer::~Timer() {
  if (!world_) return;
  if (running_) unlist();
  if (world_->firing_ == this) world_->firing_ = nullptr;
}

void Timer::start() {
  if (running_) unlist();
  World& now = World::current();
  if (world_.get() != &now) world_ = now.shared_from_this();
  due_ = world_->clockMs_ + delay_;
  seq_ = world_->nextTimerSeq_++;
  running_ = true;
  world_->timers_.push_back(this);
}

void Timer::stop() {
  if (!running_) return;
  running_ = false;
  unlist();
}

void Timer::fireDue() {
  World& w = World::current();
  const double now = w.clockMs_;
  // Timers started from a handler during this call get a later seq and wait for the next call.
  const uint64_t startedBefore = w.nextTimerSeq_;
  auto& list = w.timers_;
  for (;;) {
    Timer* next = nullptr;
    for (Timer* t : list) {
      if (t->due_ > now || t->seq_ >= startedBefore) continue;
      if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->seq_ < next->seq_)) next = t;
    }
    if (!next) return;
    next->running_ = false;
    next->unlist();
    // Keep a shared owner alive through its own handler, and run the handler from a local so
    // that replacing it or destroying the timer inside the handler is safe.
    auto keep = next->weak_from_this().lock();
    std::function<void()> fn = std::move(next->fn_);
    next->fn_ = nullptr;
    Timer* prev = w.firing_;
    w.firing_ = next;
    if (fn) fn();
    if (w.firing_ == next && !next->fn_) next->fn_ = std::move(fn);
    w.firing_ = prev;
  }
}

void Timer::reset() {
  World& w = World::current();
  for (Timer* t : w.timers_) t->running_ = false;
  w.timers_.clear();
  w.nextTimerSeq_ = 1;
}

void World::fireDueTimers() {
  Enter in(*this);
  Timer::fireDue();
}

size_t Timer::pendingCount() { return World::current().timers_.size(); }

}  // namespace rt
