/*
 * Drives whole runs of the game loop through a fixture and checks what each tick leaves in the
 * run, the hero, the background, the shop and the statistics. A run begins with start(), which
 * takes the bought upgrades from the shop and rebuilds the water, scene and hero, so shop settings
 * have to be made before it. After that update() moves everything one tick, while some tests call
 * a single step such as steer() or splash() to see it alone. Death starts a countdown, and at its
 * end the run is detached and its coins and metres are added to the lasting totals.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "RunLoopFixture.h"
#include "general/Trig.h"

namespace {

// ---- Set-up ----

TEST_F(RunLoopTest, BoostsAreReadAndUsedUpByTheRunTheyAreBoughtFor) {
  // The two head starts add up: 75 and 150 metres owned together give 225.
  struct Case {
    std::array<bool, 5> owned;
    int headStart;
    bool wings, sleep, poison;
  };
  const Case cases[] = {
      {{false, false, false, false, false}, 0, false, false, false},
      {{true, false, false, false, false}, 75, false, false, false},
      {{false, true, false, false, false}, 150, false, false, false},
      {{true, true, false, false, false}, 225, false, false, false},
      {{false, false, true, false, false}, 0, true, false, false},
      {{false, false, false, true, false}, 0, false, true, false},
      {{false, false, false, false, true}, 0, false, false, true},
      {{true, true, true, true, true}, 225, true, true, true},
  };
  for (const Case& c : cases) {
    shop().ownedBlastUpgrades = c.owned;
    start();
    EXPECT_EQ(run->headStart, c.headStart);
    EXPECT_EQ(run->plibWings, c.wings);
    EXPECT_EQ(run->sleepingPills, c.sleep);
    EXPECT_EQ(run->poisonPills, c.poison);
    for (bool f : shop().ownedBlastUpgrades) EXPECT_FALSE(f);
    // The next run has nothing left of them.
    start();
    EXPECT_EQ(run->headStart, 0);
    EXPECT_FALSE(run->plibWings || run->sleepingPills || run->poisonPills);
  }
}

// Every counter is first made dirty, so a zero after start() can only come from the reset and not
// from a fresh object.
TEST_F(RunLoopTest, ARunStartsFromFreshCountersWaterSceneAndHero) {
  run->coins = 12;
  run->distance = run->distanceWhole = run->distanceHalf = run->distanceEye = 40;
  run->timeOutOfWater = run->groupersScared = run->starfishEaten = 3;
  run->anglersEvaded = run->tentiesEvaded = 3;
  run->mouseDown = true;
  run->controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  gameContainer->addChild(std::make_shared<rt::DisplayObjectContainer>());  // a previous run's scene

  start();
  for (int c : {run->coins, run->timeOutOfWater, run->groupersScared,
                run->starfishEaten, run->anglersEvaded, run->tentiesEvaded})
    EXPECT_EQ(c, 0);
  for (double d : {run->distance, run->distanceWhole, run->distanceHalf, run->distanceEye})
    EXPECT_EQ(d, 0);
  EXPECT_FALSE(run->mouseDown);
  EXPECT_EQ(run->controlMethod, DrubbleMain::PLANELOOPYCONTROLS);  // kept from run to run
  EXPECT_GE(run->takePhotoIn, 100);
  EXPECT_LE(run->takePhotoIn, 399);
  EXPECT_EQ(run->deadCountDown, 45);
  EXPECT_EQ(run->lastPlibSplashDir, 0);
  EXPECT_TRUE(run->gameSections.empty());

  ASSERT_TRUE(run->waterSurfaceSim);
  EXPECT_EQ(run->waterSurfaceSim->nodes.size(), 15u);
  EXPECT_EQ(run->waterSurfaceSim->tension, 0.04);
  EXPECT_EQ(run->waterSurfaceSim->dampening, 0.04);
  EXPECT_EQ(run->waterSurfaceSim->spread, 0.015);
  EXPECT_EQ(bg().waterSurface, run->waterSurfaceSim.get());

  // The container held at least the scene added by hand above, so a count of one shows that
  // start() clears old children before it adds its own.
  ASSERT_EQ(gameContainer->numChildren(), 1);
  EXPECT_EQ(gameContainer->getChildAt(0), run->bgClip);
  EXPECT_EQ(run->bgClip, bg().containerClip);
  // The hero lives in the main container, which is drawn into the scene rather than shown.
  EXPECT_EQ(hero().plibClip->parent(), run->mainContentClip.get());
  EXPECT_EQ(run->mainContentClip->parent(), nullptr);
  EXPECT_EQ(hero().wx, -64);
  EXPECT_EQ(hero().wy, 600);
  ASSERT_TRUE(run->particles.liveEffects);
  EXPECT_TRUE(run->particles.liveEffects->empty());
}

TEST_F(RunLoopTest, TheWorldUpgradeSetsTheDepthAndTheLookAndTheHeroStartsTwoHundredAboveTheFloor) {
  struct Case {
    int upgrade, depth;
    bool toxic;
  };
  const Case cases[] = {{PlibShop::NOTHING, 800, false}, {PlibShop::SHALLOW, 600, false},
                        {PlibShop::DEEP, 1000, false},   {PlibShop::MAYHEM, 800, false},
                        {PlibShop::TOXIC, 800, true}};
  // The runs follow one another on the same objects, so each start has to set the depth anew: 600
  // for one run must not linger when the next wants 1000. The hero's height follows from it, 400
  // in the shallow sea and 800 in the deep one.
  for (const Case& c : cases) {
    shop().equippedAwesome = c.upgrade;
    start();
    EXPECT_EQ(bg().waterDepth, c.depth) << c.upgrade;
    EXPECT_EQ(bg().toxic, c.toxic) << c.upgrade;
    EXPECT_EQ(hero().wy, c.depth - 200) << c.upgrade;
  }
}

TEST_F(RunLoopTest, ThePhotoIsMadeBlackOnceAndKeptByLaterRuns) {
  EXPECT_FALSE(run->photoForPaper);
  start();
  auto photo = run->photoForPaper;
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width(), 192);
  EXPECT_EQ(photo->height(), 145);
  EXPECT_FALSE(photo->transparent());
  EXPECT_EQ(photo->getPixel32(0, 0), 0xFF000000u);
  EXPECT_EQ(photo->getPixel32(191, 144), 0xFF000000u);
  photo->setPixel32(5, 5, 0xFF123456u);  // stands for a photo taken in that run
  start();
  // The same bitmap object must come back, pixels included, because a photo taken in one run has
  // to outlive the start of the next.
  EXPECT_EQ(run->photoForPaper, photo);
  EXPECT_EQ(photo->getPixel32(5, 5), 0xFF123456u);
}

TEST_F(RunLoopTest, ThePointerIsHeldOnlyBetweenDownAndUpWhileTheRunListens) {
  start();
  stage->pointerDown(300, 200);
  EXPECT_TRUE(run->mouseDown);
  stage->pointerUp(300, 200);
  EXPECT_FALSE(run->mouseDown);
  // Entering the run again leaves one pair of handlers, which cleanUp removes.
  start();
  // Two starts are followed by a single cleanUp. Had the second start added handlers on top of the
  // first pair, one would still be listening and the press below would set mouseDown.
  run->cleanUp();
  stage->pointerDown(300, 200);
  EXPECT_FALSE(run->mouseDown);
}

// ---- Steering ----

TEST_F(RunLoopTest, EachControlMethodTurnsByItsOwnInputs) {
  // With the jetpack method, space or the mouse turns the nose up, and letting go turns it down
  // only under water. With the plane method only the arrows count, and right wins when both are
  // held.
  struct Case {
    int method;
    bool space, mouse, right, left, underWater;
    int direction;  // expected turn: -1 nose up, +1 nose down, 0 none
  };
  const int J = DrubbleMain::JEPACKCONTROLS, P = DrubbleMain::PLANELOOPYCONTROLS;
  const Case cases[] = {
      {J, true, false, false, false, true, -1},  {J, false, true, false, false, true, -1},
      {J, true, false, false, false, false, -1}, {J, false, false, false, false, true, 1},
      {J, false, false, false, false, false, 0}, {J, false, false, true, false, false, 0},
      {J, false, false, false, true, true, 1},   {P, false, false, true, false, true, 1},
      {P, false, false, false, true, true, -1},  {P, false, false, true, true, false, 1},
      {P, false, true, false, false, true, 0},   {P, true, false, false, false, true, 0},
      {P, false, false, false, false, true, 0},
  };
  start();
  for (const Case& c : cases) {
    tg.parts().key->clearKeys();
    if (c.space) stage->keyDown(Key::SPACE);
    if (c.right) stage->keyDown(Key::RIGHT);
    if (c.left) stage->keyDown(Key::LEFT);
    run->mouseDown = c.mouse;
    run->controlMethod = c.method;
    YourPlib& p = hero();
    // A place well inside the water and a heading of 0 make the heading after steer() equal to the
    // turn alone.
    p.wx = 100;
    p.wy = 300;
    p.d_ = 800;
    p.underWater = c.underWater;
    p.setHeading(0);
    run->steer();
    // A turn is 4 degrees under water and 8 in the air, so space with the jetpack method gives -4
    // below the surface and -8 above it.
    const int step = c.underWater ? 4 : 8;
    EXPECT_EQ(p.heading(), c.direction * step)
        << "method " << c.method << " space " << c.space << " mouse " << c.mouse << " right " << c.right
        << " left " << c.left << " under " << c.underWater;
  }
}

// ---- The tick ----

TEST_F(RunLoopTest, TheHeadStartPushesUntilItsDistanceIsReached) {
  // The tick counts are the target divided by 0.35, rounded up. For 75 m, 214 ticks reach 74.9 and
  // the 215th reaches 75.25.
  struct Case {
    std::array<bool, 5> owned;
    int target, ticks;
  };
  // Level swimming makes 0.1 m a tick and the push 0.25 m more: 0.35 m a tick until the target.
  const Case cases[] = {{{true, false, false, false, false}, 75, 215},
                        {{false, true, false, false, false}, 150, 429},
                        {{true, true, false, false, false}, 225, 643}};
  for (const Case& c : cases) {
    shop().ownedBlastUpgrades = c.owned;
    run->controlMethod = DrubbleMain::PLANELOOPYCONTROLS;  // nothing held: it swims level
    start();
    int pushed = 0;
    // The limit of 1000 ends the loop if the push never stops; the longest case needs 643 ticks.
    while (run->headStart != 0 && pushed < 1000) {
      const double wx = hero().wx, d = run->distance;
      run->update();
      // The push is switched off in the tick after the target was passed. That tick is left out of
      // the count and of the speed checks, since it no longer moves at the pushed rate.
      if (run->headStart == 0) break;
      ++pushed;
      EXPECT_NEAR(hero().wx - wx, 35, 1e-9);
      EXPECT_NEAR(run->distance - d, 0.35, 1e-9);
    }
    EXPECT_EQ(pushed, c.ticks) << c.target;
    EXPECT_GE(run->distance, c.target);
    // The hero still has all its lives here, so the pushed metres count as travelled whole, just
    // like swum ones.
    EXPECT_NEAR(run->distanceWhole, run->distance, 1e-9);
    // Over: the fish swims on at its own speed.
    const double wx = hero().wx, d = run->distance;
    run->update();
    EXPECT_NEAR(hero().wx - wx, 10, 1e-9);
    EXPECT_NEAR(run->distance - d, 0.1, 1e-9);
  }
}

TEST_F(RunLoopTest, DistanceIsCountedForTheLookTheHeroHasAndShownWithTheCoins) {
  run->controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  start();
  // The order matters: index lives - 1 picks the counter, so one life left counts for the eye, two
  // for the half fish and three for the whole one.
  double* counters[] = {&run->distanceEye, &run->distanceHalf, &run->distanceWhole};
  for (int lives = 3; lives >= 1; --lives) {
    hero().lives = lives;
    double before[3] = {*counters[0], *counters[1], *counters[2]};
    // The speed is read before the tick because the distance grows by a hundredth of it: 10 units
    // make 0.1 m.
    const double vx = hero().vx, total = run->distance;
    run->update();
    EXPECT_NEAR(run->distance - total, vx / 100, 1e-12);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(*counters[i] - before[i], i == lives - 1 ? vx / 100 : 0, 1e-12) << lives << " " << i;
  }
  run->coins = 1234;
  // The tick adds its 0.1 m before the text is written, so 56.99 becomes 57.09 and shows as 57m.
  run->distance = 56.99;
  run->update();
  EXPECT_EQ(coinsText->text(), "1234");
  EXPECT_EQ(distanceText->text(), "57m");
  // The distance missions are tested in the same tick.
  run->distance = 999.95;
  // 999.95 is just short of the mission's 1000 m, and this tick's own 0.1 m carries it over.
  run->update();
  EXPECT_TRUE(accomplished(PlibStats::TRAVEL1K));
}

TEST_F(RunLoopTest, TheCameraFollowsTheHeroInTheSameTickAndNeverMovesLeft) {
  run->controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  start();
  EXPECT_EQ(bg().xPos, 0);
  double lastX = 0;
  for (int t = 0; t < 40; ++t) {
    run->update();
    // The hero starts at -64, so the view stays at 0 until the hero has passed 128, and then keeps
    // it 128 from the left edge.
    EXPECT_EQ(bg().xPos, std::max(lastX, hero().wx - 128)) << t;
    // The view is 410 high, so its top may go no lower than 800 - 410 = 390. At the start 600 -
    // 200 = 400 is held to that.
    EXPECT_EQ(bg().yPos, std::clamp(hero().wy - 200, -410.0, 800.0 - 410)) << t;
    lastX = bg().xPos;
  }
  EXPECT_GT(lastX, 0);
  // Thrown backwards and up by a hazard: the view holds its x and follows the y.
  YourPlib& p = hero();
  p.lostControl = true;
  p.mustLeaveWater = true;
  p.lostControlVx = -30;
  p.lostControlVy = -15;
  for (int t = 0; t < 10; ++t) {
    run->update();
    EXPECT_EQ(bg().xPos, lastX) << t;
    EXPECT_EQ(bg().yPos, std::clamp(p.wy - 200, -410.0, 390.0)) << t;
  }
  // Shows that the hero really was carried left of its usual place in the view, without which the
  // held x above would prove nothing.
  EXPECT_LT(p.wx - 128, lastX);
}

TEST_F(RunLoopTest, TheWaterIsSampledOneTickInFour) {
  start();
  YourPlib& p = hero();
  p.wx = 300;
  p.vx = 10;
  p.vy = -4;
  p.wy = lineAtHero() - 5;
  // Asked only to forget earlier sounds: each later call answers for the splashes since the one
  // before it.
  splashSounded();
  run->waterEntryAndExit();
  EXPECT_FALSE(p.underWater);
  // A sample sets the delay to 3, the next three calls count it down to 0 without looking at the
  // water, and the call after that samples again.
  EXPECT_EQ(p.waterStateDelayCount, 3);
  EXPECT_EQ(p.vy, -6);  // the leap's kick
  EXPECT_TRUE(splashSounded());

  // A dip under the line between two samples goes unnoticed.
  p.wy = lineAtHero() + 30;
  for (int wsd : {2, 1, 0}) {
    run->waterEntryAndExit();
    EXPECT_FALSE(p.underWater);
    EXPECT_EQ(p.waterStateDelayCount, wsd);
  }
  EXPECT_FALSE(splashSounded());
  // The fourth call samples again: back out above the line, no change, no splash.
  p.wy = lineAtHero() - 5;
  run->waterEntryAndExit();
  EXPECT_FALSE(p.underWater);
  EXPECT_EQ(p.waterStateDelayCount, 3);
  EXPECT_FALSE(splashSounded());
  EXPECT_EQ(p.vy, -6);

  // Sampled below the line: in again with a splash, and no kick on the way down.
  for (int i = 0; i < 3; ++i) run->waterEntryAndExit();
  p.wy = lineAtHero() + 1;
  p.vy = 5;
  run->waterEntryAndExit();
  EXPECT_TRUE(p.underWater);
  EXPECT_EQ(p.vy, 5);
  EXPECT_TRUE(splashSounded());
}

// splash() remembers its last direction, -1 for out and 1 for in, and pushes the water only when
// the sign of vy differs from it. After start() the memory is 0, so the first splash counts either
// way. The sound plays regardless.
TEST_F(RunLoopTest, OnlySplashesThatAlternateInDirectionDisturbTheSurface) {
  start();
  YourPlib& p = hero();
  p.wx = 300;
  p.vx = 10;
  auto& nodes = run->waterSurfaceSim->nodes;
  const int node = bg().getWaterNode(300) + 1;  // one further on while moving forward
  ASSERT_GE(node, 0);
  ASSERT_LT(node, 15);
  auto liveDrops = [&] {
    return std::count_if(bg().splashes.begin(), bg().splashes.end(), [](const WaterDroplet& d) { return d.live; });
  };
  struct Step {
    double vx, vy;
    bool pushed;
    int dirAfter;
  };
  const Step steps[] = {
      {10, -4, true, -1},  // out
      {10, -3, false, -1},  // out again: the same direction
      {10, 6, true, 1},    // in
      {10, 2, false, 1},   // in again
      {10, 0, false, 1},   // level: pushes nothing
      {10, -2, true, -1},  // out
      {-10, 3, true, 1},   // in, moving backwards: the node under the hero
  };
  for (const Step& s : steps) {
    p.vx = s.vx;
    p.vy = s.vy;
    const int n = s.vx > 0 ? node : node - 1;
    std::vector<double> before;
    for (auto& w : nodes) before.push_back(w.velocity);
    // Old droplets are put out first, so any live one afterwards was thrown by this very splash.
    for (auto& d : bg().splashes) d.live = false;
    splashSounded();
    run->splash();
    EXPECT_TRUE(splashSounded()) << s.vy;
    for (int i = 0; i < 15; ++i) {
      // The push is one and a half times the vertical speed, given to one node only: vy -4 adds -6
      // and vy 6 adds 9. All other nodes must keep their velocity exactly.
      const double expected = before[size_t(i)] + (s.pushed && i == n ? s.vy * 1.5 : 0);
      EXPECT_DOUBLE_EQ(nodes[size_t(i)].velocity, expected) << s.vy << " node " << i;
    }
    EXPECT_EQ(liveDrops() > 0, s.pushed) << s.vy;
    EXPECT_EQ(run->lastPlibSplashDir, s.dirAfter) << s.vy;
  }
}

TEST_F(RunLoopTest, ASplashPastTheEndOfTheSurfacePushesNothingButStillSounds) {
  start();
  YourPlib& p = hero();
  p.vx = 10;
  p.vy = -5;
  // There are 15 nodes, 0 to 14, and moving forward aims one further on, so this place asks for
  // node 15.
  p.wx = bg().xPos + 14 * bg().waterSimNodeDistance + 1;  // node 14, and one further is off the list
  std::vector<double> before;
  for (auto& w : run->waterSurfaceSim->nodes) before.push_back(w.velocity);
  splashSounded();
  run->splash();
  EXPECT_TRUE(splashSounded());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(run->waterSurfaceSim->nodes[i].velocity, before[i]);
  // The direction is not remembered when nothing was pushed, so the next splash that does hit a
  // node can still disturb it in either direction.
  EXPECT_EQ(run->lastPlibSplashDir, 0);
  for (auto& d : bg().splashes) EXPECT_FALSE(d.live);
}

TEST_F(RunLoopTest, TheTrailFollowsTheTailUntilBloodFollowsTheFish) {
  start();
  YourPlib& p = hero();
  p.wx = 200;
  p.wy = 400;
  p.plibClip->setX(200);
  p.plibClip->setY(400);
  p.setHeading(30);
  BGRenderer& b = bg();
  const rt::Point away{-1, -1};

  b.doTrailBubble = 2;
  b.trailBubblePos = away;
  run->updateTrailBubbles();
  EXPECT_EQ(b.doTrailBubble, 1);
  // While the countdown is above zero no sprite is due, so the place is left alone; it is set only
  // in the tick that brings the countdown to zero.
  EXPECT_EQ(b.trailBubblePos.x, -1);

  run->updateTrailBubbles();
  EXPECT_EQ(b.doTrailBubble, 0);
  // The tail lies 24 units behind the fish along its heading. At 30 degrees that is 20.78 to the
  // left and 12 up, so about (179.22, 388).
  EXPECT_NEAR(b.trailBubblePos.x, 200 - 24 * std::cos(M_PI / 6), 1e-9);
  EXPECT_NEAR(b.trailBubblePos.y, 400 - 12, 1e-9);
  EXPECT_FALSE(b.bloodTrail);

  // Once a life is lost the trail turns to blood, placed on the fish and counted down twice as fast.
  p.lives = 2;
  b.doTrailBubble = 1;
  run->updateTrailBubbles();
  EXPECT_TRUE(b.bloodTrail);
  EXPECT_EQ(b.trailBubblePos.x, 200);
  EXPECT_EQ(b.trailBubblePos.y, 400);
  b.doTrailBubble = 5;
  run->updateTrailBubbles();
  EXPECT_EQ(b.doTrailBubble, 3);

  // Out of the water or dead: the countdown is set to 2-4 instead.
  for (int i = 0; i < 50; ++i) {
    const bool dead = i % 2 == 0;  // dead under water, or alive in the air
    p.killed = dead;
    p.underWater = dead;
    // A countdown this far below zero would let the renderer bear a sprite at once. Lifting it to
    // at least 2 on every such tick keeps the trail from growing in the air or after death.
    b.doTrailBubble = -7;
    run->updateTrailBubbles();
    EXPECT_GE(b.doTrailBubble, 2);
    EXPECT_LE(b.doTrailBubble, 4);
  }
}

TEST_F(RunLoopTest, ThePhotoIsSnappedWhenItsCountdownRunsOutAroundTheHero) {
  run->controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  start();
  // The hero enters from left of the view, and the photo reaches 96 to its left. Thirty ticks
  // bring it to its steady place, 128 from the edge, so the window starts at 128 - 96 = 32.
  for (int t = 0; t < 30; ++t) run->update();
  auto photo = run->photoForPaper;
  run->takePhotoIn = 3;
  run->update();
  run->update();
  EXPECT_EQ(run->takePhotoIn, 1);
  EXPECT_EQ(photo->getPixel32(96, 72), 0xFF000000u);
  run->update();
  // The new wait is drawn again after each photo, so a long run replaces its picture from time to
  // time.
  EXPECT_GE(run->takePhotoIn, 900);
  EXPECT_LT(run->takePhotoIn, 2100);

  // The photo is the view's 192 x 145 window with the hero at (96, 72).
  rt::BitmapData view(620, 410, false, 0xFF000000);
  // The scene is drawn afresh into a bitmap of the view's size, and the photo has to match it with
  // the window's corner moved to (cx, cy).
  view.draw(*bg().containerClip, {}, {}, true);
  const int cx = int(hero().wx - bg().xPos - 96), cy = int(hero().wy - bg().yPos - 72);
  ASSERT_GE(cx, 0);
  ASSERT_GE(cy, 0);
  int differing = 0, nonBlack = 0;
  for (int y = 0; y < 145; y += 8)
    for (int x = 0; x < 192; x += 8) {
      const uint32_t a = photo->getPixel32(x, y), v = view.getPixel32(x + cx, y + cy);
      differing += a != v;
      nonBlack += a != 0xFF000000u;
    }
  EXPECT_EQ(differing, 0);
  // Two black pictures would also agree, so enough of the 19 * 24 = 456 sampled pixels must show
  // something.
  EXPECT_GT(nonBlack, 100);
}

TEST_F(RunLoopTest, AScheduledPhotoWaitsWhileTheHeroIsDead) {
  start();
  run->takePhotoIn = 2;
  hero().killed = true;
  for (int t = 0; t < 10; ++t) run->update();
  // A living hero would have used up the 2 on the second tick, so the unchanged number shows that
  // the countdown itself stands still.
  EXPECT_EQ(run->takePhotoIn, 2);
  EXPECT_EQ(run->photoForPaper->getPixel32(96, 72), 0xFF000000u);
}

TEST_F(RunLoopTest, FortyFiveTicksAfterDeathTheRunEndsAndIsBanked) {
  run->controlMethod = DrubbleMain::PLANELOOPYCONTROLS;
  shop().totalCoins = 10;
  stats().totalCoins = 500;
  stats().totalDistance = 7000;
  start();
  run->startGame();
  for (int t = 0; t < 100; ++t) run->update();
  run->coins = 37;
  run->update();
  const double metres = run->distance;
  const std::string shown = distanceText->text();
  // With a single life left, one hit is enough to kill.
  hero().lives = 1;
  hero().registerHit();
  ASSERT_TRUE(hero().killed);

  for (int t = 1; t < 44; ++t) {
    const double x = bg().xPos;
    run->update();
    EXPECT_TRUE(run->gameAttached()) << t;
    // After 43 ticks the countdown is at 2. The tick with the mission checks below makes it 1, and
    // the next one ends the run.
    EXPECT_EQ(run->deadCountDown, 45 - t) << t;
    EXPECT_GT(bg().xPos, x) << "the scene scrolls on";
    EXPECT_FALSE(hero().plibClip->visible());
  }
  EXPECT_EQ(run->distance, metres);
  EXPECT_EQ(distanceText->text(), shown);
  // Nor are the distance and coin missions tested any more.
  run->distance = 1000;
  run->coins = 100;
  run->update();
  EXPECT_FALSE(accomplished(PlibStats::TRAVEL1K));
  EXPECT_FALSE(accomplished(PlibStats::COLLECT100COINS));
  // Put back before the last tick, because the run banks whatever distance and coins it holds at
  // that moment.
  run->distance = metres;
  run->coins = 40;  // a coin credited during the countdown counts  // a coin credited during the countdown counts
  // Nothing is paid out while the countdown runs; the shop still holds its old 10 coins with one
  // tick to go.
  EXPECT_EQ(shop().totalCoins, 10);
  EXPECT_TRUE(run->gameAttached());
  EXPECT_EQ(run->deadCountDown, 1);
  run->update();
  EXPECT_FALSE(run->gameAttached());
  // The 40 coins go to both totals, 10 + 40 in the shop and 500 + 40 in the statistics, while the
  // distance is added in whole metres, its fraction cut off.
  EXPECT_EQ(shop().totalCoins, 50);
  EXPECT_EQ(stats().totalCoins, 540);
  EXPECT_EQ(stats().totalDistance, 7000 + int(metres));
}

}  // namespace
