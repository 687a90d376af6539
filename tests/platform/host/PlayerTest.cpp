/*
 * Feeds rt::Player frames at chosen times and compares what it asks of a logging game with what
 * was owed. A frame runs the ticks that have come due, about 33.3 ms apart, then presents once, or
 * idles when none is due. Limits, failures, hooks, density and holds are checked through the log
 * or the Frame returned. The host's clock is a plain function, so no test waits for real time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Player.h"

namespace {

// Logs what the player asks of it, with the clock each tick is given.
class Logged : public rt::Playable {
 public:
  std::vector<std::string> log;
  long long ticks = 0;
  double clock = 0;
  // Number of the tick that fails, counted from 1; at -1 no tick fails, since the count starts at
  // 0.
  long long failAt = -1;

  bool runTick(double clockMs, std::string* error) override {
    // A failing tick returns before the count, the clock and the log change, so none of them shows
    // it.
    if (ticks + 1 == failAt) {
      *error = "the disk is full";
      return false;
    }
    clock = clockMs;
    ++ticks;
    // Rounded, not cut: simulated ticks fall at 33.3, 66.7 and 100, and cutting would log the
    // second as 66.
    log.push_back("tick " + std::to_string(std::lround(clockMs)));
    return true;
  }
  void idle(double clockMs) override { log.push_back("idle " + std::to_string(int(clockMs))); }
  void present() override { log.push_back("present"); }
  long long tickNumber() const override { return ticks; }
  double clockMs() const override { return clock; }
  void switchDensityTo(int density) override { log.push_back("density " + std::to_string(density)); }
};

using Log = std::vector<std::string>;

struct Frames {
  const char* what;
  // The rows give the clock function, the tick limit (-1 for none), the simulated clock flag and
  // the first picture flag, in that order. The clock is left empty and filled in by the test.
  rt::Player::Setup setup;
  std::vector<double> at;  // the frames' real times
  Log expected;
};

class PlayerFrames : public testing::TestWithParam<Frames> {};

TEST_P(PlayerFrames, TickAndDrawAsOwed) {
  const Frames& c = GetParam();
  Logged game;
  rt::Player::Setup setup = c.setup;
  setup.now = [] { return 0.0; };
  rt::Player player(game, setup);
  for (double t : c.at) {
    game.log.push_back("frame " + std::to_string(int(t)));
    player.frame(t);
  }
  EXPECT_EQ(game.log, c.expected) << c.what;
}

// In the first row the tick at 0 makes the next ones due near 33, 67 and 100, so the frame at 100
// runs three. The late frame at 1000 restarts the schedule with the next tick near 1033: 1030
// idles and 1034 ticks. In the last row the flag cuts the catch-up of the first frame, at 1000, to
// one tick.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerFrames,
    testing::Values(
        // Due ticks at the frame's time; a frame with none due idles; a late one catches up three
        // ticks at most, then the schedule starts afresh from it.
        Frames{"real time",
               {},
               {0, 10, 100, 1000, 1030, 1034},
               {"frame 0", "tick 0", "present", "frame 10", "idle 10", "frame 100", "tick 100", "tick 100",
                "tick 100", "present", "frame 1000", "tick 1000", "tick 1000", "tick 1000", "present", "frame 1030",
                "idle 1030", "frame 1034", "tick 1034", "present"}},
        Frames{"tick limit", {{}, 2}, {100, 200}, {"frame 100", "tick 100", "tick 100", "present", "frame 200", "idle 200"}},
        // Each tick a tick's time after the last on the game's clock, never idle.
        Frames{"simulated clock",
               {{}, -1, true},
               {100, 110},
               {"frame 100", "tick 33", "tick 67", "tick 100", "present", "frame 110"}},
        Frames{"first picture first tick",
               {{}, -1, false, true},
               {1000, 1010, 1040},
               {"frame 1000", "tick 1000", "present", "frame 1010", "idle 1010", "frame 1040", "tick 1040", "present"}}),
    [](const testing::TestParamInfo<Frames>& i) { return "case" + std::to_string(i.index); });

TEST(Player, AFrameSaysWhatItDidAndEndsAtTheLimit) {
  Logged game;
  double clock = 100;
  // Each reading of the clock is 5 later than the last. The first gives 105, 5 after the frame's
  // time of 100, and the next 110, which makes both measured spans 5.
  rt::Player player(game, {[&] { return clock += 5; }, 4});
  rt::Player::Frame f = player.frame(100);
  EXPECT_EQ(f.ticks, 3);
  EXPECT_TRUE(f.presented);
  EXPECT_FALSE(f.ended);
  // Measured on the host's clock from the frame's own time.
  EXPECT_EQ(f.tickMs, 5);
  EXPECT_EQ(f.presentMs, 5);
  // Three of the four allowed ticks are used, so this frame gets one although more are due, and
  // reports the end without a failure.
  f = player.frame(200);
  EXPECT_EQ(f.ticks, 1);
  EXPECT_TRUE(f.ended);
  EXPECT_FALSE(f.failed);
  EXPECT_TRUE(player.limitReached());
}

TEST(Player, AFailedTickEndsThePlayWithoutAPicture) {
  Logged game;
  // The first tick succeeds and the second fails, so the frame counts one tick and still presents
  // nothing.
  game.failAt = 2;
  rt::Player player(game, {[] { return 0.0; }});
  const rt::Player::Frame f = player.frame(100);
  EXPECT_TRUE(f.failed);
  EXPECT_TRUE(f.ended);
  EXPECT_EQ(f.error, "the disk is full");
  EXPECT_EQ(f.ticks, 1);
  EXPECT_FALSE(f.presented);
  EXPECT_EQ(game.log, Log{"tick 100"});
}

TEST(Player, HooksRunAroundEachTickAndBeforeThePicture) {
  Logged game;
  rt::Player player(game, {[] { return 0.0; }});
  player.beforeTick = [&] { game.log.push_back("before"); };
  player.afterTick = [&] { game.log.push_back("after"); };
  player.beforePresent = [&] { game.log.push_back("ahead"); };
  player.frame(40);
  EXPECT_EQ(game.log, (Log{"before", "tick 40", "after", "before", "tick 40", "after", "ahead", "present"}));
  std::string error;
  // A step is one tick outside any frame: the hooks around the tick run, nothing is presented, and
  // the game's clock moves on by one tick's time from 40.
  ASSERT_TRUE(player.step(&error));
  EXPECT_EQ(game.log.back(), "after");
  EXPECT_EQ(game.clock, 40 + rt::Player::TICK_MS);
}

// The one density rule: the one asked for, else by the picture area, within what the host ships.
TEST(Player, ChoosesTheDensityAndChoosesAgainWhenTheViewIsResized) {
  struct Case {
    // Asking for 0 leaves the choice to the area. 1240x820 has four times the area of 620x410 and
    // gets 2; 3840x2160 stops at whatever the host ships most; an empty view gets 1.
    int asked, most, w, h, expected;
  } cases[] = {
      {0, 3, 620, 410, 1}, {0, 3, 1240, 820, 2}, {0, 3, 3840, 2160, 3}, {0, 2, 3840, 2160, 2},
      {2, 3, 620, 410, 2}, {0, 3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Logged game;
    rt::Player::Setup setup{[] { return 0.0; }};
    setup.density = c.asked;
    setup.maxDensity = c.most;
    rt::Player player(game, setup);
    EXPECT_EQ(player.densityFor(c.w, c.h), c.expected) << c.w << "x" << c.h << " asked " << c.asked;
    player.viewResized(c.w, c.h);
    EXPECT_EQ(game.log, Log{"density " + std::to_string(c.expected)});
  }
}

TEST(Player, AHeldFrameMovesTheScheduleOn) {
  Logged game;
  rt::Player player(game, {[] { return 0.0; }});
  player.frame(0);
  // Without the hold, the frame at 5010 would count as late and catch up. With it the next tick
  // falls near 5033, so 5010 owes none and 5034 owes one.
  player.hold(5000);
  EXPECT_EQ(player.frame(5010).ticks, 0);
  EXPECT_EQ(player.frame(5034).ticks, 1);
}

}  // namespace
