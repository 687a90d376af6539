#include <cmath>
#include <set>

#include "run/sections/SectionFixture.h"
#include "run/OysterSection.h"

namespace {

class OysterTest : public SectionTest {
 protected:
  OysterTest() : SectionTest(5) {}

 protected:
  static constexpr int OX = 1300;  // the oyster, on the seabed at DEPTH

  OysterSectionItem& oneOyster(OysterSection& s, int x = OX) {
    s.init(VIEWX, VIEWY, DEPTH);
    return keepItems<OysterSectionItem>(s, 1, x, DEPTH);
  }
  // The oyster takes its clip while the hero is far off.
  void showIt(OysterSection& s) {
    const double wx = hero.wx;
    hero.wx = 0;
    tick(s);
    hero.wx = wx;
  }
  void heroAt(double dx, double above) {
    hero.wx = OX + dx;
    hero.wy = DEPTH - above;
  }
  static int shellFrame(const OysterSectionItem& o) { return o.shell() ? o.shell()->currentFrame() : -1; }
  static bool pearlShown(const OysterSectionItem& o) {
    auto pearl = o.shell() ? o.shell()->getChildByName("pearl") : nullptr;
    return pearl && pearl->visible();
  }
};

TEST_F(OysterTest, LaysTwoToFourOpenOystersWithPearlsOnTheSeabed) {
  std::set<int> counts;
  for (int seed = 1; seed <= 200; ++seed) {
    random().seed(uint64_t(seed));
    OysterSection s(ctx());
    s.init(VIEWX, VIEWY, 600);
    counts.insert(int(s.sectionItems.size()));
    double prev = VIEWX + 620;
    for (size_t i = 0; i < s.sectionItems.size(); ++i) {
      auto& o = static_cast<OysterSectionItem&>(*s.sectionItems[i]);
      EXPECT_GE(o.worldX - prev, 440);
      EXPECT_LE(o.worldX - prev, i == 0 ? 99 + 679 : 679);
      prev = o.worldX;
      EXPECT_EQ(o.worldY, 600);
      EXPECT_TRUE(o.open);
      EXPECT_TRUE(o.hasPearl);
      EXPECT_EQ(o.openCountDown, 8);
    }
    EXPECT_EQ(s.sectionEnd, s.sectionItems.back()->worldX + 310);
  }
  EXPECT_EQ(counts, (std::set<int>{2, 3, 4}));
}

TEST_F(OysterTest, ReachAndPearlBounds) {
  struct Case {
    double dx, above;
    bool closes, takes;
  };
  const Case cases[] = {
      {0, 120, false, true},     {47.9, 100, false, true},  {-47.9, 65, false, true},
      {48, 100, false, false},   {0, 120.1, false, false},  {0, 64, false, true},
      {0, 63.9, true, true},     {119.9, 10, true, false},  {-119.9, 10, true, false},
      {120, 10, false, false},   {0, -30, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << " and " << c.above << " above");
    resetAll();
    SetUp();
    OysterSection s(ctx());
    auto& o = oneOyster(s);
    showIt(s);
    heroAt(c.dx, c.above);
    const int coins = run->coins;
    tick(s);
    EXPECT_EQ(!o.open, c.closes);
    EXPECT_EQ(shellFrame(o), c.closes ? 2 : 1);  // one tick of closing has gone by
    EXPECT_EQ(!o.hasPearl, c.takes);
    EXPECT_EQ(run->coins - coins, c.takes ? 25 : 0);
    EXPECT_EQ(accomplished(PlibStats::STEALAPEARL), c.takes);
    EXPECT_EQ(sounded("coin"), c.takes);
    EXPECT_EQ(pearlShown(o), !c.takes);
    EXPECT_EQ(clipsNamed(*container, "CoinSparkle"), c.takes ? 1 : 0);
    EXPECT_EQ(hero.lives, 3);
  }
}

TEST_F(OysterTest, ATakenPearlSparklesAboveTheOysterOnTopOfEverything) {
  OysterSection s(ctx());
  auto& o = oneOyster(s);
  showIt(s);
  container->addChild(std::make_shared<rt::DisplayObjectContainer>());
  heroAt(10, 100);
  s.update(*container, VIEWX, VIEWY, hero);
  ASSERT_FALSE(o.hasPearl);
  auto top = std::dynamic_pointer_cast<rt::MovieClip>(container->getChildAt(container->numChildren() - 1));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->definition()->name, "CoinSparkle");
  EXPECT_EQ(top->x(), OX);
  EXPECT_EQ(top->y(), DEPTH - 76);
  // It leaves by itself after its ten frames.
  for (int i = 0; i < 12; ++i) clipTick();
  EXPECT_EQ(clipsNamed(*container, "CoinSparkle"), 0);
}

