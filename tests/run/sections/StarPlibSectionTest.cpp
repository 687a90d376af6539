/*
 * Checks how starfish are laid out, drift, bite the hero, get eaten by the jaw and leave their
 * section. A test makes a section in the fixture's run, pins its random layout down where exact
 * points matter, and drives it tick by tick. Contact needs two ticks: a starfish coming into the
 * window first takes just its clip, so the hero is kept away for one tick and put on it for the
 * next. Results are read from the hero, the clips, the missions and the run's count of eaten
 * starfish.
 */
#include <cmath>
#include <set>

#include "run/sections/SectionFixture.h"
#include "run/StarPlibSection.h"

namespace {

class StarfishTest : public SectionTest {
 protected:
  StarfishTest() : SectionTest(5) {}

 protected:
  // A section holding one still starfish at (x, y); its drift and spin are stopped.
  StarPlibSectionItem& oneStill(StarPlibSection& s, int x, int y, int count = 1) {
    s.init(VIEWX, VIEWY, DEPTH);
    // count must not exceed what init laid out, because a longer list would be filled with null
    // items that the loop dereferences. A layout may have as few as four, so asking for five
    // depends on the fixture's seed.
    keepItems<StarPlibSectionItem>(s, count, x, y);
    for (auto& it : s.sectionItems) {
      auto& star = static_cast<StarPlibSectionItem&>(*it);
      star.worldX = x;
      star.worldY = y;
      // The change speeds must be zero as well as the speeds, or the starfish would pick up
      // movement again on a later tick.
      star.vX = star.vY = star.vR = 0;
      star.vXChangeSpeed = star.vYChangeSpeed = star.vRChangeSpeed = 0;
      star.r = 12;
    }
    return static_cast<StarPlibSectionItem&>(*s.sectionItems[0]);
  }
};

TEST_F(StarfishTest, LaysFourToNineStarfishAheadWithinTheirDepthsAndEndsHalfAViewPastTheLast) {
  for (int depth : {600, 800, 1000}) {
    std::set<int> counts;
    bool shallowest = false, deepest = false;
    for (int seed = 1; seed <= 300; ++seed) {
      random().seed(uint64_t(seed));
      StarPlibSection s(ctx());
      s.init(VIEWX, VIEWY, depth);
      ASSERT_GE(s.sectionItems.size(), 4u);
      ASSERT_LE(s.sectionItems.size(), 9u);
      counts.insert(int(s.sectionItems.size()));
      // The first starfish is measured from the view's right edge, 1000 + 620 = 1620, so it lies
      // from 1740 to 1958; each later one is measured from its neighbour.
      double prev = VIEWX + 620;
      for (size_t i = 0; i < s.sectionItems.size(); ++i) {
        const SectionItem& it = *s.sectionItems[i];
        const double hi = i == 0 ? 99 + 239 : 239;  // the first also takes the start's 0 to 99
        EXPECT_GE(it.worldX - prev, 120) << depth << " seed " << seed;
        EXPECT_LE(it.worldX - prev, hi) << depth << " seed " << seed;
        prev = it.worldX;
        EXPECT_GE(it.worldY, 220);
        EXPECT_LE(it.worldY, depth - 200);
        shallowest |= it.worldY == 220;
        deepest |= it.worldY == depth - 200;
        EXPECT_TRUE(it.live);
        EXPECT_FALSE(it.clip);
      }
      EXPECT_EQ(s.sectionEnd, s.sectionItems.back()->worldX + 310);
      EXPECT_EQ(s.sectionType, GameSection::STARFISH);
    }
    // Six different counts mean that each number from 4 to 9 came up, as the bounds above exclude
    // others.
    EXPECT_EQ(counts.size(), 6u) << depth;
    EXPECT_TRUE(shallowest && deepest) << depth;  // both limits bind
  }
}

TEST_F(StarfishTest, DriftsAndSpinsWithinTheStarfishRanges) {
  for (int seed = 1; seed <= 200; ++seed) {
    random().seed(uint64_t(seed));
    StarPlibSection s(ctx());
    s.init(VIEWX, VIEWY, DEPTH);
    for (auto& it : s.sectionItems) {
      auto& star = static_cast<StarPlibSectionItem&>(*it);
      EXPECT_GE(star.r, -30);
      EXPECT_LT(star.r, 30);
      EXPECT_GE(star.maxVR, 2);
      EXPECT_LT(star.maxVR, 5);
      EXPECT_LE(std::fabs(star.vR), star.maxVR);
      EXPECT_GE(star.vRChangeSpeed, 0.05);
      EXPECT_LT(star.vRChangeSpeed, 0.15);
      EXPECT_GE(star.maxVX, 2);
      EXPECT_LT(star.maxVX, 5);
    }
  }
  // It moves by its speeds, whole units, and spins.
  StarPlibSection s(ctx());
  s.init(VIEWX, VIEWY, DEPTH);
  auto& star = keepItems<StarPlibSectionItem>(s, 1, 1200, 400);
  // The change speeds stay as laid out here, so the exact sums also show that the tick moves the
  // starfish by the speeds set, before a change to them tells.
  star.vX = -1.5;
  star.vY = 2.5;
  star.vR = 3;
  const double r0 = star.r;
  hero.wx = 0;
  tick(s);
  EXPECT_EQ(star.worldX, 1198);  // 1198.5 truncated
  EXPECT_EQ(star.worldY, 402);
  EXPECT_DOUBLE_EQ(star.r, r0 + 3);
}

TEST_F(StarfishTest, BitesOnlyTheUnprotectedEyeballStrictlyWithinFortyUnits) {
  struct Case {
    int lives, hitCountDown;
    bool killed;
    double dx, dy;
    bool bitten;
  };
  // The reach is tested on each axis, not as a distance: 39.9 off on both is about 56 units away
  // and still bites, while exactly 40 on one does not. The last four rows stand on the starfish
  // and are spared by spare lives, by protection or by being dead already.
  const Case cases[] = {
      {1, 0, false, 0, 0, true},        {1, 0, false, 39.9, -39.9, true}, {1, 0, false, -39.9, 39.9, true},
      {1, 0, false, 40, 0, false},      {1, 0, false, 0, -40, false},     {1, 0, false, -40, 0, false},
      {2, 0, false, 0, 0, false},       {3, 0, false, 0, 0, false},       {1, 1, false, 0, 0, false},
      {1, 0, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "lives " << c.lives << " protected " << c.hitCountDown << " killed "
                                      << c.killed << " at " << c.dx << "," << c.dy);
    resetAll();
    SetUp();
    StarPlibSection s(ctx());
    auto& star = oneStill(s, 1200, 400);
    hero.wx = 0;  // far away while the starfish takes its clip
    tick(s);
    ASSERT_TRUE(star.clip);
    hero.lives = c.lives;
    hero.hitCountDown = c.hitCountDown;
    hero.killed = c.killed;
    if (c.lives == 1) hero.addOnActive = false;
    hero.wx = 1200 + c.dx;
    hero.wy = 400 + c.dy;
    const size_t fx = effects();
    tick(s);
    if (c.bitten) {
      EXPECT_TRUE(hero.killed);
      EXPECT_TRUE(hero.lostControl);
      EXPECT_EQ(hero.lostControlCountdown, 30);
      EXPECT_EQ(hero.lostControlVx, 0);
      EXPECT_EQ(hero.lostControlVy, 0);
      EXPECT_FALSE(hero.mustLeaveWater);
      // The bite moves the hero to a fixed offset from the starfish, 1200 + 16 and 400 + 8,
      // wherever within reach it was.
      EXPECT_EQ(hero.wx, 1216);
      EXPECT_EQ(hero.wy, 408);
      EXPECT_FALSE(hero.plibClip->visible());
      EXPECT_TRUE(accomplished(PlibStats::KILLEDBYSTARFISH));
      EXPECT_TRUE(sounded("chomp"));
      EXPECT_EQ(star.clip->currentFrame(), StarPlibSection::CLAMPED);
      EXPECT_EQ(effects(), fx + 1);
      EXPECT_TRUE(star.live);  // it drifts on, clamped
    } else {
      EXPECT_EQ(hero.killed, c.killed);
      EXPECT_FALSE(hero.lostControl);
      EXPECT_EQ(hero.lives, c.lives);
      EXPECT_FALSE(sounded("chomp"));
      EXPECT_EQ(star.clip->currentFrame(), StarPlibSection::DRIFTING);
      EXPECT_EQ(effects(), fx);
      EXPECT_EQ(star.clip->x(), 1200);
      EXPECT_EQ(star.clip->y(), 400);
      EXPECT_DOUBLE_EQ(star.clip->rotation(), 12);
    }
  }
}

TEST_F(StarfishTest, ACatchingStarfishBitesNoMoreAndHasNoBiteBeforeItHasAClip) {
  StarPlibSection s(ctx());
  auto& star = oneStill(s, 1200, 400);
  hero.lives = 1;
  hero.addOnActive = false;
  hero.wx = 1200;
  hero.wy = 400;
  tick(s);  // first tick in the window: it only takes its clip
  EXPECT_FALSE(hero.killed);
  ASSERT_TRUE(star.clip);
  EXPECT_EQ(clipsNamed(*container, "StarPlib"), 1);
  tick(s);
  EXPECT_TRUE(hero.killed);
  // A clamped starfish meets a second fish as if it were not there.
  hero.killed = false;
  hero.lostControl = false;
  // The bite left the hero at 1216, 408, still within forty units, so distance is not what spares
  // it here.
  tick(s);
  EXPECT_FALSE(hero.killed);
  EXPECT_FALSE(hero.lostControl);
}

TEST_F(StarfishTest, TheMetalJawEatsStarfishWithAnyLivesLeftAndFiveEarnTheMission) {
  struct Case {
    int lives, hitCountDown;
  };
  // The last case shows that a hit countdown, which stops a starfish from biting, does not stop
  // the jaw from eating.
  for (const Case c : {Case{3, 0}, Case{2, 0}, Case{3, 60}}) {
    SCOPED_TRACE(::testing::Message() << "lives " << c.lives << " protected " << c.hitCountDown);
    resetAll();
    SetUp();
    shop().equippedAddOn = PlibShop::JAW;
    StarPlibSection s(ctx());
    auto& star = oneStill(s, 1200, 400);
    hero.wx = 0;
    tick(s);
    hero.lives = c.lives;
    hero.hitCountDown = c.hitCountDown;
    hero.wx = 1210;
    hero.wy = 390;
    const size_t fx = effects();
    tick(s);
    // Eaten: nothing happens to the fish, the starfish shows its clamped look, puffs smoke and is done.
    EXPECT_EQ(hero.lives, c.lives);
    EXPECT_EQ(hero.hitCountDown, c.hitCountDown);
    EXPECT_FALSE(hero.killed);
    EXPECT_FALSE(hero.lostControl);
    EXPECT_EQ(hero.wx, 1210);
    EXPECT_TRUE(hero.plibClip->visible());
    EXPECT_FALSE(sounded("chomp"));
    EXPECT_EQ(effects(), fx + 1);
    EXPECT_FALSE(star.live);
    ASSERT_TRUE(star.clip);
    EXPECT_EQ(star.clip->currentFrame(), StarPlibSection::CLAMPED);
    EXPECT_EQ(run->starfishEaten, 1);
    // Next tick it leaves the section and its clip goes back to the pool, out of the container.
    tick(s);
    EXPECT_TRUE(s.sectionItems.empty());
    EXPECT_EQ(clipsNamed(*container, "StarPlib"), 0);
    EXPECT_EQ(s.clipPool.size(), 1u);
    // The pooled clip is back on frame 1, so the next starfish to take it does not appear clamped.
    EXPECT_EQ(s.clipPool.back()->currentFrame(), 1);
  }
  // Five in one run earn "Eat 5 Startfish"; four do not.
  resetAll();
  SetUp();
  shop().equippedAddOn = PlibShop::JAW;
  StarPlibSection s(ctx());
  oneStill(s, 1200, 400, 5);
  hero.wx = 0;
  tick(s);
  ASSERT_EQ(clipsNamed(*container, "StarPlib"), 5);
  hero.wx = 1200;
  hero.wy = 400;
  run->starfishEaten = -1;  // one short, so the last one is the fifth
  // The five lie on one point and are eaten in a single tick: -1 + 5 = 4, which is below the
  // mission's five.
  tick(s);
  EXPECT_EQ(run->starfishEaten, 4);
  EXPECT_FALSE(accomplished(PlibStats::EAT5STARFISH));
  // The count belongs to the run, not to a section, so one starfish of a second section takes it
  // from 4 to 5.
  StarPlibSection more(ctx());
  oneStill(more, 1200, 400);
  hero.wx = 0;
  tick(more);
  hero.wx = 1200;
  tick(more);
  EXPECT_EQ(run->starfishEaten, 5);
  EXPECT_TRUE(accomplished(PlibStats::EAT5STARFISH));
}

TEST_F(StarfishTest, AJawThatNoLongerWorksLeavesTheBiteAsItIs) {
  // On the last life the add-on is gone: the starfish kills the eyeball.
  shop().equippedAddOn = PlibShop::JAW;
  StarPlibSection s(ctx());
  auto& star = oneStill(s, 1200, 400);
  hero.wx = 0;
  tick(s);
  hero.lives = 1;
  // The jaw is still equipped in the shop; the hero's own flag is what turns it off and makes the
  // contact a bite.
  hero.addOnActive = false;
  hero.wx = 1200;
  hero.wy = 400;
  tick(s);
  EXPECT_TRUE(hero.killed);
  EXPECT_TRUE(star.live);
  EXPECT_EQ(run->starfishEaten, 0);
  EXPECT_TRUE(accomplished(PlibStats::KILLEDBYSTARFISH));
}

TEST_F(StarfishTest, ShowsStarfishOnlyInsideItsWindowAndRetiresThemFarBehind) {
  struct Case {
    double x, y;
    bool shown, stays;
  };
  // With the view at 1000, 390 the window runs from 930 to 1690 across and 320 to 870 down, ends
  // excluded: 931 is drawn, 930 is not. Retirement happens on the left: at 776 a starfish waits
  // unseen, at 775 it is gone, while one too far right, above or below stays.
  const Case cases[] = {
      {VIEWX - 69, 400, true, true},          {VIEWX - 70, 400, false, true},
      {VIEWX - 224, 400, false, true},        {VIEWX - 225, 400, false, false},
      {VIEWX + 620 + 69, 400, true, true},    {VIEWX + 620 + 70, 400, false, true},
      {1200, VIEWY - 69, true, true},         {1200, VIEWY - 70, false, true},
      {1200, VIEWY + 410 + 69, true, true},   {1200, VIEWY + 410 + 70, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    StarPlibSection s(ctx());
    auto& star = oneStill(s, int(c.x), int(c.y));
    hero.wx = 0;
    tick(s);
    EXPECT_EQ(clipsNamed(*container, "StarPlib"), c.shown ? 1 : 0);
    EXPECT_EQ(s.sectionItems.size(), c.stays ? 1u : 0u);
    // A retired starfish is destroyed within that same tick, so star may be read only where it
    // stays.
    if (c.stays) {
      EXPECT_EQ(bool(star.clip), c.shown);
    }
    // The cases share one container; kill takes this section's clips out so that the next count
    // starts from zero.
    s.kill();
  }
}

TEST_F(StarfishTest, EndsOnceTheViewHasPassedItsEnd) {
  StarPlibSection s(ctx());
  s.init(VIEWX, VIEWY, DEPTH);
  tick(s, s.sectionEnd);
  EXPECT_TRUE(s.live);
  tick(s, s.sectionEnd + 1);
  EXPECT_FALSE(s.live);
}

}  // namespace
