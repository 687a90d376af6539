/*
 * Checks the hero's own rules for turning, moving and taking hits by calling rotatePlib, update
 * and registerHit directly, with one update standing for one tick. Most tests put the hero
 * somewhere with placed() and then set by hand the fields that a run or a hazard would set, such
 * as underWater or lostControl. Headings are in degrees with nose up negative, and y grows
 * downwards, so a negative vy rises. Missions, shop and run counters belong to the fixture's game
 * and outlive a new hero, so tests that need them fresh between cases call resetAll().
 */
#include <cmath>
#include <string>

#include "RunFixture.h"
#include "general/Trig.h"

namespace {

// ---- Set-up ----

TEST_F(HeroTest, StartsBehindTheLineDeepInTheWaterSwimmingAhead) {
  // makeHero() has already called init once; the second call below shows that init itself restores
  // the add-on flag.
  makeHero();
  plib.addOnActive = false;  // left over from a run that lost its add-on
  plib.init(*container, START);
  EXPECT_EQ(plib.wx, -64);
  EXPECT_EQ(plib.wy, START);
  EXPECT_EQ(plib.vx, 10);
  EXPECT_EQ(plib.vy, 0);
  EXPECT_EQ(plib.heading(), 0);
  EXPECT_EQ(plib.lives, 3);
  EXPECT_TRUE(plib.underWater);
  EXPECT_FALSE(plib.killed);
  EXPECT_TRUE(plib.addOnActive);
  ASSERT_TRUE(plib.plibClip);
  EXPECT_EQ(plib.plibClip->parent(), container.get());
  EXPECT_EQ(plib.plibClip->x(), -64);
  EXPECT_EQ(plib.plibClip->y(), START);
  EXPECT_EQ(plib.plibClip->currentFrame(), 1);
  ASSERT_TRUE(addons());
  EXPECT_EQ(addons()->currentFrame(), 1);
  EXPECT_TRUE(missionPops().missionPopQueue.empty());
}

// The skin's number picks the clip by name, and add-on n shows on frame n + 1 of the "addons"
// clip. A mission of 0 in the table means that none may be won.
TEST_F(HeroTest, WearsTheEquippedSkinAndAddOnAndWinsItsStartingMission) {
  struct Case {
    int skin, addOn, mission;
  };
  const Case cases[] = {
      {PlibShop::STANDARDPLIB, PlibShop::JAW, PlibStats::STARTWITHJAW},
      {PlibShop::RAMBOPLIB, PlibShop::GREASE, PlibStats::STARTWITHOIL},
      {PlibShop::HELLPLIB, PlibShop::FIN, PlibStats::STARTWITHSHARKFIN},
      {PlibShop::METALPLIB, PlibShop::MAGNET, PlibStats::STARTWITHMAGNET},
      {PlibShop::ZOMBIEPLIB, PlibShop::HELMET, PlibStats::STARTWITHHELMET},
      {PlibShop::BONESPLIB, PlibShop::NOTHING, 0},
  };
  for (const Case& c : cases) {
    // Without this the mission won by one case would still be counted in the next.
    resetAll();
    shop().equippedPlib = c.skin;
    shop().equippedAddOn = c.addOn;
    makeHero();
    ASSERT_TRUE(plib.plibClip->definition()) << c.skin;
    EXPECT_EQ(plib.plibClip->definition()->name, "plib" + std::to_string(c.skin));
    ASSERT_TRUE(addons()) << c.skin;
    EXPECT_EQ(addons()->currentFrame(), c.addOn + 1) << c.skin;
    // Counts over all missions, so a start that wins its own mission and another one as well fails
    // too.
    int awarded = 0;
    for (int m = 1; m <= PlibStats::MISSIONCOUNT; ++m) awarded += accomplished(m);
    EXPECT_EQ(awarded, c.mission ? 1 : 0) << c.skin;
    if (c.mission) {
      EXPECT_TRUE(accomplished(c.mission)) << c.skin;
    }
  }
}

// ---- Turning ----

TEST_F(HeroTest, TurningWaitsUntilTheStartLineIsPassed) {
  makeHero();
  // rotatePlib takes no depth and update() is what stores it in d_, so it is set by hand for the
  // turns made before the first update.
  plib.d_ = DEPTH;
  // Without a head start the first seven ticks are at -64, -54, ..., -4.
  for (int tick = 0; tick < 7; ++tick) {
    EXPECT_LT(plib.wx, 0);
    plib.rotatePlib(-1);
    EXPECT_FALSE(plib.r);
    plib.update(DEPTH);
  }
  EXPECT_EQ(plib.heading(), 0);
  // Seven steps of 10 from -64 give 6, the first position past the line, and the next turn is
  // taken.
  EXPECT_NEAR(plib.wx, 6, 1e-9);
  plib.rotatePlib(-1);
  EXPECT_TRUE(plib.r);
  EXPECT_EQ(plib.heading(), -4);
}

// The floor refuses only nose-down turns and the limit is strict: at exactly 80 above the floor
// the turn is still allowed. The flag r tells whether a turn was taken, so it stays false after a
// refusal.
TEST_F(HeroTest, TurningIsRefusedNearTheFloorAndWhileHeld) {
  struct Case {
    const char* what;
    double wy;
    bool held;
    int direction;
    double heading;
  };
  const Case cases[] = {
      {"nose down within 80 of the floor", DEPTH - 79, false, 1, 0},
      {"nose up within 80 of the floor", DEPTH - 79, false, -1, -4},
      {"nose down just outside 80", DEPTH - 80, false, 1, 4},
      {"held by a hazard", 300, true, -1, 0},
  };
  for (const Case& c : cases) {
    placed(100, c.wy, 10, 0, 0);
    plib.lostControl = c.held;
    plib.rotatePlib(c.direction);
    EXPECT_EQ(plib.heading(), c.heading) << c.what;
    EXPECT_EQ(plib.r, c.heading != 0) << c.what;
  }
}

// The limit is tested on the heading before the step: 58 is still under 60 and goes to 62, while
// 60 and 62 stay put. Turning back from the limit is allowed, as 60 to 56 shows.
TEST_F(HeroTest, UnderWaterThePlayerCannotSteerBeyondSixtyDegrees) {
  struct Case {
    double from;
    int direction;
    double to;
  };
  // Steps of 4; the last allowed step may pass the limit by up to 4 degrees.
  const Case cases[] = {{56, 1, 60}, {58, 1, 62}, {60, 1, 60}, {62, 1, 62}, {-56, -1, -60},
                        {-58, -1, -62}, {-60, -1, -60}, {60, -1, 56}, {-60, 1, -56}};
  for (const Case& c : cases) {
    placed(100, 300, 10, 0, c.from);
    plib.rotatePlib(c.direction);
    EXPECT_EQ(plib.heading(), c.to) << c.from << " " << c.direction;
  }
  // Held down for a while, the heading settles at the limit.
  placed(100, 300, 10, 0, 0);
  // Fifteen steps of 4 reach 60 exactly, and the other fifteen are refused.
  for (int i = 0; i < 30; ++i) plib.rotatePlib(1);
  EXPECT_EQ(plib.heading(), 60);
}

// A step in the air is 8 degrees. rotatedOutOfWater is a net count: nose up adds the 8 and nose
// down takes it off again.
TEST_F(HeroTest, InTheAirItTurnsTwiceAsFastWithoutLimitAndCountsNoseUpDegrees) {
  placed(100, 0, 10, -5, -60, false);
  plib.rotatePlib(-1);
  EXPECT_EQ(plib.heading(), -68);
  EXPECT_EQ(plib.rotatedOutOfWater, 8);
  plib.rotatePlib(1);
  EXPECT_EQ(plib.heading(), -60);
  EXPECT_EQ(plib.rotatedOutOfWater, 0);
  // Over the top: -180 and 180 are the same heading; it wraps.
  plib.setHeading(-176);
  // -176 - 8 = -184, which wraps to 176.
  plib.rotatePlib(-1);
  EXPECT_EQ(plib.heading(), 176);
}

// At 8 degrees a step, 22 steps make 176 and fall short of a somersault, while 23 make 184. The
// triple is still missing at 101 steps, 808 degrees, and comes at 102, 816 degrees.
TEST_F(HeroTest, SomersaultAfterTwentyThreeNoseUpStepsTripleAfterOneHundredAndTwo) {
  placed(100, 0, 10, -5, 0, false);
  for (int i = 1; i <= 102; ++i) {
    plib.rotatePlib(-1);
    EXPECT_EQ(accomplished(PlibStats::SOMERSAULT), i >= 23) << i;
    EXPECT_EQ(accomplished(PlibStats::TRIPLESOMERSAULT), i >= 102) << i;
  }
  EXPECT_EQ(plib.rotatedOutOfWater, 816);
}

TEST_F(HeroTest, NoseDownTurningAndABriefDipUndoSomersaultProgress) {
  placed(100, 0, 10, -5, 0, false);
  // 22 steps make 176; the one back and the one forward after them end at 176 again, so 24 turns
  // have been made without a somersault.
  for (int i = 0; i < 22; ++i) plib.rotatePlib(-1);
  plib.rotatePlib(1);  // back to 168
  plib.rotatePlib(-1);
  EXPECT_EQ(plib.rotatedOutOfWater, 176);
  EXPECT_FALSE(accomplished(PlibStats::SOMERSAULT));

  plib.underWater = true;  // the run's sampling found it under the line
  plib.update(DEPTH);
  EXPECT_EQ(plib.rotatedOutOfWater, 0);
  plib.underWater = false;
  // Had the 176 survived the dip, the first of these steps would have won the mission. Instead the
  // full 23 are needed again.
  for (int i = 0; i < 22; ++i) plib.rotatePlib(-1);
  EXPECT_FALSE(accomplished(PlibStats::SOMERSAULT));
  plib.rotatePlib(-1);
  EXPECT_TRUE(accomplished(PlibStats::SOMERSAULT));
}

// ---- Movement ----

TEST_F(HeroTest, SwimmingSteersAThirdOfTheWayToItsHeading) {
  placed(-64, START, 10, 0, 30);
  plib.update(DEPTH);
  // vx += (10 cos 30 - 10) / 3, vy += (10 sin 30 - 0) / 3.
  EXPECT_NEAR(plib.vx, 9.553418012614795, 1e-12);
  EXPECT_NEAR(plib.vy, 1.6666666666666663, 1e-12);
  // The position moves by the velocity just steered, not the old one: -64 + 9.5534 = -54.4466, and
  // 600 + 1.6667 = 601.6667.
  EXPECT_NEAR(plib.wx, -54.4465819873852, 1e-12);
  EXPECT_NEAR(plib.wy, 601.6666666666666, 1e-12);
  EXPECT_EQ(plib.heading(), 30);
  EXPECT_EQ(plib.plibClip->x(), plib.wx);
  EXPECT_EQ(plib.plibClip->y(), plib.wy);
  EXPECT_EQ(plib.d_, DEPTH);

  // Held steady it cruises at speed 10 along its heading.
  plib.setHeading(-30);
  // Each tick closes a third of the gap to the target velocity, so after 60 ticks about (2/3)^60,
  // or 3e-11, of it is left, well inside the tolerance.
  for (int i = 0; i < 60; ++i) plib.update(DEPTH);
  EXPECT_NEAR(plib.vx, 10 * std::cos(M_PI / 6), 1e-9);
  EXPECT_NEAR(plib.vy, -5, 1e-9);
  EXPECT_EQ(plib.heading(), -30);
}

TEST_F(HeroTest, ASteepDiveLiftsTheNoseKeepingMomentumAndDampingTheFall) {
  // Beyond 60 degrees under water the tick turns the nose up by 8 and does not steer: vx stays,
  // and vy is multiplied by 0.95, so 8 becomes 7.6 and then 7.22. The second tick still corrects
  // because 62 is over the limit, and it lands on 54.
  placed(100, 300, 5, 8, 70);
  plib.update(DEPTH);
  EXPECT_EQ(plib.heading(), 62);
  EXPECT_EQ(plib.vx, 5);
  EXPECT_NEAR(plib.vy, 7.6, 1e-12);
  EXPECT_NEAR(plib.wy, 307.6, 1e-12);
  plib.update(DEPTH);
  EXPECT_EQ(plib.heading(), 54);
  EXPECT_NEAR(plib.vy, 7.22, 1e-12);
  // Back in range: ordinary steering again.
  plib.update(DEPTH);
  EXPECT_EQ(plib.heading(), 54);
}

TEST_F(HeroTest, NearTheFloorTheFishTurnsUpAndIsSteeredHard) {
  struct Case {
    const char* what;
    double wy, heading;
    double heading2, vx, vy;
  };
  // The expected values below are worked out with Trig, so it is set up before the table.
  Trig::setup();
  // The vx that ordinary steering gives at heading -10: a third of the way from 10 to 10 cos -10.
  const double third = 10 + (10 * Trig::getCos(-10) - 10) / 3;
  const Case cases[] = {
      // Within 50: nose up 8, then steer halfway to -8 and damp: vx += (10 cos -8 - 10) / 2,
      // vy = (10 sin -8) / 2 * 0.95.
      {"within 50, level", DEPTH - 40, 0, -8, 9.951340343707852, -0.6610722295603129},
      // Within 50 but already heading up by more than 8: ordinary steering.
      {"within 50, heading up", DEPTH - 40, -10, -10, third, 10 * Trig::getSin(-10) / 3},
      // Between 80 and 50: ordinary steering.
      {"within 80, level", DEPTH - 60, 0, 0, 10, 0},
  };
  for (const Case& c : cases) {
    placed(100, c.wy, 10, 0, c.heading);
    plib.update(DEPTH);
    EXPECT_EQ(plib.heading(), c.heading2) << c.what;
    EXPECT_NEAR(plib.vx, c.vx, 1e-12) << c.what;
    EXPECT_NEAR(plib.vy, c.vy, 1e-12) << c.what;
  }
  // A steep dive near the floor is corrected and steered hard at once.
  placed(100, DEPTH - 70, 10, 0, 70);
  // At 70 above the floor a level fish is steered as usual, but a steep one is not. The nose goes
  // from 70 to 62 first, and the halfway steering then aims along the new heading; the same dive
  // in deep water would have kept its vx.
  plib.update(DEPTH);
  EXPECT_EQ(plib.heading(), 62);
  EXPECT_NEAR(plib.vx, 10 + (10 * Trig::getCos(62) - 10) / 2, 1e-12);
  EXPECT_NEAR(plib.vy, 10 * Trig::getSin(62) / 2 * 0.95, 1e-12);
}

// The nose turns away from level, 8 degrees a tick: ten ticks take it from -100 to -180, and
// fifteen more bring it round to 60, where the correction stops.
TEST_F(HeroTest, ASteepNoseUpEntryLoopsBackwardsUntilSixtyDegrees) {
  placed(100, 300, 0, 0, -100);
  std::vector<double> headings;
  for (int i = 0; i < 40; ++i) {
    plib.update(DEPTH);
    headings.push_back(plib.heading());
  }
  // -108, ..., -180, then 172, 164, ..., 60: counter-clockwise through the back, never through 0.
  EXPECT_EQ(headings[0], -108);
  EXPECT_EQ(headings[9], -180);
  EXPECT_EQ(headings[10], 172);
  EXPECT_EQ(headings[24], 60);
  for (size_t i = 1; i < 25; ++i) {
    // The wrap makes one difference negative: -180 - 172 = -352, and adding 360 gives the true
    // step of 8.
    double step = headings[i - 1] - headings[i];
    if (step < 0) step += 360;
    EXPECT_EQ(step, 8) << i;
  }
  for (size_t i = 25; i < headings.size(); ++i) EXPECT_EQ(headings[i], 60) << i;
}

// Gravity adds 0.5 to vy, or 0.25 for a falling fish with wings. After that the nose dips by 4 if
// the fish is falling, did not turn this tick and heads between -90 and 60, both ends excluded.
// The dip may overshoot, so 59 becomes 63.
TEST_F(HeroTest, FlyingFallsUnderGravityAndDipsItsNose) {
  struct Case {
    const char* what;
    bool wings, turned;
    double vy, heading;
    double vy2, heading2;
  };
  const Case cases[] = {
      {"rising keeps its nose", false, false, -5, -30, -4.5, -30},
      {"falling dips", false, false, 1, 0, 1.5, 4},
      {"falling with wings", true, false, 1, 0, 1.25, 4},
      {"turned this tick", false, true, 1, 0, 1.5, 0},
      {"at sixty", false, false, 1, 60, 1.5, 60},
      {"just under sixty", false, false, 1, 59, 1.5, 63},
      {"straight up", false, false, 1, -90, 1.5, -90},
      {"just past straight up", false, false, 1, -89, 1.5, -85},
      {"upside down", false, false, 1, 120, 1.5, 120},
      // Gravity first: a fish at the top of its leap starts falling in this tick.
      {"at the top", false, false, -0.25, 0, 0.25, 4},
  };
  for (const Case& c : cases) {
    // Also clears the run's timeOutOfWater, which each case expects to be exactly 1 after its
    // single tick.
    resetAll();
    tg.run().plibWings = c.wings;
    placed(100, 0, 10, c.vy, c.heading, false);
    // Set after placed(), which builds a new hero and would lose it.
    plib.r = c.turned;
    plib.update(DEPTH);
    EXPECT_NEAR(plib.vy, c.vy2, 1e-12) << c.what;
    EXPECT_EQ(plib.heading(), c.heading2) << c.what;
    // The hero starts at y = 0, so its new y equals the new vy: gravity is applied before the
    // move.
    EXPECT_NEAR(plib.wy, c.vy2, 1e-12) << c.what;
    EXPECT_EQ(plib.wx, 110) << c.what;
    // The update uses up the turn flag, so a turn holds off the dip for one tick only.
    EXPECT_FALSE(plib.r) << c.what;
    EXPECT_EQ(tg.run().timeOutOfWater, 1) << c.what;
  }
}

TEST_F(HeroTest, TimeOutOfWaterAddsUpOverLeapsToTheTenSecondMission) {
  placed(100, 0, 10, 0, 0, false);
  int out = 0;
  for (int leap = 0; leap < 3; ++leap) {
    plib.underWater = false;
    // Three leaps of 101 ticks make 303, and the 301st tick out falls late in the third. No single
    // leap is long enough to win alone.
    for (int t = 0; t < 101; ++t) {
      plib.update(DEPTH);
      ++out;
      // Won on the tick that takes the run's total past 300, in the third leap.
      EXPECT_EQ(accomplished(PlibStats::TENSECSOUTOFWATER), out > 300) << leap << " " << t;
    }
    plib.underWater = true;
    // Time under water neither adds to the total nor clears it, unlike the somersault count, which
    // a dip resets.
    for (int t = 0; t < 20; ++t) plib.update(DEPTH);
  }
  EXPECT_EQ(tg.run().timeOutOfWater, 303);

  // 300 ticks are not enough: it takes more than ten seconds.
  resetAll();
  placed(100, 0, 10, 0, 0, false);
  for (int t = 0; t < 300; ++t) plib.update(DEPTH);
  EXPECT_FALSE(accomplished(PlibStats::TENSECSOUTOFWATER));
  plib.update(DEPTH);
  EXPECT_TRUE(accomplished(PlibStats::TENSECSOUTOFWATER));
}

TEST_F(HeroTest, AHeldFishMovesAsImposedAndTurnsUntilReleased) {
  // While held, the hero takes the imposed velocity as its own and spins 12 degrees a tick;
  // steering, turning by the player and the invulnerability countdown all stand still.
  placed(100, 300, 10, 0, 0);
  plib.hitCountDown = 10;
  plib.lostControl = true;
  plib.lostControlCountdown = 2;
  plib.lostControlVx = 3;
  plib.lostControlVy = -2;
  plib.plibClip->setVisible(false);  // a hazard may hide it

  plib.rotatePlib(-1);  // refused while held
  plib.update(DEPTH);
  EXPECT_EQ(plib.vx, 3);
  EXPECT_EQ(plib.vy, -2);
  EXPECT_EQ(plib.wx, 103);
  EXPECT_EQ(plib.wy, 298);
  EXPECT_EQ(plib.heading(), 12);
  EXPECT_TRUE(plib.lostControl);
  EXPECT_EQ(plib.lostControlCountdown, 1);
  EXPECT_EQ(plib.hitCountDown, 10);  // invulnerability waits
  EXPECT_FALSE(plib.plibClip->visible());

  // The countdown reaches 0 in this tick, but the imposed move and spin are still applied in it: x
  // goes from 103 to 106 and the heading from 12 to 24. Release also shows the clip again.
  plib.update(DEPTH);
  EXPECT_FALSE(plib.lostControl);
  EXPECT_EQ(plib.lostControlCountdown, 0);
  EXPECT_EQ(plib.heading(), 24);
  EXPECT_EQ(plib.wx, 106);
  EXPECT_TRUE(plib.plibClip->visible());
  EXPECT_EQ(plib.hitCountDown, 10);

  // Free again: it swims and the countdown runs.
  plib.update(DEPTH);
  EXPECT_EQ(plib.hitCountDown, 9);
  // Steering starts from the imposed vx of 3 that the hold left behind, not from the speed before
  // the hold.
  EXPECT_NEAR(plib.vx, 3 + (10 * Trig::getCos(24) - 3) / 3, 1e-12);
}

// With mustLeaveWater set, the countdown stays at 1 for as long as underWater is true, however
// many ticks pass. Ten ticks at -20 carry the hero from 300 to 100.
TEST_F(HeroTest, AFishThatMustLeaveTheWaterIsHeldUntilItIsOut) {
  placed(100, 300, 10, 0, 0);
  plib.lostControl = true;
  plib.mustLeaveWater = true;
  plib.lostControlCountdown = 1;
  plib.lostControlVx = 0;
  plib.lostControlVy = -20;
  for (int i = 0; i < 10; ++i) plib.update(DEPTH);
  EXPECT_TRUE(plib.lostControl);
  EXPECT_EQ(plib.lostControlCountdown, 1);
  EXPECT_EQ(plib.wy, 100);
  // update() does not work this out from the position, so the test says it. The next tick releases
  // the hero after one more imposed move, to 80.
  plib.underWater = false;
  plib.update(DEPTH);
  EXPECT_FALSE(plib.lostControl);
  EXPECT_EQ(plib.wy, 80);
}

// Only the sideways speed survives death. vy is cleared before the move, so y stays at 300, and
// although the hero is out of the water there is no gravity, no dip and no counting of air time.
TEST_F(HeroTest, AKilledFishDriftsOnUnseenAtItsLastSpeed) {
  placed(100, 300, 7, 4, 30, false);
  plib.killed = true;
  plib.rotatedOutOfWater = 50;
  plib.update(DEPTH);
  EXPECT_EQ(plib.wx, 107);
  EXPECT_EQ(plib.wy, 300);
  EXPECT_EQ(plib.vy, 0);
  EXPECT_EQ(plib.heading(), 30);
  EXPECT_FALSE(plib.plibClip->visible());
  EXPECT_EQ(plib.plibClip->x(), 107);
  EXPECT_EQ(tg.run().timeOutOfWater, 0);
  EXPECT_EQ(plib.rotatedOutOfWater, 50);
}

TEST_F(HeroTest, InvulnerabilityFlickersOnOddCountsAndEndsShown) {
  placed(100, 300, 10, 0, 0);
  // The count goes down before the clip is shown or hidden, so a count of 4 begins with a hidden
  // 3.
  plib.hitCountDown = 4;
  std::vector<bool> shown;
  for (int i = 0; i < 5; ++i) {
    plib.update(DEPTH);
    shown.push_back(plib.plibClip->visible());
  }
  // Counts 3, 2, 1, 0, 0.
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, true}));
  EXPECT_EQ(plib.hitCountDown, 0);
}