TEST_F(OysterTest, ASweepTakesThePearlThenTheOysterClosesEightTicksLaterAndBitesOnTheThird) {
  OysterSection s(ctx());
  auto& o = oneOyster(s);
  showIt(s);
  heroAt(0, 100);  // between 64 and 120 above: takes, does not set the closing off
  tick(s);
  ASSERT_FALSE(o.hasPearl);
  ASSERT_TRUE(o.open);
  for (int t = 1; t <= 7; ++t) {
    tick(s);
    EXPECT_TRUE(o.open) << t;
    EXPECT_EQ(shellFrame(o), 1) << t;
  }
  tick(s);  // the eighth: it starts to close
  EXPECT_FALSE(o.open);
  for (int t = 1; t <= 2; ++t) {
    EXPECT_EQ(shellFrame(o), 1 + t);  // what the next tick meets
    tick(s);
    EXPECT_EQ(hero.lives, 3) << t;
  }
  ASSERT_EQ(shellFrame(o), 4);
  tick(s);  // the third after the start: the shell meets the fish on frame 4
  EXPECT_EQ(hero.lives, 2);
  EXPECT_EQ(hero.hitCountDown, 90);
}

TEST_F(OysterTest, ADipCloseStartsTheClosingAndLeavesTwoTicksToTakeThePearl) {
  OysterSection s(ctx());
  auto& o = oneOyster(s);
  showIt(s);
  heroAt(80, 20);  // close, but too far to the side for the pearl
  s.update(*container, VIEWX, VIEWY, hero);
  EXPECT_FALSE(o.open);
  EXPECT_TRUE(o.hasPearl);
  clipTick();
  heroAt(0, 20);
  ASSERT_EQ(shellFrame(o), 2);
  s.update(*container, VIEWX, VIEWY, hero);
  EXPECT_FALSE(o.hasPearl);  // frame 2: still in time
  EXPECT_EQ(hero.lives, 3);

  // The same with the grab on frame 3 works; on frame 4 it is a bite instead.
  for (int grabTick : {2, 3}) {
    resetAll();
    SetUp();
    OysterSection t(ctx());
    auto& p = oneOyster(t);
    showIt(t);
    heroAt(80, 20);
    tick(t);
    for (int k = 1; k < grabTick; ++k) tick(t);
    heroAt(0, 20);
    t.update(*container, VIEWX, VIEWY, hero);
    if (grabTick == 2) {
      EXPECT_EQ(shellFrame(p), 3);
      EXPECT_FALSE(p.hasPearl);
      EXPECT_EQ(hero.lives, 3);
    } else {
      EXPECT_EQ(shellFrame(p), 4);
      EXPECT_TRUE(p.hasPearl);
      EXPECT_EQ(hero.lives, 2);
    }
  }
}

