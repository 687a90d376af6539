/*
 * Checks how the counters of a run turn into missions, and how a finished run is banked into the
 * shop and the lifetime statistics. Most tests write the counters of the fixture's run directly,
 * call checkMissionThresholds in place of a game tick, and then read the accomplished flags or the
 * pop-up queue. The flags are indexed from 0 while the mission numbers start at 1, so each flag
 * lookup subtracts one.
 */
#include <vector>

#include "ProgressFixture.h"
#include "facts/RunConstants.h"
#include "progress/Missions.h"

namespace {

using RunMissionsTest = ProgressTest;

TEST_F(RunMissionsTest, AwardQueuesThePopUpOnlyTheFirstTime) {
  game::awardMission(parts(), PlibStats::STEALAPEARL);
  game::awardMission(parts(), PlibStats::STEALAPEARL);
  // The repeated award adds nothing, so three calls leave two entries, in the order of the awards.
  game::awardMission(parts(), PlibStats::KILLEDBYMINE);
  EXPECT_EQ(queued(), (std::vector<int>{PlibStats::STEALAPEARL, PlibStats::KILLEDBYMINE}));
  EXPECT_EQ(stats().lastMission, PlibStats::KILLEDBYMINE);
}

TEST_F(RunMissionsTest, ThresholdsAreReachedAtTheirValueNotBefore) {
  struct Case {
    // A pointer to member lets one table drive several counters of the run; each row is applied
    // through run().*c.counter.
    double DrubbleMain::*counter;
    double below, at;
    int mission;
  };
  const Case cases[] = {
      {&DrubbleMain::distance, 999.999, 1000, PlibStats::TRAVEL1K},
      {&DrubbleMain::distance, 2499.99, 2500, PlibStats::TRAVEL2_5K},
      {&DrubbleMain::distance, 14999.9, 15000, PlibStats::TRAVEL15K},
      {&DrubbleMain::distanceWhole, 999.9, 1000, PlibStats::TRAVEL1KWHOLE},
      {&DrubbleMain::distanceWhole, 4999.9, 5000, PlibStats::TRAVEL5KWHOLE},
      {&DrubbleMain::distanceHalf, 2499.9, 2500, PlibStats::TRAVEL2_5KHALF},
      {&DrubbleMain::distanceEye, 999.9, 1000, PlibStats::TRAVEL1KEYE},
      {&DrubbleMain::distanceEye, 4999.9, 5000, PlibStats::TRAVEL5KEYE},
  };
  for (const auto& c : cases) {
    // Starts over for each row, so that nothing an earlier row counted or won can decide this one.
    resetAll();
    run().*c.counter = c.below;
    run().checkMissionThresholds();
    EXPECT_FALSE(stats().missionsAccomplished[c.mission - 1]) << c.mission;
    run().*c.counter = c.at;
    run().checkMissionThresholds();
    EXPECT_TRUE(stats().missionsAccomplished[c.mission - 1]) << c.mission;
  }
  struct CoinCase {
    int below, at, mission;
  };
  const CoinCase coinCases[] = {{99, 100, PlibStats::COLLECT100COINS}, {499, 500, PlibStats::COLLECT500COINS}};
  for (const auto& c : coinCases) {
    resetAll();
    run().coins = c.below;
    run().checkMissionThresholds();
    EXPECT_FALSE(stats().missionsAccomplished[c.mission - 1]) << c.mission;
    run().coins = c.at;
    run().checkMissionThresholds();
    EXPECT_TRUE(stats().missionsAccomplished[c.mission - 1]) << c.mission;
  }
}

TEST_F(RunMissionsTest, LifetimeMissionsCountTheRunSoFar) {
  // The check adds the run's coins to the lifetime total without banking them: 990 + 9 = 999 falls
  // short of 1000, and 990 + 10 reaches it.
  stats().totalCoins = 990;
  run().coins = 9;
  run().checkMissionThresholds();
  EXPECT_FALSE(stats().missionsAccomplished[PlibStats::GET1000COINS - 1]);
  run().coins = 10;  // the tenth coin of the run
  run().checkMissionThresholds();
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::GET1000COINS - 1]);

  // 24000 + 999.5 = 24999.5 is not rounded up to 25000, while the stored total alone is already
  // past the 10000 mission.
  stats().totalDistance = 24000;
  run().distance = 999.5;
  run().checkMissionThresholds();
  EXPECT_FALSE(stats().missionsAccomplished[PlibStats::TRAVEL25KTOTAL - 1]);
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::TRAVEL10KTOTAL - 1]);
  run().distance = 1000;
  run().checkMissionThresholds();
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::TRAVEL25KTOTAL - 1]);
}

