#include "platform/services/Timer.h"

#include <algorithm>
#include <vector>

namespace rt {

namespace {

double clockMs = 0;
uint64_t nextSeq = 1;
// The timer whose handler is running, cleared if that timer is destroyed from inside its handler.
Timer* firing = nullptr;

}  // namespace

// Running timers, in no particular order; fireDue picks by (due, seq). The vector keeps its
// capacity, so a timer that keeps restarting itself costs no allocation. Destroyed at exit like
// any static; timers still running then (held by statics that die later) are stopped first, so
// they never reach it.
struct Timer::RunningList {
  std::vector<Timer*> timers;
  ~RunningList() {
    for (Timer* t : timers) t->running_ = false;
  }
};

std::vector<Timer*>& Timer::runningList() {
  static RunningList list;
  return list.timers;
}

void Timer::unlist(Timer* t) {
  auto& list = runningList();
  auto it = std::find(list.begin(), list.end(), t);
  if (it != list.end()) list.erase(it);
}

double Clock::now() { return clockMs; }
void Clock::set(double ms) { clockMs = ms; }
void Clock::advance(double ms) { clockMs += ms; }
void Clock::reset() { clockMs = 0; }

Timer::Timer(double delayMs, std::function<void()> onComplete) : delay_(delayMs), fn_(std::move(onComplete)) {}

Timer::~Timer() {
  if (running_) unlist(this);
  if (firing == this) firing = nullptr;
}

void Timer::start() {
  if (running_) unlist(this);
  due_ = Clock::now() + delay_;
  seq_ = nextSeq++;
  running_ = true;
  runningList().push_back(this);
}

void Timer::stop() {
  if (!running_) return;
  running_ = false;
  unlist(this);
}

void Timer::fireDue() {
  const double now = Clock::now();
  // Timers started from a handler during this call get a later seq and wait for the next call.
  const uint64_t startedBefore = nextSeq;
  auto& list = runningList();
  for (;;) {
    Timer* next = nullptr;
    for (Timer* t : list) {
      if (t->due_ > now || t->seq_ >= startedBefore) continue;
      if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->seq_ < next->seq_)) next = t;
    }
    if (!next) return;
    next->running_ = false;
    unlist(next);
    // Keep a shared owner alive through its own handler, and run the handler from a local so
    // that replacing it or destroying the timer inside the handler is safe.
    auto keep = next->weak_from_this().lock();
    std::function<void()> fn = std::move(next->fn_);
    next->fn_ = nullptr;
    Timer* prev = firing;
    firing = next;
    if (fn) fn();
    if (firing == next && !next->fn_) next->fn_ = std::move(fn);
    firing = prev;
  }
}

void Timer::reset() {
  for (Timer* t : runningList()) t->running_ = false;
  runningList().clear();
  nextSeq = 1;
}

size_t Timer::pendingCount() { return runningList().size(); }

}  // namespace rt
