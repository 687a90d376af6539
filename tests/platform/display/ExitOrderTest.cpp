// The runtime's lists of clips, EnterFrame listeners and running timers die at exit like any
// static. Objects held by a static that dies after them (made before them) must leave them alone:
// under ASan a touch of a list already gone fails the child's exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/display/MovieClip.h"
#include "platform/services/Timer.h"

namespace {

TEST(ExitOrderTest, ClipsListenersAndTimersOutlivingTheRuntimesListsExitCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no list is made yet
  EXPECT_EXIT(
      {
        // Made before the first clip and timer, so destroyed after the lists they make.
        struct Held {
          Held() {}
          std::shared_ptr<rt::MovieClip> clip;
          std::shared_ptr<rt::MovieClip> listening;
          std::unique_ptr<rt::Timer> timer;
        };
        static Held held;
        held.clip = std::make_shared<rt::MovieClip>();
        held.listening = std::make_shared<rt::MovieClip>();
        held.listening->addEventListener(rt::EventType::EnterFrame, [](rt::Event&) {});
        held.clip->addChild(std::make_shared<rt::MovieClip>());
        held.timer = std::make_unique<rt::Timer>(1000, [] {});
        held.timer->start();
        // One of each that leaves before exit, so the lists hold an empty slot as well.
        std::make_shared<rt::MovieClip>()->addEventListener(rt::EventType::EnterFrame, [](rt::Event&) {});
        rt::Timer(5).start();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
