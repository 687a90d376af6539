/*
 * Drives timers by a clock that the tests move by hand, so nothing waits for real time. Starting a
 * timer puts it on a shared list, advancing the clock alone fires nothing, and fireDue() then runs
 * those whose time has come. The tests cover the firing order, and handlers that start, stop or
 * release timers while fireDue() is still running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/services/Timer.h"
#include "support/FreshGame.h"

namespace {

class TimerTest : public testgame::FreshGame {
 protected:
  std::vector<std::string> fired;
  // The handler appends its name to fired, so one list shows both which timers ran and in what
  // order.
  std::shared_ptr<rt::Timer> make(double delay, std::string name) {
    return std::make_shared<rt::Timer>(delay, [this, name] { fired.push_back(name); });
  }
};

TEST_F(TimerTest, FiresOnceWhenTheClockPassesItsDueTime) {
  auto t = make(100, "a");
  t->start();
  EXPECT_TRUE(t->running());
  rt::Clock::advance(99);
  rt::Timer::fireDue();
  EXPECT_TRUE(fired.empty());
  // The clock now stands exactly at 100, the due time, which already counts as due.
  rt::Clock::advance(1);
  rt::Timer::fireDue();
  EXPECT_EQ(fired, std::vector<std::string>{"a"});
  EXPECT_FALSE(t->running());
  rt::Clock::advance(1000);
  rt::Timer::fireDue();
  EXPECT_EQ(fired.size(), 1u);
}

// The starting order differs from the due order on purpose, and the two timers due at 200 are
// separated by another start.
TEST_F(TimerTest, DueTimersFireInDueOrderTiesInStartOrder) {
  auto late = make(300, "late");
  auto tieA = make(200, "tieA");
  auto early = make(50, "early");
  auto tieB = make(200, "tieB");
  late->start();
  tieA->start();
  early->start();
  tieB->start();
  rt::Clock::advance(1000);
  rt::Timer::fireDue();
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "tieA", "tieB", "late"}));
}

TEST_F(TimerTest, StoppedOrDestroyedTimersNeverFire) {
  auto stopped = make(10, "stopped");
  auto destroyed = make(10, "destroyed");
  auto kept = make(10, "kept");
  stopped->start();
  destroyed->start();
  kept->start();
  stopped->stop();
  destroyed.reset();
  // Both stopping a timer and destroying it take it off the list at once, without waiting for the
  // next fireDue().
  EXPECT_EQ(rt::Timer::pendingCount(), 1u);
  rt::Clock::advance(20);
  rt::Timer::fireDue();
  EXPECT_EQ(fired, std::vector<std::string>{"kept"});
}

TEST_F(TimerTest, StartingARunningTimerRestartsIt) {
  auto t = make(100, "t");
  t->start();
  rt::Clock::advance(80);
  t->start();  // now due at 180
  EXPECT_EQ(rt::Timer::pendingCount(), 1u);
  // The clock reads 160: past the first due time of 100 but short of the new one, so nothing may
  // fire yet.
  rt::Clock::advance(80);
  rt::Timer::fireDue();
  EXPECT_TRUE(fired.empty());
  rt::Clock::advance(20);
  rt::Timer::fireDue();
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, ATimerStartedFromAHandlerFiresInALaterCall) {
  auto second = make(0, "second");
  auto first = std::make_shared<rt::Timer>(10, [&] {
    fired.push_back("first");
    second->start();  // due at once, but not in this call
  });
  first->start();
  rt::Clock::advance(10);
  rt::Timer::fireDue();
  EXPECT_EQ(fired, std::vector<std::string>{"first"});
  rt::Timer::fireDue();
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TimerTest, AHandlerCanStopAnotherDueTimerOrRestartItself) {
  auto victim = make(20, "victim");
  int runs = 0;
  std::shared_ptr<rt::Timer> self;
  // Fires at 10, 20 and 30, restarting itself after the first two runs. The victim, due at 20, is
  // already stopped by the run at 10.
  self = std::make_shared<rt::Timer>(10, [&] {
    ++runs;
    victim->stop();
    if (runs < 3) self->start();
  });
  self->start();
  victim->start();
  for (int i = 0; i < 10; ++i) {
    rt::Clock::advance(10);
    rt::Timer::fireDue();
  }
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(fired.empty());
  self.reset();
}

TEST_F(TimerTest, AHandlerMayDropTheLastOwnerOfItsTimer) {
  std::shared_ptr<rt::Timer> t;
  bool ran = false;
  t = std::make_shared<rt::Timer>(5, [&] {
    ran = true;
    // Releases the only owning pointer while the handler is still running, so fireDue() must not
    // rely on that pointer once the handler returns.
    t.reset();
  });
  t->start();
  rt::Clock::advance(5);
  rt::Timer::fireDue();
  EXPECT_TRUE(ran);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(rt::Timer::pendingCount(), 0u);
}

TEST_F(TimerTest, ResetForgetsEveryTimer) {
  auto a = make(5, "a");
  a->start();
  rt::Timer::reset();
  // The timer object outlives the reset but no longer counts as running.
  EXPECT_FALSE(a->running());
  EXPECT_EQ(rt::Timer::pendingCount(), 0u);
  rt::Clock::advance(10);
  rt::Timer::fireDue();
  EXPECT_TRUE(fired.empty());
}

}  // namespace
