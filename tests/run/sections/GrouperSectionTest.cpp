#include <cmath>
#include <set>

#include "run/sections/SectionFixture.h"
#include "run/GrouperSection.h"

namespace {

class GrouperTest : public SectionTest {
 protected:
  GrouperTest() : SectionTest(5) {}

 protected:
  // A section of `count` groupers at (x, y) that do not drift up or down.
  GrouperSectionItem& level(GrouperSection& s, int x, int y, int count = 1) {
    s.init(VIEWX, VIEWY, DEPTH);
    keepItems<GrouperSectionItem>(s, count, x, y);
    for (auto& it : s.sectionItems) {
      auto& g = static_cast<GrouperSectionItem&>(*it);
      g.worldX = x;
      g.worldY = y;
      g.vY = 0;
      g.vYChangeSpeed = 0;
    }
    return static_cast<GrouperSectionItem&>(*s.sectionItems[0]);
  }
  // Gives the grouper its clip with the hero out of the way.
  void showIt(GrouperSection& s) {
    const double wx = hero.wx, wy = hero.wy;
    hero.wx = 0;
    hero.wy = 0;
    tick(s);
    hero.wx = wx;
    hero.wy = wy;
  }
  rt::MovieClip* swallowAnim(GrouperSectionItem& g) {
    return g.clip ? g.clip->child<rt::MovieClip>("grouper").get() : nullptr;
  }
};

TEST_F(GrouperTest, LaysThreeToFiveGroupersAhead) {
  std::set<int> counts;
  for (int seed = 1; seed <= 200; ++seed) {
    random().seed(uint64_t(seed));
    GrouperSection s(ctx());
    s.init(VIEWX, VIEWY, DEPTH);
    counts.insert(int(s.sectionItems.size()));
    double prev = VIEWX + 620;
    for (size_t i = 0; i < s.sectionItems.size(); ++i) {
      auto& g = static_cast<GrouperSectionItem&>(*s.sectionItems[i]);
      EXPECT_GE(g.worldX - prev, 260);
      EXPECT_LE(g.worldX - prev, i == 0 ? 99 + 379 : 379);
      prev = g.worldX;
      EXPECT_GE(g.worldY, 220);
      EXPECT_LE(g.worldY, DEPTH - 200);
      EXPECT_FALSE(g.scared);
      EXPECT_GE(g.maxVY, 2);
      EXPECT_LT(g.maxVY, 5);
    }
  }
  EXPECT_EQ(counts, (std::set<int>{3, 4, 5}));
}

TEST_F(GrouperTest, SwallowsAHeroInsideItsMouthBoundsIncluded) {
  struct Case {
    double dx, dy;  // hero from the grouper's position in the tick of the test
    bool swallowed;
  };
  const Case cases[] = {
      {8, 0, true},     {76, 60, true},   {40, 30, true},  {7.9, 30, false},
      {76.1, 30, false}, {40, -0.1, false}, {40, 60.1, false},
  };
  for (bool big : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << (big ? "big " : "") << c.dx << "," << c.dy);
      resetAll();
      SetUp();
      if (big) shop().equippedAwesome = PlibShop::BIGGROUPERS;
      GrouperSection s(ctx());
      auto& g = level(s, 1302, 400);
      showIt(s);  // swims to 1300
      ASSERT_TRUE(g.clip);
      EXPECT_EQ(g.clip->scaleX(), big ? 1.5 : 1);
      EXPECT_EQ(g.clip->scaleY(), big ? 1.5 : 1);
      // It swims 2 more to the left before it meets the hero.
      hero.wx = 1298 + c.dx;
      hero.wy = 400 + c.dy;
      const size_t fx = effects();
      tick(s);
      ASSERT_EQ(g.worldX, 1298);
      if (c.swallowed) {
        EXPECT_TRUE(hero.lostControl);
        EXPECT_EQ(hero.lostControlCountdown, 30);
        EXPECT_EQ(hero.lostControlVx, 0);
        EXPECT_EQ(hero.lostControlVy, 0);
        EXPECT_EQ(hero.wx, 1298 + 16);
        EXPECT_EQ(hero.wy, 408);
        EXPECT_EQ(hero.lives, 2);
        EXPECT_FALSE(hero.plibClip->visible());
        EXPECT_EQ(g.clip->currentFrame(), 4);
        EXPECT_FALSE(g.clip->isPlaying());
        EXPECT_EQ(effects(), fx + 2);  // the smoke and the fish's lost bits
        EXPECT_TRUE(sounded("chomp"));
        EXPECT_FALSE(accomplished(PlibStats::KILLEDBYGROUPER));
      } else {
        EXPECT_FALSE(hero.lostControl);
        EXPECT_EQ(hero.lives, 3);
        EXPECT_NE(g.clip->currentFrame(), 4);
        EXPECT_FALSE(sounded("chomp"));
      }
    }
  }
}

