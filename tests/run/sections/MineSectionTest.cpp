/*
 * Checks mine sections and the drift that moves their mines. Most tests clear a section's random
 * layout, place mines by hand, put the hero or the view somewhere and run an update, then read the
 * result from the items left, the hero's lives, the live effects and the container's clips. The
 * layout and drift set-up tests instead draw from seeded random numbers and compare the extremes
 * they saw with the expected ranges. The drift rules are tried directly on a WanderingDrift,
 * without a section.
 */
#include <cmath>

#include "run/MineSection.h"
#include "run/WanderingDrift.h"
#include "run/sections/SectionFixture.h"

namespace {

using Mines = Probe<MineSection>;

// Call section() before mineAt() or tick(), as mines is null until then. Calling it again replaces
// the section but does not clear the container, so tests that loop over cases do that themselves.
class MineTest : public SectionTest {
 protected:
  // A mine section holding hand-placed mines that do not drift.
  Mines& section() {
    mines = std::make_shared<Mines>(ctx());
    mines->init(0, 0, DEPTH);
    mines->sectionItems.clear();
    // The end that init set belonged to the mines just cleared. A far one keeps the view from
    // passing it at the positions used here.
    mines->sectionEnd = 100000;
    return *mines;
  }
  MineSectionItem& mineAt(int x, int y) {
    // The reference is to the section's own item, so use it only while the section still holds
    // that mine.
    auto& m = mines->add<MineSectionItem>(x, y);
    return m;  // every drift speed and push 0: it stays put
  }
  // With the view at 0, 0 a mine is shown for x from -79 to 619 and y from -79 to 409, which
  // covers the hand-placed mines of the tests that use the defaults.
  void tick(double viewX = 0, double viewY = 0) { mines->update(*container, viewX, viewY, hero); }
  std::shared_ptr<Mines> mines;
};

// The reach is a square, not a circle: each axis is compared by itself and 48 still counts. So
// (48, 48) hits although it is about 68 away, while (48.5, 0) misses.
TEST_F(MineTest, ExplodesWithin48OfItsHitPoint) {
  // The hit point is (x + 35, y + 33).
  struct Case {
    double dx, dy;
    bool hit;
  } cases[] = {{0, 0, true},      {48, 48, true},    {-48, -48, true}, {48.5, 0, false},
               {0, 48.5, false},  {-48.5, 0, false}, {0, -48.5, false}, {48, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    // The cases share one fixture. Lives lost, protection, effects or clips left by one case would
    // spoil the counts of the next.
    resetAll();
    run->particles.init();
    hero.lives = 3;
    hero.hitCountDown = 0;
    container->removeChildren();
    auto& s = section();
    mineAt(200, 200);
    heroAt(235 + c.dx, 233 + c.dy);
    tick();
    EXPECT_EQ(s.sectionItems.size(), c.hit ? 0u : 1u);
    EXPECT_EQ(hero.lives, c.hit ? 2 : 3);
    EXPECT_EQ(effects(), c.hit ? 3u : 0u);  // smoke, explosion and the hero's bits
    EXPECT_EQ(container->numChildren(), c.hit ? 0 : 1);
  }
}

TEST_F(MineTest, EffectsStartAtTheMinesCentre) {
  section();
  mineAt(200, 200);
  heroAt(235, 233).hitCountDown = 5;  // protected: only the mine's own effects
  tick();
  ASSERT_EQ(effects(), 2u);
  // Each effect's images start around the centre, 35 right of and 35 below the mine's corner.
  for (auto& e : *run->particles.liveEffects) {
    // The means below divide by the number of images.
    ASSERT_FALSE(e->xPoses.empty());
    double sx = 0, sy = 0;
    for (size_t i = 0; i < e->xPoses.size(); ++i) {
      sx += e->xPoses[i];
      sy += e->yPoses[i];
    }
    // The mean of an effect's image positions stands for where it started; anything from 175 to
    // 295 passes.
    EXPECT_NEAR(sx / e->xPoses.size(), 235, 60);
    EXPECT_NEAR(sy / e->yPoses.size(), 235, 60);
  }
}

TEST_F(MineTest, HitIgnoresProtectionAndTheMineIsGone) {
  section();
  mineAt(200, 200);
  heroAt(235, 233).hitCountDown = 40;
  tick();
  EXPECT_TRUE(mines->sectionItems.empty());
  EXPECT_EQ(hero.lives, 3);  // protected: the hit cost nothing
  EXPECT_EQ(effects(), 2u);
  EXPECT_FALSE(accomplished(PlibStats::KILLEDBYMINE));
}

TEST_F(MineTest, KillingHitAwardsTheMineMission) {
  section();
  mineAt(200, 200);
  // The second mine's hit point is (435, 233), 200 to the right of the first, so the first tick
  // cannot set it off.
  mineAt(400, 200);
  heroAt(235, 233).lives = 1;
  tick();
  EXPECT_TRUE(hero.killed);
  EXPECT_TRUE(accomplished(PlibStats::KILLEDBYMINE));
  // A killed hero sets no mine off.
  heroAt(435, 233);
  tick();
  EXPECT_EQ(mines->sectionItems.size(), 1u);
}

TEST_F(MineTest, ANonKillingHitAwardsNothing) {
  section();
  mineAt(200, 200);
  heroAt(235, 233);
  tick();
  EXPECT_EQ(hero.lives, 2);
  EXPECT_FALSE(accomplished(PlibStats::KILLEDBYMINE));
}

TEST_F(MineTest, ClipFollowsTheMineAndTurnsItsBody) {
  section();
  auto& m = mineAt(300, 200);
  m.vX = -2.5;
  // Bounds far above the speeds, with a push of 0, keep the speeds at -2.5 and 7 for both ticks.
  // The body therefore turns 7 + 7 = 14.
  m.maxVX = 100;
  m.vR = 7;
  m.maxVR = 100;
  heroAt(0, 0);
  tick();
  tick();
  ASSERT_NE(m.clip, nullptr);
  EXPECT_EQ(m.worldX, 294);  // 297.5 stored as 297, then 294.5 as 294
  EXPECT_EQ(m.clip->x(), m.worldX);
  EXPECT_EQ(m.clip->y(), 200);
  auto body = m.clip->getChildByName("mine");
  ASSERT_NE(body, nullptr);
  EXPECT_DOUBLE_EQ(body->rotation(), 14);
}

TEST_F(MineTest, LayoutByDepthAndDensity) {
  struct Case {
    int depth;
    bool dense;
  } cases[] = {{600, false}, {800, false}, {1000, false}, {800, true}, {1000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << (c.dense ? " dense" : ""));
    int fewest = 100, most = 0, lowY = 1 << 30, highY = 0, lowStep = 1 << 30, highStep = 0;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
      random().seed(seed);
      MineSection s(ctx());
      // Must be set before init, which lays the mines. A dense layout also starts another 620
      // further right.
      s.extraMines = c.dense;
      const double viewX = 2000.7;
      s.init(viewX, 123, c.depth);
      const int n = int(s.sectionItems.size());
      fewest = std::min(fewest, n);
      most = std::max(most, n);
      const int firstX = s.sectionItems[0]->worldX;
      // The start's fraction is cut off: 2000 + 620 + 120 = 2740, or 3360 when dense. The first
      // mine lies up to 99 of random gap and 119 of extra step beyond that.
      const int from = 2000 + 620 + (c.dense ? 620 : 0) + 120;
      ASSERT_GE(firstX, from);
      ASSERT_LE(firstX, from + 99 + 119);
      for (int i = 0; i < n; ++i) {
        const auto& m = static_cast<const MineSectionItem&>(*s.sectionItems[size_t(i)]);
        lowY = std::min(lowY, m.worldY);
        highY = std::max(highY, m.worldY);
        EXPECT_TRUE(m.live);
        if (i > 0) {
          const int step = m.worldX - s.sectionItems[size_t(i - 1)]->worldX;
          lowStep = std::min(lowStep, step);
          highStep = std::max(highStep, step);
        }
      }
      EXPECT_EQ(s.sectionEnd, s.sectionItems.back()->worldX + 310);
    }
    if (c.dense) {
      // The counts and the y limits are compared exactly, so the seeds must have drawn both ends
      // of each range. Cutting the 400 seeds down could miss an end and fail without any change to
      // the layout.
      EXPECT_EQ(fewest, 16);
      EXPECT_EQ(most, 16);
    } else {
      EXPECT_EQ(fewest, 8);
      EXPECT_EQ(most, 19);
    }
    EXPECT_EQ(lowY, 120);
    EXPECT_EQ(highY, c.depth - 101);
    // A step of 120 to 239 truncates with the fraction of the start, so 119 to 239 between whole x.
    EXPECT_GE(lowStep, 119);
    EXPECT_LE(highStep, 240);
  }
}

TEST_F(MineTest, DriftSetUpRanges) {
  double minMax = 10, maxMax = 0, minR = 10, maxR = -10, minMaxVR = 10, maxMaxVR = 0, minStepR = 10,
         maxStepR = 0;
  int negative = 0, up = 0;
  constexpr int N = 4000;
  random().seed(5);
  for (int i = 0; i < N; ++i) {
    WanderingDrift d;
    d.setUpDrift(random());
    // Both axes feed one pair of extremes, which gives 8000 samples to come within 0.01 of the
    // ends 2 and 5.
    for (double max : {d.maxVX, d.maxVY}) {
      minMax = std::min(minMax, max);
      maxMax = std::max(maxMax, max);
    }
    ASSERT_LE(std::fabs(d.vX), d.maxVX);
    ASSERT_LE(std::fabs(d.vY), d.maxVY);
    ASSERT_LE(std::fabs(d.vR), d.maxVR);
    // The push is a twentieth of the bound plus a random part below 1: for a bound of 4, from 0.2
    // up to but not including 1.2.
    ASSERT_GE(d.vXChangeSpeed, d.maxVX / 20);
    ASSERT_LT(d.vXChangeSpeed, 1 + d.maxVX / 20);
    ASSERT_TRUE(d.vXChangeDir == 1 || d.vXChangeDir == -1);
    negative += d.vX < 0;
    up += d.vYChangeDir < 0;
    minR = std::min(minR, d.r);
    maxR = std::max(maxR, d.r);
    minMaxVR = std::min(minMaxVR, d.maxVR);
    maxMaxVR = std::max(maxMaxVR, d.maxVR);
    minStepR = std::min(minStepR, d.vRChangeSpeed);
    maxStepR = std::max(maxStepR, d.vRChangeSpeed);
  }
  EXPECT_GE(minMax, 2);
  EXPECT_LT(maxMax, 5);
  EXPECT_LT(minMax, 2.01);
  EXPECT_GT(maxMax, 4.99);
  EXPECT_GE(minR, -1);
  EXPECT_LT(maxR, 1);
  EXPECT_GE(minMaxVR, 1);
  EXPECT_LT(maxMaxVR, 3);
  EXPECT_GE(minStepR, 0.1);
  EXPECT_LT(maxStepR, 0.3);
  // The seed is fixed, so the share is the same on each run; 0.04 allows 1840 to 2160 of the 4000.
  EXPECT_NEAR(double(negative) / N, 0.5, 0.04);
  EXPECT_NEAR(double(up) / N, 0.5, 0.04);
}

// A tick moves by the old speed first and only then changes the speed. In "past bound", x goes
// 1000 + 3.2 to 1003, then 3.2 is over 3, so the push turns and leaves 3.2 - 0.5 = 2.7.
TEST_F(MineTest, DriftTickRules) {
  struct Case {
    const char* name;
    int x, y;
    double vX, maxVX;
    int dirX;
    double stepX;
    double vY, maxVY;
    int dirY;
    double stepY;
    int wantX, wantY;
    double wantVX, wantVY, wantMaxVY;
    int wantDirX, wantDirY;
  } cases[] = {
      // Slow to the right: the fraction is lost, it stays put; slow to the left: a unit a tick.
      {"slow right", 1000, 300, 0.5, 3, 1, 0.1, 0, 3, 1, 0, 1000, 300, 0.6, 0, 3, 1, 1},
      {"slow left", 1000, 300, -0.5, 3, 1, 0.1, 0, 3, 1, 0, 999, 300, -0.4, 0, 3, 1, 1},
      // Past its bound the push turns round before pushing.
      {"past bound", 1000, 300, 3.2, 3, 1, 0.5, -3.5, 3, -1, 0.25, 1003, 296, 2.7, -3.25, 3, -1, 1},
      // Above y = 80 the vertical push turns downwards and the bound shrinks to the damped speed.
      {"near surface", 1000, 85, 0, 3, 1, 0, -10, 4, -1, 0.5, 1000, 75, 0, -5.5, 6, 1, 1},
      {"just below line", 1000, 90, 0, 3, 1, 0, -10, 4, -1, 0.5, 1000, 80, 0, -9.5, 4, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WanderingDrift d;
    d.vX = c.vX;
    d.maxVX = c.maxVX;
    d.vXChangeDir = c.dirX;
    d.vXChangeSpeed = c.stepX;
    d.vY = c.vY;
    d.maxVY = c.maxVY;
    d.vYChangeDir = c.dirY;
    d.vYChangeSpeed = c.stepY;
    d.r = 10;
    d.vR = 2;
    d.maxVR = 3;
    d.vRChangeDir = 1;
    d.vRChangeSpeed = 0.25;
    int x = c.x, y = c.y;
    // The surface rule looks at y after the move. From 85 it reaches 75: the speed is damped from
    // -10 to -6, the bound becomes 6, and the push of 0.5 gives -5.5. From 90 it reaches exactly
    // 80, which is not above the line, so only the ordinary turn applies and the bound stays 4.
    d.advanceDrift(x, y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
    EXPECT_DOUBLE_EQ(d.vX, c.wantVX);
    EXPECT_DOUBLE_EQ(d.vY, c.wantVY);
    EXPECT_DOUBLE_EQ(d.maxVY, c.wantMaxVY);
    EXPECT_EQ(d.vXChangeDir, c.wantDirX);
    EXPECT_EQ(d.vYChangeDir, c.wantDirY);
    // Rotation keeps the same order: 10 + 2 = 12 with the old speed, and only then 2 + 0.25.
    EXPECT_DOUBLE_EQ(d.r, 12);
    EXPECT_DOUBLE_EQ(d.vR, 2.25);
  }
}

TEST_F(MineTest, DriftSwingsAboutZeroWithinItsBoundAndAStep) {
  random().seed(11);
  WanderingDrift d;
  d.setUpDrift(random());
  int x = 100000, y = 500;
  int leftTurns = 0, rightTurns = 0;
  double prev = d.vX;
  for (int t = 0; t < 3000; ++t) {
    d.advanceDrift(x, y);
    y = 500;  // keep it off the surface rule
    // The push turns only once the speed is past its bound, so the speed overshoots by up to a
    // step; the check allows two.
    ASSERT_LE(std::fabs(d.vX), d.maxVX + 2 * d.vXChangeSpeed);
    ASSERT_LE(std::fabs(d.vR), d.maxVR + 2 * d.vRChangeSpeed);
    if (prev < 0 && d.vX >= 0) ++rightTurns;
    if (prev >= 0 && d.vX < 0) ++leftTurns;
    prev = d.vX;
  }
  EXPECT_GT(leftTurns, 5);
  EXPECT_GT(rightTurns, 5);
}

// Only the left side retires mines, and only strictly beyond the margin. At viewX - 80 exactly a
// mine has no clip but stays; one unit further left it is gone. Mines out of view above, below or
// to the right stay, without a clip.
TEST_F(MineTest, WindowRetirementAndPooling) {
  // Window: x strictly between viewX - 80 and viewX + 620, y between viewY - 80 and viewY + 410.
  struct Case {
    int x, y;
    bool clip, stays;
  } cases[] = {{1000 - 79, 300, true, true}, {1000 - 80, 300, false, true}, {1000 - 81, 300, false, false},
               {1619, 300, true, true},      {1620, 300, false, true},      {1100, 100 - 80, false, true},
               {1100, 100 - 79, true, true}, {1100, 509, true, true},       {1100, 510, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // The previous case's clip may still be here, and the child count below must be this case's
    // alone.
    container->removeChildren();
    auto& s = section();
    mineAt(c.x, c.y);
    heroAt(0, 0);
    tick(1000, 100);
    ASSERT_EQ(s.sectionItems.size(), c.stays ? 1u : 0u);
    if (c.stays) {
      EXPECT_EQ(s.sectionItems[0]->clip != nullptr, c.clip);
    }
    EXPECT_EQ(container->numChildren(), c.clip ? 1 : 0);
  }
}

}  // namespace
