#include <vector>

#include "ProgressFixture.h"
#include "run/RunConstants.h"
#include "progress/Missions.h"

namespace {

using RunMissionsTest = ProgressTest;

TEST_F(RunMissionsTest, AwardQueuesThePopUpOnlyTheFirstTime) {
  game::awardMission(parts(), PlibStats::STEALAPEARL);
  game::awardMission(parts(), PlibStats::STEALAPEARL);
  game::awardMission(parts(), PlibStats::KILLEDBYMINE);
  EXPECT_EQ(queued(), (std::vector<int>{PlibStats::STEALAPEARL, PlibStats::KILLEDBYMINE}));
  EXPECT_EQ(stats().lastMission, PlibStats::KILLEDBYMINE);
}

TEST_F(RunMissionsTest, ThresholdsAreReachedAtTheirValueNotBefore) {
  struct Case {
    double* counter;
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
    resetAll();
    *c.counter = c.below;
    DrubbleMain::checkMissionThresholds(parts());
    EXPECT_FALSE(stats().missionsAccomplished[c.mission - 1]) << c.mission;
    *c.counter = c.at;
    DrubbleMain::checkMissionThresholds(parts());
    EXPECT_TRUE(stats().missionsAccomplished[c.mission - 1]) << c.mission;
  }
  struct CoinCase {
    int below, at, mission;
  };
  const CoinCase coinCases[] = {{99, 100, PlibStats::COLLECT100COINS}, {499, 500, PlibStats::COLLECT500COINS}};
  for (const auto& c : coinCases) {
    resetAll();
    DrubbleMain::coins = c.below;
    DrubbleMain::checkMissionThresholds(parts());
    EXPECT_FALSE(stats().missionsAccomplished[c.mission - 1]) << c.mission;
    DrubbleMain::coins = c.at;
    DrubbleMain::checkMissionThresholds(parts());
    EXPECT_TRUE(stats().missionsAccomplished[c.mission - 1]) << c.mission;
  }
}

TEST_F(RunMissionsTest, LifetimeMissionsCountTheRunSoFar) {
  stats().totalCoins = 990;
  DrubbleMain::coins = 9;
  DrubbleMain::checkMissionThresholds(parts());
  EXPECT_FALSE(stats().missionsAccomplished[PlibStats::GET1000COINS - 1]);
  DrubbleMain::coins = 10;  // the tenth coin of the run
  DrubbleMain::checkMissionThresholds(parts());
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::GET1000COINS - 1]);

  stats().totalDistance = 24000;
  DrubbleMain::distance = 999.5;
  DrubbleMain::checkMissionThresholds(parts());
  EXPECT_FALSE(stats().missionsAccomplished[PlibStats::TRAVEL25KTOTAL - 1]);
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::TRAVEL10KTOTAL - 1]);
  DrubbleMain::distance = 1000;
  DrubbleMain::checkMissionThresholds(parts());
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::TRAVEL25KTOTAL - 1]);
}

TEST_F(RunMissionsTest, SpendingDoesNotTakeAwayLifetimeProgress) {
  stats().updateStats(2000, 0);
  shop().totalCoins = 2000;
  shop().totalCoins -= 2000;  // everything spent
  DrubbleMain::coins = 500;
  DrubbleMain::checkMissionThresholds(parts());
  EXPECT_TRUE(stats().missionsAccomplished[PlibStats::GET2500COINS - 1]);
}

TEST_F(RunMissionsTest, MissionsMetOnOneTickQueueInTableOrder) {
  stats().totalDistance = 9000;
  stats().totalCoins = 900;
  DrubbleMain::distance = 1000;
  DrubbleMain::distanceWhole = 400;
  DrubbleMain::distanceHalf = 600;
  DrubbleMain::distanceEye = 2500;
  DrubbleMain::coins = 100;
  DrubbleMain::checkMissionThresholds(parts());
  EXPECT_EQ(queued(), (std::vector<int>{PlibStats::TRAVEL1KEYE, PlibStats::TRAVEL2_5KEYE, PlibStats::TRAVEL1K,
                                        PlibStats::COLLECT100COINS, PlibStats::TRAVEL10KTOTAL,
                                        PlibStats::GET1000COINS}));
  // The next tick meets the same conditions again: nothing new.
  DrubbleMain::checkMissionThresholds(parts());
  EXPECT_EQ(queued().size(), 6u);
}

TEST_F(RunMissionsTest, BankingDropsTheFractionOfTheDistance) {
  shop().totalCoins = 50;
  stats().bestDistance = 2500;
  DrubbleMain::coins = 37;
  DrubbleMain::distance = 2500.5;
  DrubbleMain::bankRun(parts());
  EXPECT_EQ(shop().totalCoins, 87);
  EXPECT_EQ(stats().totalCoins, 37);
  EXPECT_EQ(stats().totalDistance, 2500);
  EXPECT_EQ(stats().lastDistance, 2500);
  EXPECT_EQ(stats().bestDistance, 2500);  // a tie leaves the best
  EXPECT_EQ(stats().lastCoins, 37);
  DrubbleMain::distance = 2500.99;
  DrubbleMain::bankRun(parts());
  EXPECT_EQ(stats().totalDistance, 5000);
}

TEST_F(RunMissionsTest, ProcessStartValues) {
  DrubbleMain::controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  DrubbleMain::coins = 5;
  DrubbleMain::distanceHalf = 7;
  DrubbleMain::tentiesEvaded = 2;
  DrubbleMain::reset();
  EXPECT_EQ(DrubbleMain::controlMethod, DrubbleMain::JEPACKCONTROLS);
  EXPECT_EQ(DrubbleMain::coins, 0);
  EXPECT_EQ(DrubbleMain::distanceHalf, 0);
  EXPECT_EQ(DrubbleMain::tentiesEvaded, 0);
  EXPECT_EQ(DrubbleMain::photoForPaper, nullptr);
  EXPECT_EQ(game::VIEWWIDTH, 620);
  EXPECT_EQ(game::VIEWHEIGHT, 410);
  // A new run zeroes its counters but keeps the chosen controls.
  DrubbleMain::controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  DrubbleMain::timeOutOfWater = 301;
  DrubbleMain::resetRunCounters();
  EXPECT_EQ(DrubbleMain::timeOutOfWater, 0);
  EXPECT_EQ(DrubbleMain::controlMethod, DrubbleMain::PLANELOOPYCONTROLS);
}

}  // namespace