TEST_F(GrouperTest, SwallowsAProtectedHeroTooAndAwardsTheDeathOnlyWhenItKills) {
  GrouperSection s(ctx());
  auto& g = level(s, 1302, 400);
  showIt(s);
  hero.hitCountDown = 40;
  hero.wx = 1298 + 20;
  hero.wy = 420;
  tick(s);
  EXPECT_TRUE(hero.lostControl);  // held all the same
  EXPECT_EQ(hero.lives, 3);       // the hit costs nothing
  EXPECT_EQ(g.clip->currentFrame(), 4);
  EXPECT_FALSE(accomplished(PlibStats::KILLEDBYGROUPER));

  GrouperSection t(ctx());
  auto& h = level(t, 1302, 400);
  showIt(t);
  hero = YourPlib{ctx()};
  hero.init(*heroContainer, 600);
  hero.lives = 1;
  hero.wx = 1298 + 20;
  hero.wy = 420;
  tick(t);
  EXPECT_TRUE(hero.killed);
  EXPECT_EQ(h.clip->currentFrame(), 4);
  EXPECT_TRUE(accomplished(PlibStats::KILLEDBYGROUPER));
}

TEST_F(GrouperTest, HasNoMouthBeforeItHasAClip) {
  GrouperSection s(ctx());
  auto& g = level(s, 1302, 400);
  hero.wx = 1320;
  hero.wy = 420;
  tick(s);
  EXPECT_FALSE(hero.lostControl);
  ASSERT_TRUE(g.clip);
  tick(s);
  EXPECT_TRUE(hero.lostControl);
}

TEST_F(GrouperTest, StandsStillWhileSwallowingThenSwimsOnStillFull) {
  GrouperSection s(ctx());
  auto& g = level(s, 1302, 400);
  showIt(s);
  hero.wx = 1318;
  hero.wy = 420;
  tick(s);
  ASSERT_EQ(g.clip->currentFrame(), 4);
  ASSERT_TRUE(swallowAnim(g));
  int still = 0;
  while (swallowAnim(g)->currentFrame() < 25 && still < 100) {
    EXPECT_EQ(g.worldX, 1298);
    tick(s);
    ++still;
  }
  EXPECT_GE(still, 20);  // the animation takes its time
  EXPECT_LT(still, 100);
  EXPECT_EQ(g.worldX, 1298);
  hero.wx = 0;
  tick(s);
  EXPECT_EQ(g.worldX, 1296);
  tick(s);
  EXPECT_EQ(g.worldX, 1294);
  EXPECT_EQ(g.clip->currentFrame(), 4);
}

TEST_F(GrouperTest, LooksNearAndVeryNearByItsDistanceFromTheViewsLeftEdge) {
  struct Case {
    int x, frame;
  };
  // Two ticks of swimming take it 4 to the left of where it starts.
  for (const Case c : {Case{int(VIEWX) + 600, 1}, Case{int(VIEWX) + 364, 1}, Case{int(VIEWX) + 363, 2},
                       Case{int(VIEWX) + 104, 2}, Case{int(VIEWX) + 103, 3}, Case{int(VIEWX) - 100, 3}}) {
    SCOPED_TRACE(c.x);
    GrouperSection s(ctx());
    auto& g = level(s, c.x, 400);
    hero.wx = 0;
    tick(s);  // takes its clip
    tick(s);
    ASSERT_TRUE(g.clip);
    EXPECT_EQ(g.clip->currentFrame(), c.frame) << "at " << g.worldX - VIEWX;
    s.kill();
  }
}