// ---- Hits ----

// Hits the hero, then lets its invulnerability run out as if the ticks had passed.
void hitAndRecover(YourPlib& plib) {
  plib.registerHit();
  // Cleared by hand because a hit leaves 90 ticks in which further hits are ignored.
  plib.hitCountDown = 0;
}

// The body's frame follows the damage: 1 with three lives, 2 with two and 3 with the last one. The
// add-on outlasts the first lost life and goes with the second.
TEST_F(HeroTest, TwoHitsCostALifeEachAndTheThirdKills) {
  shop().equippedAddOn = PlibShop::MAGNET;
  placed(100, 300, 10, 0, 0);
  plib.registerHit();
  EXPECT_EQ(plib.lives, 2);
  EXPECT_EQ(plib.hitCountDown, 90);
  EXPECT_EQ(plib.plibClip->currentFrame(), 2);
  EXPECT_TRUE(plib.addOnActive);
  ASSERT_TRUE(addons());
  EXPECT_EQ(addons()->currentFrame(), PlibShop::MAGNET + 1);

  plib.registerHit();  // invulnerable
  EXPECT_EQ(plib.lives, 2);
  EXPECT_EQ(plib.hitCountDown, 90);

  plib.hitCountDown = 0;
  plib.registerHit();
  EXPECT_EQ(plib.lives, 1);
  EXPECT_EQ(plib.plibClip->currentFrame(), 3);
  EXPECT_FALSE(plib.addOnActive);  // the eyeball carries no add-on
  ASSERT_TRUE(addons());
  EXPECT_EQ(addons()->currentFrame(), 1);
  EXPECT_FALSE(plib.killed);

  plib.registerHit();  // invulnerable eyeball
  EXPECT_FALSE(plib.killed);
  plib.hitCountDown = 0;
  plib.registerHit();
  EXPECT_TRUE(plib.killed);
  // The fatal hit sets killed and leaves lives at 1, so death has to be read from killed and not
  // from a life count of 0.
  EXPECT_EQ(plib.lives, 1);
}

