/*
 * Checks how seabed anemones catch the hero, hold it, spit it out, and count as evaded once the
 * view has left them behind. Apart from the last test, which examines the random layout, the tests
 * empty a section, place anemones by hand and call its update directly. A hold is shared state:
 * the anemone keeps a flag and a countdown, while the hero carries the speeds it is dragged with.
 * The hold test therefore alternates the hero's update with the section's, in that order.
 */
#include "run/TentieSection.h"
#include "run/sections/SectionFixture.h"

namespace {

using Tenties = Probe<TentieSection>;

class TentieTest : public SectionTest {
 protected:
  // Replaces the fixture's view. From 800, 400 the window runs from 550 to 1670 across and 400 to
  // 1160 down, so an anemone at AX, AY (1000, 768) is in play.
  static constexpr double VIEWX = 800, VIEWY = 400;
  static constexpr int AX = 1000, AY = DEPTH - 32;

  // init sets the section up, then its random items are dropped. The end is put far off because a
  // view beyond it would end the section. A further call replaces the section, so references into
  // the old one must not be used after it.
  Tenties& section() {
    tenties = std::make_shared<Tenties>(ctx());
    tenties->init(0, 0, DEPTH);
    tenties->sectionItems.clear();
    tenties->sectionEnd = 100000;
    return *tenties;
  }
  // The reference survives further additions, since the list owns each anemone through a pointer,
  // but not the anemone's retirement. Set the type before the first tick, which shows the clip at
  // frame type + 1.
  TentieSectionItem& anemoneAt(int x, int y, int type = 0) {
    auto& a = tenties->add<TentieSectionItem>(x, y);
    a.type = type;
    return a;
  }
  // Hides the fixture's tick and leaves out the clips' own tick; the hero moves only where a test
  // calls its update.
  void tick(double viewX = VIEWX, double viewY = VIEWY) { tenties->update(*container, viewX, viewY, hero); }
  // The hit rectangle of a look as the art draws it: centre relative to the origin, and size.
  struct Box {
    double cx, cy, w, h;
  };
  static Box boxOf(int type) {
    auto clip = rt::Library::instance().createClip("TentiesClip");
    clip->gotoAndStop(type + 1);
    auto shape = clip->getChildByName("hitshape");
    return {shape->x(), shape->y(), shape->width(), shape->height()};
  }
  std::shared_ptr<Tenties> tenties;
};

TEST_F(TentieTest, EachLookCatchesWithinItsOwnRectangleBoundsIncluded) {
  for (int type = 0; type < 3; ++type) {
    const Box b = boxOf(type);
    ASSERT_GT(b.w, 0);
    ASSERT_GT(b.h, 0);
    // The shape's position is its centre, so the edges lie half a size away: a centre at 4 and a
    // width of 60 would span 974 to 1034 for an anemone at 1000.
    const double left = AX + b.cx - b.w / 2, right = AX + b.cx + b.w / 2;
    const double top = AY + b.cy - b.h / 2, bottom = AY + b.cy + b.h / 2;
    const double midX = AX + b.cx, midY = AY + b.cy;
    struct Case {
      double x, y;
      bool caught;
    } cases[] = {{left, midY, true},        {right, midY, true},        {midX, top, true},
                 {midX, bottom, true},      {left - 0.5, midY, false},  {right + 0.5, midY, false},
                 {midX, top - 0.5, false},  {midX, bottom + 0.5, false}, {left, top, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "type " << type << " at " << c.x << "," << c.y);
      // One hero serves all the cases, so what a catch changed is put back; otherwise its lives
      // would run out and its protection would carry over.
      hero.lives = 3;
      hero.hitCountDown = 0;
      hero.lostControl = false;
      container->removeChildren();
      section();
      auto& a = anemoneAt(AX, AY, type);
      heroAt(c.x, c.y);
      // One tick is enough: an anemone takes its clip and tests for contact in the same update,
      // unlike a starfish.
      tick();
      EXPECT_EQ(a.gotPlib, c.caught);
      EXPECT_EQ(hero.lives, c.caught ? 2 : 3);
      EXPECT_EQ(hero.lostControl, c.caught);
      ASSERT_NE(a.clip, nullptr);
      EXPECT_EQ(a.clip->currentFrame(), type + 1);
      EXPECT_FALSE(a.clip->getChildByName("hitshape")->visible());
    }
  }
}

TEST_F(TentieTest, HoldThenSpitOutTickByTick) {
  section();
  auto& a = anemoneAt(AX, AY, 0);
  auto& second = anemoneAt(AX + 10, AY, 0);  // a neighbour the held hero drifts through
  const Box b = boxOf(0);
  heroAt(AX + b.cx, AY + b.cy);
  hero.vx = 10;
  hero.underWater = true;
  tick();  // the contact
  ASSERT_TRUE(a.gotPlib);
  EXPECT_EQ(a.spitOutCountDown, 10);
  EXPECT_EQ(hero.lives, 2);
  EXPECT_EQ(hero.hitCountDown, 1);
  EXPECT_DOUBLE_EQ(hero.lostControlVx, 2);
  EXPECT_DOUBLE_EQ(hero.lostControlVy, 1);
  EXPECT_EQ(effects(), 2u);  // smoke at the hero, and its bits

  // The hero moves before the sections every tick, so the hold acts one tick late.
  for (int t = 1; t <= 12; ++t) {
    SCOPED_TRACE(t);
    const double x0 = hero.wx, y0 = hero.wy;
    hero.update(DEPTH);
    tick();
    // The downward speed starts at 1 and gains 0.5 after each move, so tick 1 moves the hero down
    // by 1 and tick 10 by 5.5. The release at the end of tick 10 sets 3 and -20, which first show
    // in the move of tick 11.
    const double wantDx = t <= 10 ? 2 : 3;
    const double wantDy = t <= 10 ? 1 + 0.5 * (t - 1) : -20;
    EXPECT_DOUBLE_EQ(hero.wx - x0, wantDx);
    EXPECT_DOUBLE_EQ(hero.wy - y0, wantDy);
    EXPECT_TRUE(hero.lostControl);
    EXPECT_EQ(hero.lives, 2);  // no second hit lands during the hold
    EXPECT_FALSE(second.gotPlib);
    if (t < 10) {
      EXPECT_TRUE(a.gotPlib);
      EXPECT_EQ(a.spitOutCountDown, 10 - t);
      EXPECT_EQ(hero.hitCountDown, 1);
      EXPECT_EQ(hero.lostControlCountdown, 1);
      EXPECT_FALSE(hero.mustLeaveWater);
    } else {
      // Spat out at the end of tick 10; held until it is out of the water.
      EXPECT_FALSE(a.gotPlib);
      EXPECT_TRUE(hero.mustLeaveWater);
      EXPECT_EQ(hero.lostControlCountdown, 20);
      EXPECT_EQ(hero.hitCountDown, 90);
      EXPECT_DOUBLE_EQ(hero.lostControlVx, 3);
      EXPECT_DOUBLE_EQ(hero.lostControlVy, -20);
    }
  }
  // Out of the water, control comes back; the protection then counts down.
  hero.underWater = false;
  // A single update out of the water returns control although the countdown still stood at 20, and
  // it takes nothing from the protection of 90.
  hero.update(DEPTH);
  EXPECT_FALSE(hero.lostControl);
  EXPECT_EQ(hero.hitCountDown, 90);
}

TEST_F(TentieTest, AProtectedHeroPassesThroughUntouched) {
  section();
  auto& a = anemoneAt(AX, AY, 1);
  const Box b = boxOf(1);
  heroAt(AX + b.cx, AY + b.cy).hitCountDown = 3;
  tick();
  EXPECT_FALSE(a.gotPlib);
  EXPECT_FALSE(hero.lostControl);
  EXPECT_EQ(hero.lives, 3);
  EXPECT_EQ(effects(), 0u);
}

TEST_F(TentieTest, ACatchOnTheLastLifeKillsAndStillHolds) {
  section();
  auto& a = anemoneAt(AX, AY, 2);
  const Box b = boxOf(2);
  heroAt(AX + b.cx, AY + b.cy).lives = 1;
  tick();
  EXPECT_TRUE(hero.killed);
  EXPECT_TRUE(a.gotPlib);
  EXPECT_TRUE(accomplished(PlibStats::KILLEDBYTENTIE));
  // A killed hero is caught by no other anemone.
  auto& b2 = anemoneAt(AX + 600, AY, 2);
  heroAt(AX + 600 + b.cx, AY + b.cy).hitCountDown = 0;
  tick();
  EXPECT_FALSE(b2.gotPlib);
}

TEST_F(TentieTest, ANonKillingCatchAwardsNothing) {
  section();
  anemoneAt(AX, AY, 0);
  const Box b = boxOf(0);
  heroAt(AX + b.cx, AY + b.cy);
  tick();
  EXPECT_EQ(hero.lives, 2);
  EXPECT_FALSE(accomplished(PlibStats::KILLEDBYTENTIE));
}

TEST_F(TentieTest, RetiredAnemonesCountAsEvadedUnlessStillHolding) {
  section();
  anemoneAt(1000, AY);
  auto& holding = anemoneAt(1100, AY);
  auto& released = anemoneAt(1200, AY);
  anemoneAt(1300, AY);
  // The countdown of 100 outlasts the two ticks until this anemone is retired, so it is still
  // holding at that moment.
  holding.gotPlib = true;
  holding.spitOutCountDown = 100;
  released.gotPlib = false;  // caught and let go earlier: counts
  heroAt(0, -5000);
  tick(1000 + 251, VIEWY);  // only the first is past the line (1000 < 1001)
  EXPECT_EQ(run->tentiesEvaded, 1);
  EXPECT_EQ(tenties->sectionItems.size(), 3u);  // the retired one has left the list
  // Each step of the view drops one more anemone: 1100 is below 1351 - 250 = 1101, while 1200 is
  // not.
  tick(1100 + 251, VIEWY);
  EXPECT_EQ(run->tentiesEvaded, 1);  // it still held the hero
  tick(1200 + 251, VIEWY);
  EXPECT_EQ(run->tentiesEvaded, 2);
  EXPECT_FALSE(accomplished(PlibStats::EVADE3TENTIES));
  tick(1300 + 251, VIEWY);
  EXPECT_EQ(run->tentiesEvaded, 3);
  EXPECT_TRUE(accomplished(PlibStats::EVADE3TENTIES));
  EXPECT_TRUE(tenties->sectionItems.empty());
}

TEST_F(TentieTest, RetirementLineAndWindowEdges) {
  // Window: x strictly between viewX - 250 and viewX + 870, y between viewY and viewY + 760.
  struct Case {
    int x, y;
    bool clip, stays;
  } cases[] = {{1000 - 249, 700, true, true},  {1000 - 250, 700, false, true}, {1000 - 251, 700, false, false},
               {1000 + 869, 700, true, true},  {1000 + 870, 700, false, true}, {1100, 100, false, true},
               {1100, 101, true, true},        {1100, 859, true, true},        {1100, 860, false, true}};
  // With the view at 1000 the window's left edge and the retirement line are both 750: 751 is
  // drawn, 750 is neither drawn nor retired, 749 is retired.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    container->removeChildren();
    auto& s = section();
    anemoneAt(c.x, c.y);
    heroAt(0, -5000);
    tick(1000, 100);
    ASSERT_EQ(s.sectionItems.size(), c.stays ? 1u : 0u);
    if (c.stays) {
      EXPECT_EQ(s.sectionItems[0]->clip != nullptr, c.clip);
    }
    EXPECT_EQ(container->numChildren(), c.clip ? 1 : 0);
  }
}