TEST_F(GrouperTest, TheFinScaresAGrouperFromBehindWithinReach) {
  struct Case {
    double behind, dy;  // hero left of the grouper (after its swim) and above or below it
    bool scared;
  };
  const Case cases[] = {
      {199, 0, true}, {1, 149, true}, {150, -149, true}, {200, 0, false},
      {0, 0, false},  {-5, 0, false}, {100, 150, false}, {100, -150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.behind << "," << c.dy);
    resetAll();
    SetUp();
    shop().equippedAddOn = PlibShop::FIN;
    GrouperSection s(ctx());
    auto& g = level(s, 1302, 400);
    showIt(s);  // 1300
    hero.wx = 1298 - c.behind;
    hero.wy = 400 + c.dy;
    tick(s);
    EXPECT_EQ(g.scared, c.scared);
    EXPECT_EQ(run->groupersScared, c.scared ? 1 : 0);
    if (c.scared) {
      // It turns where it swam (a length ahead, turning to face right), then darts off.
      EXPECT_EQ(g.worldX, 1298 + GrouperSectionItem::SCAREJUMP);
      ASSERT_TRUE(g.clip);
      EXPECT_LT(g.clip->scaleX(), 1);
      EXPECT_GT(g.clip->scaleX(), 0);
      hero.wx = 0;
      for (int t = 1; t < GrouperSectionItem::TURNTICKS; ++t) tick(s);
      EXPECT_EQ(g.worldX, 1298 + GrouperSectionItem::SCAREJUMP);
      EXPECT_EQ(g.clip->scaleX(), -1);
      tick(s);
      EXPECT_EQ(g.worldX, 1298 + GrouperSectionItem::SCAREJUMP + 32);
    } else {
      ASSERT_TRUE(g.clip);
      EXPECT_EQ(g.clip->scaleX(), 1);
    }
  }
}

TEST_F(GrouperTest, NoScareWithoutAWorkingFin) {
  struct Case {
    int addOn;
    bool active;
  };
  for (const Case c : {Case{PlibShop::FIN, false}, Case{PlibShop::MAGNET, true}, Case{PlibShop::NOTHING, true}}) {
    resetAll();
    SetUp();
    shop().equippedAddOn = c.addOn;
    hero.addOnActive = c.active;
    GrouperSection s(ctx());
    auto& g = level(s, 1502, 400);
    hero.wx = 1400;
    hero.wy = 400;
    tick(s);
    EXPECT_FALSE(g.scared) << c.addOn;
  }
}

TEST_F(GrouperTest, ABigScaredGrouperJumpsItsOwnLengthAndFacesRight) {
  shop().equippedAddOn = PlibShop::FIN;
  shop().equippedAwesome = PlibShop::BIGGROUPERS;
  GrouperSection s(ctx());
  auto& g = level(s, 1102, 400);
  showIt(s);
  hero.wx = 1000;
  hero.wy = 400;
  tick(s);
  ASSERT_TRUE(g.scared);
  EXPECT_EQ(g.worldX, 1098 + 390);  // one and a half lengths
  hero.wx = 0;
  for (int t = 1; t < GrouperSectionItem::TURNTICKS; ++t) tick(s);
  ASSERT_TRUE(g.clip);
  EXPECT_EQ(g.clip->scaleX(), -1.5);
  EXPECT_EQ(g.clip->scaleY(), 1.5);
}

TEST_F(GrouperTest, TheFifthScareOfARunEarnsTheMission) {
  shop().equippedAddOn = PlibShop::FIN;
  GrouperSection s(ctx());
  level(s, 1502, 400, 4);
  hero.wx = 1400;
  hero.wy = 400;
  tick(s);
  EXPECT_EQ(run->groupersScared, 4);
  EXPECT_FALSE(accomplished(PlibStats::SCARE5GROUPERS));
  GrouperSection t(ctx());
  level(t, 1502, 400);
  tick(t);
  EXPECT_EQ(run->groupersScared, 5);
  EXPECT_TRUE(accomplished(PlibStats::SCARE5GROUPERS));
}

TEST_F(GrouperTest, AScaredGrouperStillSwallowsAHeroInItsMouth) {
  shop().equippedAddOn = PlibShop::FIN;
  GrouperSection s(ctx());
  auto& g = level(s, 1502, 400);
  showIt(s);
  g.scared = true;
  g.turnTick = GrouperSectionItem::TURNTICKS;  // turned, darting
  g.scaleClip();
  hero.wx = 1532 + 32;  // it darts 32 to the right before the test
  hero.wy = 420;
  tick(s);
  ASSERT_EQ(g.worldX, 1532);
  EXPECT_TRUE(hero.lostControl);
  EXPECT_EQ(g.clip->currentFrame(), 4);
  // Scared, it does not stop to swallow.
  tick(s);
  EXPECT_EQ(g.worldX, 1564);
}