// The helmet is spent in place of a life, but the hit still gives the usual 90 ticks of
// invulnerability. Three plain hits are then left.
TEST_F(HeroTest, TheHelmetTakesTheFirstHitSoTheFourthKills) {
  shop().equippedAddOn = PlibShop::HELMET;
  placed(100, 300, 10, 0, 0);
  plib.registerHit();
  EXPECT_EQ(plib.lives, 3);
  EXPECT_EQ(plib.hitCountDown, 90);
  EXPECT_FALSE(plib.addOnActive);
  EXPECT_EQ(addons()->currentFrame(), 1);
  EXPECT_EQ(plib.plibClip->currentFrame(), 1);
  // The whole fish stays whole through its invulnerability.
  for (int i = 0; i < 89; ++i) {
    plib.update(DEPTH);
    plib.registerHit();
  }
  EXPECT_EQ(plib.lives, 3);
  plib.update(DEPTH);
  EXPECT_EQ(plib.hitCountDown, 0);

  hitAndRecover(plib);
  EXPECT_EQ(plib.lives, 2);
  hitAndRecover(plib);
  EXPECT_EQ(plib.lives, 1);
  EXPECT_FALSE(plib.killed);
  hitAndRecover(plib);
  EXPECT_TRUE(plib.killed);
}