TEST_F(TentieTest, AHighCameraNeitherDrawsNorTestsButStillCounts) {
  section();
  auto& a = anemoneAt(AX, AY, 0);
  const Box b = boxOf(0);
  heroAt(AX + b.cx, AY + b.cy);
  tick(VIEWX, AY - 760);  // the window's lower edge exactly at the anemone: outside
  EXPECT_EQ(a.clip, nullptr);
  EXPECT_FALSE(a.gotPlib);
  EXPECT_EQ(hero.lives, 3);
  // Retirement goes by x alone, so an anemone that was never drawn still counts as evaded.
  tick(AX + 251, 0);
  EXPECT_EQ(run->tentiesEvaded, 1);
}

TEST_F(TentieTest, OilKeepsThemOutOfPlayUntilItIsLost) {
  shop().equippedAddOn = PlibShop::GREASE;
  section();
  auto& ahead = anemoneAt(AX, AY, 0);
  // Far behind the retirement line of 800 - 250 = 550, so without the oil the first tick would
  // retire and count it.
  auto& behind = anemoneAt(100, AY, 0);
  const Box b = boxOf(0);
  heroAt(AX + b.cx, AY + b.cy);
  tick();
  EXPECT_EQ(container->numChildren(), 0);
  EXPECT_FALSE(ahead.gotPlib);
  EXPECT_EQ(hero.lives, 3);
  EXPECT_TRUE(behind.live);  // not even retired
  EXPECT_EQ(run->tentiesEvaded, 0);
  EXPECT_EQ(tenties->sectionItems.size(), 2u);

  // The lives still stand at 3, so the flag alone brings the anemones back; the next tick both
  // catches the hero and retires the one behind.
  hero.addOnActive = false;  // the oil is gone with the last life
  tick();
  EXPECT_EQ(container->numChildren(), 1);
  EXPECT_TRUE(ahead.gotPlib);
  EXPECT_EQ(run->tentiesEvaded, 1);
  EXPECT_EQ(tenties->sectionItems.size(), 1u);
}

