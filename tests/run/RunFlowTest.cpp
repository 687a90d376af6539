/*
 * Plays the whole game through the harness, from the menu into a run, and checks how a run flies,
 * ends, pauses and starts again. The InARun constructor leaves the game resting on its "theGame"
 * screen and keeps a pointer to the run; the tests then advance it in ticks and read the run,
 * hero, shop and stats. Killing the hero does not end the run at once: a 45-tick countdown does,
 * so a test has to keep ticking to reach the results.
 */
#include <gtest/gtest.h>

#include "game/Controller.h"
#include "game/Main.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BGRenderer.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "support/GameHarness.h"

namespace {

using testgame::GameHarness;

// The whole game, played from the menu into a run.
struct InARun : GameHarness {
  // The checks here are EXPECTs because gtest's ASSERT macros cannot be used in a constructor.
  InARun() {
    EXPECT_TRUE(started()) << startError();
    EXPECT_TRUE(tickUntilScreen("menu"));
    ticks(2);
    key(Key::SPACE);
    EXPECT_TRUE(tickUntilScreen("theGame"));
    tickUntil([&] { return transitionResting(); });
    run = &GameHarness::run();
  }
  // Kills the hero as a hazard would on its last life.
  void kill() {
    // Both lines are needed: with more lives a hit costs only one of them, and while hitCountDown
    // is above 0 a hit is ignored.
    run->thePlib->lives = 1;
    run->thePlib->hitCountDown = 0;
    run->thePlib->registerHit();
  }
  DrubbleMain* run = nullptr;
};

TEST(RunFlow, HoldingAndLettingGoLeapsAndDivesWhileTheViewOnlyScrollsOn) {
  InARun g;
  ASSERT_TRUE(g.run);
  ASSERT_TRUE(g.run->gameAttached());
  ASSERT_EQ(g.run->controlMethod, DrubbleMain::JEPACKCONTROLS);
  double lastX = g.run->bgRenderer->xPos;
  int flights = 0;
  bool wasUnder = true;
  double deepest = 0;
  // Six rounds of 150 ticks, each with the key held for 100 and let go for 50.
  for (int t = 0; t < 900; ++t) {
    // Hold long enough to climb out of the deep and loop, then let go to fall back and dive.
    if (t % 150 == 0) g.stage().keyDown(Key::SPACE);
    if (t % 150 == 100) g.stage().keyUp(Key::SPACE);
    // The sections' hazards are kept off the fish: this is about its own flight.
    if (g.run->thePlib->hitCountDown < 50) g.run->thePlib->hitCountDown = 50;
    g.ticks(1);
    const YourPlib& p = *g.run->thePlib;
    ASSERT_GE(g.run->bgRenderer->xPos, lastX) << t;
    lastX = g.run->bgRenderer->xPos;
    // Counted only on the tick that leaves the water, so a long leap is one flight.
    if (wasUnder && !p.underWater) ++flights;
    wasUnder = p.underWater;
    deepest = std::max(deepest, p.wy);
    ASSERT_GE(p.heading(), -180);
    ASSERT_LE(p.heading(), 180);
    // Never through the sea floor.
    ASSERT_LT(p.wy, g.run->bgRenderer->waterDepth) << t;
  }
  EXPECT_GE(flights, 3);
  EXPECT_GT(deepest, 600);
  EXPECT_GT(g.run->distance, 50);
  EXPECT_EQ(g.run->thePlib->lives, 3);
}

TEST(RunFlow, FortyFiveTicksAfterDeathTheRunIsBankedAndTheResultsScreenSaved) {
  InARun g;
  ASSERT_TRUE(g.run);
  g.shop().totalCoins = 100;
  g.ticks(120);
  // Replaces whatever was picked up in the first 120 ticks, so the purse must end at 100 + 21 =
  // 121.
  g.run->coins = 21;
  g.ticks(1);
  g.kill();
  ASSERT_TRUE(g.run->thePlib->killed);
  const double metres = g.run->distance;

  // One tick short of the countdown's 45: nothing is banked yet and the scene is still attached.
  g.ticks(44);
  EXPECT_TRUE(g.run->gameAttached());
  EXPECT_EQ(g.shop().totalCoins, 100);
  EXPECT_EQ(g.screen(), "theGame");
  g.ticks(1);
  EXPECT_FALSE(g.run->gameAttached());
  EXPECT_EQ(g.shop().totalCoins, 121);
  // The stats count the coins gathered, 21, while the shop holds what can be spent, 121. The store
  // keeps the two apart as savedStats[0] and savedStats[1].
  EXPECT_EQ(g.stats().totalCoins, 21);
  EXPECT_EQ(g.stats().totalDistance, int(metres));
  EXPECT_EQ(g.run->distance, metres);

  ASSERT_TRUE(g.tickUntilScreen("complete"));
  auto stats = g.storeFile()["gameData"]["savedStats"];
  EXPECT_EQ(stats[0]["totalCoins"], 21);
  EXPECT_EQ(stats[0]["totalDistance"], int(metres));
  EXPECT_EQ(stats[1]["coinsToSpend"], 121);
  // The run let go of the pointer.
  g.stage().pointerDown(10, 400);
  EXPECT_FALSE(g.run->mouseDown);
}

TEST(RunFlow, PausingDuringTheDeathCountdownHoldsIt) {
  InARun g;
  ASSERT_TRUE(g.run);
  g.ticks(30);
  g.kill();
  g.ticks(10);
  EXPECT_EQ(g.run->deadCountDown, 35);
  g.run->pauseGame();
  ASSERT_TRUE(g.run->gamePaused);
  // Far more than the 35 ticks left, so a countdown that ran on during the pause would have ended
  // the run.
  g.ticks(100);
  EXPECT_EQ(g.run->deadCountDown, 35);
  EXPECT_TRUE(g.run->gameAttached());
  EXPECT_EQ(g.screen(), "theGame");
  g.run->gamePaused = false;  // as the panel's close does
  g.ticks(35);
  EXPECT_FALSE(g.run->gameAttached());
  EXPECT_TRUE(g.tickUntilScreen("complete"));
}

TEST(RunFlow, ASecondRunStartsAfreshWithTheSameControlMethod) {
  InARun g;
  ASSERT_TRUE(g.run);
  // Moves off the method a first run starts with, so that a second run falling back to it would be
  // noticed.
  g.run->switchControlType();
  ASSERT_EQ(g.run->controlMethod, DrubbleMain::PLANELOOPYCONTROLS);
  g.ticks(60);
  g.kill();
  ASSERT_TRUE(g.tickUntilScreen("complete"));
  // The results screen has to come to rest before the next game is asked for.
  g.tickUntil([&] { return g.transitionResting(); });
  g.controller().newGame();
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.ticks(1);
  EXPECT_EQ(g.run->controlMethod, DrubbleMain::PLANELOOPYCONTROLS);
  EXPECT_FALSE(g.run->thePlib->killed);
  EXPECT_EQ(g.run->thePlib->lives, 3);
  // One tick into the new run, so the first run's distance was not carried over.
  EXPECT_LT(g.run->distance, 1);
  EXPECT_TRUE(g.run->gameAttached());
  // The game screen holds only this run's scene.
  auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(g.find("gameContainer"));
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->numChildren(), 1);
  EXPECT_EQ(holder->getChildAt(0), g.run->bgClip);
}

}  // namespace