TEST_F(HeroTest, TheOilWearsAfterTheFirstLostLifeAndGoesAfterTheSecond) {
  shop().equippedAddOn = PlibShop::GREASE;
  placed(100, 300, 10, 0, 0);
  ASSERT_TRUE(addons());
  auto grease = addons()->child<rt::MovieClip>("grease");
  ASSERT_TRUE(grease);
  EXPECT_EQ(grease->currentFrame(), 1);
  hitAndRecover(plib);
  EXPECT_EQ(plib.lives, 2);
  // Looked up again because the hit moves the body to another frame, which may hold other child
  // clips.
  grease = addons()->child<rt::MovieClip>("grease");
  ASSERT_TRUE(grease);
  EXPECT_EQ(grease->currentFrame(), 2);
  EXPECT_TRUE(plib.addOnActive);
  hitAndRecover(plib);
  EXPECT_EQ(plib.lives, 1);
  EXPECT_FALSE(plib.addOnActive);
  EXPECT_EQ(addons()->currentFrame(), 1);
}

// The hero has one life and a helmet, so an ordinary hit would cost it one or the other. In the
// head start a hit only raises hitCountDown to 2 if it is lower, so 0 becomes 2 and 40 stays 40.
TEST_F(HeroTest, DuringTheHeadStartAHitOnlyFlickers) {
  tg.run().headStart = 75;
  shop().equippedAddOn = PlibShop::HELMET;
  placed(100, 300, 10, 0, 0);
  plib.lives = 1;
  plib.registerHit();
  EXPECT_EQ(plib.hitCountDown, 2);
  EXPECT_FALSE(plib.killed);
  EXPECT_TRUE(plib.addOnActive);
  // A longer invulnerability set by a section is kept.
  plib.hitCountDown = 40;
  plib.registerHit();
  EXPECT_EQ(plib.hitCountDown, 40);
  plib.update(DEPTH);
  plib.update(DEPTH);
  plib.hitCountDown = 0;
  plib.registerHit();
  EXPECT_EQ(plib.hitCountDown, 2);
  // The 2 drops to 1, an odd count, which hides the fish for a single tick; the next update
  // reaches 0 and shows it again.
  plib.update(DEPTH);
  EXPECT_FALSE(plib.plibClip->visible());
  plib.update(DEPTH);
  EXPECT_TRUE(plib.plibClip->visible());
  EXPECT_EQ(plib.lives, 1);
  EXPECT_FALSE(plib.killed);
}

}  // namespace