TEST_F(GrouperTest, RetiresFarBehindOrFledFarAheadAndTheSectionEndsWithTheLast) {
  GrouperSection s(ctx());
  level(s, int(VIEWX) - 222, 400, 2);
  auto& fleeing = static_cast<GrouperSectionItem&>(*s.sectionItems[1]);
  // Fled: gone once its body (a length left of its position) has passed the view's right edge.
  fleeing.worldX = int(VIEWX) + 620 + GrouperSectionItem::SCAREJUMP - 64;
  fleeing.scared = true;
  fleeing.turnTick = GrouperSectionItem::TURNTICKS;
  hero.wx = 0;
  tick(s);  // -224 and its body's left edge 32 short of the edge: both still there
  EXPECT_EQ(s.sectionItems.size(), 2u);
  tick(s);  // -226 and the body's left edge on the view's right edge
  EXPECT_TRUE(s.sectionItems.empty());
  EXPECT_TRUE(s.live);  // no end mark: it ends at the next tick, with nothing left
  tick(s);
  EXPECT_FALSE(s.live);
}

TEST_F(GrouperTest, AGrouperBackFromThePoolSwallowsAgain) {
  GrouperSection s(ctx());
  auto& g = level(s, 1302, 400);
  showIt(s);
  hero.wx = 1318;
  hero.wy = 420;
  tick(s);
  ASSERT_EQ(g.clip->currentFrame(), 4);
  // Out of the window (too deep) and back: a fresh look, and a mouth again.
  g.worldY = int(VIEWY) + 410 + 80;
  tick(s);
  EXPECT_FALSE(g.clip);
  EXPECT_EQ(s.clipPool.size(), 1u);
  g.worldY = 400;
  hero = YourPlib{ctx()};
  hero.init(*heroContainer, 600);
  hero.wx = 0;
  tick(s);
  ASSERT_TRUE(g.clip);
  EXPECT_EQ(s.clipsMade(), 1);
  EXPECT_NE(g.clip->currentFrame(), 4);
  hero.wx = g.worldX - 2 + 20;
  hero.wy = 420;
  tick(s);
  EXPECT_TRUE(hero.lostControl);
}

}  // namespace

namespace {

TEST_F(GrouperTest, AScaredGrouperIsSeenTurningWhereItSwamAndDartingOffTheView) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big" : "standard");
    resetAll();
    SetUp();
    shop().equippedAddOn = PlibShop::FIN;
    if (big) shop().equippedAwesome = PlibShop::BIGGROUPERS;
    GrouperSection s(ctx());
    auto& g = level(s, 1302, 400);
    showIt(s);
    const rt::Rect before = g.clip->getBounds(container.get());
    const double middle = before.left() + before.width / 2;
    hero.wx = 1200;
    hero.wy = 400;
    tick(s);
    ASSERT_TRUE(g.scared);
    hero.wx = 0;  // the hero stays behind
    // The turn: the body spins about its middle, narrowing and widening again, turned round.
    std::vector<double> widths;
    for (int t = 1; t <= GrouperSectionItem::TURNTICKS; ++t) {
      ASSERT_TRUE(g.clip) << "tick " << t << " of the turn";
      ASSERT_TRUE(g.clip->visible());
      const rt::Rect r = g.clip->getBounds(container.get());
      EXPECT_NEAR(r.left() + r.width / 2, middle, 0.03 * before.width) << "tick " << t;
      widths.push_back(r.width);
      EXPECT_EQ(g.clip->scaleX() < 0, t > GrouperSectionItem::TURNTICKS / 2) << "tick " << t;
      if (t < GrouperSectionItem::TURNTICKS) tick(s);
    }
    EXPECT_LT(*std::min_element(widths.begin(), widths.end()), 0.5 * before.width);
    EXPECT_NEAR(widths.back(), before.width, 0.03 * before.width);
    const rt::Rect turned = g.clip->getBounds(container.get());
    EXPECT_NEAR(turned.left(), before.left(), 0.03 * before.width);
    EXPECT_GT(turned.left(), 1200);  // clear of the fish that scared it
    // The dart: it stays on screen, moving right, until its whole body has left the view.
    double lastLeft = turned.left();
    int shown = 0;
    while (!s.sectionItems.empty()) {
      tick(s);
      if (s.sectionItems.empty()) break;
      ASSERT_TRUE(g.clip) << "taken off with its body at " << g.worldX - g.bodyLength() - VIEWX;
      const rt::Rect r = g.clip->getBounds(container.get());
      EXPECT_GT(r.left(), lastLeft);
      lastLeft = r.left();
      if (r.left() < VIEWX + 620) ++shown;
      ASSERT_LT(shown, 100);
    }
    EXPECT_GE(lastLeft, VIEWX + 620 - 40) << "it vanished while still in view";
    EXPECT_GE(shown, 3);
  }
}

}  // namespace