TEST_F(RunMissionsTest, SpendingDoesNotTakeAwayLifetimeProgress) {
  // The lifetime coins in the statistics are separate from the balance in the shop. With the
  // balance back at 0, 2000 + 500 still makes the 2500 the mission asks for.
  stats().updateStats(2000, 0);
  shop().totalCoins = 2000;
  shop().totalCoins -= 2000;  // everything spent
  run().coins = 500;
  run().checkMissionThresholds();
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::GET2500COINS - 1]);
}

TEST_F(RunMissionsTest, MissionsMetOnOneTickQueueInTableOrder) {
  // The totals are chosen so that this run tips them over: 9000 + 1000 = 10000 distance and 900 +
  // 100 = 1000 coins. An eye distance of 2500 meets two missions at once, while 400 whole and 600
  // half meet none. The queue is expected in the order of the check, not in the order the counters
  // are set here.
  stats().totalDistance = 9000;
  stats().totalCoins = 900;
  run().distance = 1000;
  run().distanceWhole = 400;
  run().distanceHalf = 600;
  run().distanceEye = 2500;
  run().coins = 100;
  run().checkMissionThresholds();
  EXPECT_EQ(queued(), (std::vector<int>{PlibStats::TRAVEL1KEYE, PlibStats::TRAVEL2_5KEYE, PlibStats::TRAVEL1K,
                                        PlibStats::COLLECT100COINS, PlibStats::TRAVEL10KTOTAL,
                                        PlibStats::GET1000COINS}));
  // The next tick meets the same conditions again: nothing new.
  run().checkMissionThresholds();
  EXPECT_EQ(queued().size(), 6u);
}

TEST_F(RunMissionsTest, BankingDropsTheFractionOfTheDistance) {
  shop().totalCoins = 50;
  stats().bestDistance = 2500;
  run().coins = 37;
  run().distance = 2500.5;
  // The fraction goes before the comparison with the best, so 2500.5 counts as 2500 and ties. The
  // balance grows by the run's coins, 50 + 37 = 87.
  run().bankRun();
  EXPECT_EQ(shop().totalCoins, 87);
  EXPECT_EQ(stats().totalCoins, 37);
  EXPECT_EQ(stats().totalDistance, 2500);
  EXPECT_EQ(stats().lastDistance, 2500);
  EXPECT_EQ(stats().bestDistance, 2500);  // a tie leaves the best
  EXPECT_EQ(stats().lastCoins, 37);
  // Each run loses its own fraction: 2500 + 2500 = 5000, where truncating the sum 2500.5 + 2500.99
  // would give 5001.
  run().distance = 2500.99;
  run().bankRun();
  EXPECT_EQ(stats().totalDistance, 5000);
}

// A new game's run starts from the launch values, whatever another game's has been through.
TEST_F(RunMissionsTest, ProcessStartValues) {
  // The first run is changed before the second game is built, so that any value the two shared
  // would show up in the new one.
  run().controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  run().coins = 5;
  run().distanceHalf = 7;
  run().tentiesEvaded = 2;
  run().runCount = 3;
  testgame::TestGame other;
  EXPECT_EQ(other.run().controlMethod, DrubbleMain::JEPACKCONTROLS);
  EXPECT_EQ(other.run().coins, 0);
  EXPECT_EQ(other.run().distanceHalf, 0);
  EXPECT_EQ(other.run().tentiesEvaded, 0);
  EXPECT_EQ(other.run().photoForPaper, nullptr);
  EXPECT_EQ(other.run().runCount, 0);
  EXPECT_EQ(other.run().lastRunEndedBy, -1);
  EXPECT_EQ(run().coins, 5);  // the first game's own, untouched
  EXPECT_EQ(game::VIEWWIDTH, 620);
  EXPECT_EQ(game::VIEWHEIGHT, 410);
  // A new run zeroes its counters but keeps the chosen controls.
  run().controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  run().timeOutOfWater = 301;
  run().resetRunCounters();
  EXPECT_EQ(run().timeOutOfWater, 0);
  EXPECT_EQ(run().controlMethod, DrubbleMain::PLANELOOPYCONTROLS);
}

}  // namespace