TEST_F(OysterTest, BiteAndTheftExcludeEachOther) {
  struct Case {
    int hitCountDown;
    bool killed;
    bool bitten;
  };
  for (const Case c : {Case{0, false, true}, Case{1, false, false}, Case{0, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "protected " << c.hitCountDown << " killed " << c.killed);
    resetAll();
    SetUp();
    OysterSection s(ctx());
    auto& o = oneOyster(s);
    o.open = false;  // shut before the fish comes
    showIt(s);
    ASSERT_EQ(shellFrame(o), 8);
    ASSERT_TRUE(pearlShown(o));
    hero.hitCountDown = c.hitCountDown;
    hero.killed = c.killed;
    heroAt(10, 30);
    const size_t fx = effects();
    tick(s);
    EXPECT_EQ(o.hasPearl, c.bitten);
    EXPECT_EQ(hero.lives, c.bitten ? 2 : 3);
    EXPECT_EQ(effects(), fx + (c.bitten ? 2 : 0));  // smoke and the fish's bits
    EXPECT_EQ(run->coins, c.bitten ? 0 : 25);
  }
}

TEST_F(OysterTest, AFishLingeringByAShutOysterIsBittenAgainOnceItsProtectionRunsOut) {
  OysterSection s(ctx());
  auto& o = oneOyster(s);
  o.open = false;
  o.hasPearl = false;
  showIt(s);
  heroAt(100, 50);
  tick(s);
  EXPECT_EQ(hero.lives, 2);
  for (int t = 0; t < 5; ++t) {
    --hero.hitCountDown;
    tick(s);
  }
  EXPECT_EQ(hero.lives, 2);
  hero.hitCountDown = 0;
  tick(s);
  EXPECT_EQ(hero.lives, 1);
}

TEST_F(OysterTest, PoisonPillsKeepEveryOysterOpenAndHarmless) {
  run->poisonPills = true;
  OysterSection s(ctx());
  s.init(VIEWX, VIEWY, DEPTH);
  keepItems<OysterSectionItem>(s, 2, OX, DEPTH);
  auto& second = static_cast<OysterSectionItem&>(*s.sectionItems[1]);
  second.worldX = OX + 200;
  second.worldY = DEPTH;
  showIt(s);
  for (int t = 0; t < 40; ++t) {
    heroAt(t < 20 ? 0 : 200, 10);  // lingers low over the first, then the second
    tick(s);
  }
  for (auto& it : s.sectionItems) {
    auto& o = static_cast<OysterSectionItem&>(*it);
    EXPECT_TRUE(o.open);
    EXPECT_FALSE(o.hasPearl);
    EXPECT_EQ(shellFrame(o), 1);
  }
  EXPECT_EQ(hero.lives, 3);
  EXPECT_EQ(run->coins, 50);
  EXPECT_TRUE(accomplished(PlibStats::STEALAPEARL));
}

TEST_F(OysterTest, AnOysterBackFromThePoolShowsTheStateItHad) {
  struct Case {
    bool open, hasPearl;
    int frame;
  };
  for (const Case c : {Case{true, true, 1}, Case{false, false, 8}, Case{true, false, 1}, Case{false, true, 8}}) {
    SCOPED_TRACE(::testing::Message() << "open " << c.open << " pearl " << c.hasPearl);
    resetAll();
    SetUp();
    OysterSection s(ctx());
    s.init(VIEWX, VIEWY, DEPTH);
    keepItems<OysterSectionItem>(s, 2, OX, DEPTH);
    auto& other = static_cast<OysterSectionItem&>(*s.sectionItems[1]);
    other.worldX = OX + 100;
    other.worldY = DEPTH;
    other.open = false;
    other.hasPearl = false;
    other.openCountDown = 0;
    showIt(s);  // the other one's clip is shut with no pearl
    auto& o = static_cast<OysterSectionItem&>(*s.sectionItems[0]);
    // The other goes out of view and gives its clip back; the first is laid anew in that state.
    o.worldX = int(VIEWX) + 620 + 200;
    tick(s);
    ASSERT_FALSE(o.clip);
    other.worldX = int(VIEWX) + 620 + 200;
    tick(s);
    ASSERT_FALSE(other.clip);
    ASSERT_EQ(s.clipPool.size(), 2u);
    o.open = c.open;
    o.hasPearl = c.hasPearl;
    o.openCountDown = c.hasPearl ? 8 : 5;
    o.worldX = OX;
    tick(s);
    ASSERT_TRUE(o.clip);
    EXPECT_EQ(s.clipsMade(), 2);
    EXPECT_EQ(o.clip->x(), OX);
    EXPECT_EQ(o.clip->y(), DEPTH);
    EXPECT_EQ(shellFrame(o), c.frame);
    EXPECT_FALSE(o.shell()->isPlaying());
    EXPECT_EQ(pearlShown(o), c.hasPearl);
  }
}

TEST_F(OysterTest, AnOysterThatCountedDownOffViewComesBackShut) {
  OysterSection s(ctx());
  auto& o = oneOyster(s, int(VIEWX) + 620 + 200);
  o.hasPearl = false;  // taken, then it left the view before closing
  for (int t = 0; t < 8; ++t) tick(s);
  EXPECT_FALSE(o.open);
  o.worldX = OX;
  tick(s);
  EXPECT_EQ(shellFrame(o), 8);
}

TEST_F(OysterTest, WindowRetirementAndTheEndTestThatStillWalks) {
  struct Case {
    double x, viewY;
    bool shown, stays;
  };
  const Case cases[] = {
      // Retirement lies inside the left margin: an oyster leaving the window is gone at once.
      {VIEWX - 129, VIEWY, true, true},  {VIEWX - 130, VIEWY, false, false}, {VIEWX + 734, VIEWY, true, true},
      {VIEWX + 735, VIEWY, false, true},
      // The oyster at the seabed must lie below the view's top and less than 192 below its bottom.
      {OX, DEPTH - 410 - 191, true, true}, {OX, DEPTH - 410 - 192, false, true}, {OX, DEPTH, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << " view top " << c.viewY);
    OysterSection s(ctx());
    auto& o = oneOyster(s, int(c.x));
    hero.wx = 0;
    tick(s, VIEWX, c.viewY);
    EXPECT_EQ(clipsNamed(*container, "OysterClip"), c.shown ? 1 : 0);
    EXPECT_EQ(s.sectionItems.size(), c.stays ? 1u : 0u);
    if (c.stays) {
      EXPECT_EQ(bool(o.clip), c.shown);
    }
    s.kill();
  }
  // Past its end the section is over, but the tick still walks its oysters.
  OysterSection s(ctx());
  auto& o = oneOyster(s);
  showIt(s);
  s.sectionEnd = int(VIEWX) - 1;
  heroAt(0, 100);
  s.update(*container, VIEWX, VIEWY, hero);
  EXPECT_FALSE(s.live);
  EXPECT_FALSE(o.hasPearl);
}

}  // namespace