TEST_F(TentieTest, PassedSectionEndsButFinishesItsWalk) {
  section();
  auto& a = anemoneAt(AX, AY, 0);
  a.gotPlib = true;
  a.spitOutCountDown = 5;
  // The view at 800 is past an end of 799, so this tick ends the section. The held hero must still
  // get its step: countdown 5 to 4, downward speed 2 to 2.5.
  tenties->sectionEnd = int(VIEWX) - 1;
  heroAt(AX, AY);
  hero.lostControlVy = 2;
  tick();
  EXPECT_FALSE(tenties->live);
  EXPECT_EQ(a.spitOutCountDown, 4);
  EXPECT_DOUBLE_EQ(hero.lostControlVy, 2.5);
}

TEST_F(TentieTest, LayoutOnTheSeabed) {
  for (int depth : {600, 800, 1000}) {
    SCOPED_TRACE(depth);
    // The starting values lie outside what a layout gives, so samples replace them, and the
    // equalities below prove that both limits were reached.
    int fewest = 10, most = 0, lowGap = 1 << 30, highGap = 0;
    std::array<int, 3> types{};
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      random().seed(seed);
      TentieSection s(ctx());
      s.init(500, 0, depth);
      const int n = int(s.sectionItems.size());
      fewest = std::min(fewest, n);
      most = std::max(most, n);
      const int firstX = s.sectionItems[0]->worldX;
      // The view's right edge is at 1120; a start of 0 to 99 and one gap of 440 to 679 put the
      // first anemone between 1560 and 1898.
      ASSERT_GE(firstX, 500 + 620 + 440);
      ASSERT_LE(firstX, 500 + 620 + 99 + 679);
      for (int i = 0; i < n; ++i) {
        const auto& a = static_cast<const TentieSectionItem&>(*s.sectionItems[size_t(i)]);
        EXPECT_EQ(a.worldY, depth - 32);
        // These are assertions because the type indexes the three counters below, so a bad one has
        // to stop the test first.
        ASSERT_GE(a.type, 0);
        ASSERT_LE(a.type, 2);
        ++types[size_t(a.type)];
        // The first anemone is left out, as its extra start of up to 99 could push the widest gap
        // past 679.
        if (i > 0) {
          const int gap = a.worldX - s.sectionItems[size_t(i - 1)]->worldX;
          lowGap = std::min(lowGap, gap);
          highGap = std::max(highGap, gap);
        }
      }
      EXPECT_EQ(s.sectionEnd, s.sectionItems.back()->worldX + 310);
    }
    EXPECT_EQ(fewest, 3);
    EXPECT_EQ(most, 5);
    EXPECT_EQ(lowGap, 440);
    EXPECT_EQ(highGap, 679);
    for (int t : types) EXPECT_GT(t, 200);
  }
}

}  // namespace
