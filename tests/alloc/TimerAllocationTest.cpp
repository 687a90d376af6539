#include <gtest/gtest.h>

#include "platform/services/Timer.h"
#include "support/CountingAllocator.h"
#include "support/FreshGame.h"

namespace {

class TimerAllocation : public testgame::FreshGame {};

// The particle work restarts its timer on every firing: once running, that costs no allocation.
TEST_F(TimerAllocation, ARestartingTimerAllocatesNothingOnceRunning) {
  int runs = 0;
  rt::Timer t(30, nullptr);
  t.setHandler([&] {
    ++runs;
    t.start();
  });
  t.start();
  for (int i = 0; i < 3; ++i) {  // warm-up
    rt::Clock::advance(30);
    rt::Timer::fireDue();
  }
  testalloc::allocations = 0;
  testalloc::armed = true;
  for (int i = 0; i < 100; ++i) {
    rt::Clock::advance(30);
    rt::Timer::fireDue();
  }
  testalloc::armed = false;
  EXPECT_EQ(testalloc::allocations.load(), 0);
  EXPECT_EQ(runs, 103);
  t.stop();
}

}  // namespace
