#include <algorithm>
#include <set>
#include <tuple>

#include "run/CoinSection.h"
#include "run/sections/SectionFixture.h"

namespace {

using Coins = Probe<CoinSection>;

class CoinTest : public SectionTest {
 protected:
  // A coin section holding hand-placed coins only.
  Coins& section() {
    coins = std::make_shared<Coins>(ctx());
    coins->init(0, 0, DEPTH);
    coins->sectionItems.clear();
    coins->sectionEnd = 100000;
    return *coins;
  }
  CoinSectionItem& coinAt(int x, int y) { return coins->add<CoinSectionItem>(x, y); }
  void tick(double viewX = 0, double viewY = 0) { coins->update(*container, viewX, viewY, hero); }
  std::shared_ptr<Coins> coins;
};

TEST_F(CoinTest, TwelvePatternsAsDrawn) {
  // rows, columns and coins of patterns 1 to 12
  const std::array<std::tuple<int, int, int>, 12> want = {{{5, 5, 25},
                                                           {5, 5, 21},
                                                           {3, 21, 63},
                                                           {4, 23, 54},
                                                           {1, 21, 21},
                                                           {5, 15, 36},
                                                           {4, 28, 28},
                                                           {4, 20, 20},
                                                           {4, 19, 40},
                                                           {4, 23, 32},
                                                           {6, 23, 64},
                                                           {9, 9, 45}}};
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i + 1);
    const auto& p = *CoinSection::coinPatterns[i];
    EXPECT_EQ(p.rows, std::get<0>(want[i]));
    EXPECT_EQ(p.columns, std::get<1>(want[i]));
    int n = 0;
    for (int r = 0; r < p.rows; ++r) {
      ASSERT_EQ(int(p.lines[size_t(r)].size()), p.columns) << "row " << r;
      for (int c = 0; c < p.columns; ++c) n += p.coinAt(r, c);
    }
    EXPECT_EQ(n, std::get<2>(want[i]));
  }
  // A few cells that tell the drawings apart from look-alikes.
  EXPECT_FALSE(CoinSection::pattern2.coinAt(0, 0));
  EXPECT_FALSE(CoinSection::pattern2.coinAt(4, 4));
  EXPECT_TRUE(CoinSection::pattern2.coinAt(0, 1));
  EXPECT_FALSE(CoinSection::pattern6.coinAt(1, 1));  // the P's bowl
  EXPECT_TRUE(CoinSection::pattern12.coinAt(4, 8));  // the arrow's tip
  EXPECT_FALSE(CoinSection::pattern12.coinAt(0, 8));
}

TEST_F(CoinTest, PatternCellsAndPhasesRunColumnByColumn) {
  auto& s = section();
  s.layPattern(CoinSection::pattern2, 1000, 200);
  ASSERT_EQ(s.sectionItems.size(), 21u);
  // Column by column from the left, top to bottom within a column; phase = column + coins above.
  std::vector<std::tuple<int, int, int>> want;
  const auto& p = CoinSection::pattern2;
  for (int c = 0; c < p.columns; ++c) {
    int k = 0;
    for (int r = 0; r < p.rows; ++r)
      if (p.coinAt(r, c)) want.emplace_back(1000 + 48 * c, 200 + 48 * r, (c + k++) % 31);
  }
  for (size_t i = 0; i < want.size(); ++i) {
    auto& coin = static_cast<CoinSectionItem&>(*s.sectionItems[i]);
    EXPECT_EQ(std::make_tuple(coin.worldX, coin.worldY, coin.animDelay), want[i]) << i;
    EXPECT_TRUE(coin.live);
  }
  // The first coin of pattern 2 is in its first column's second row.
  EXPECT_EQ(s.sectionItems[0]->worldY, 248);
}

TEST_F(CoinTest, PhasesWrapFromThirtyToZero) {
  // A wide band: column 31's top coin and column 30's second coin both come round to 0.
  static const std::string row(33, 'O');
  const CoinSection::Pattern band{2, 33, {row, row}};
  auto& s = section();
  s.layPattern(band, 0, 100);
  auto phase = [&](int column, int row) {
    return static_cast<CoinSectionItem&>(*s.sectionItems[size_t(column * 2 + row)]).animDelay;
  };
  EXPECT_EQ(phase(29, 1), 30);
  EXPECT_EQ(phase(30, 0), 30);
  EXPECT_EQ(phase(30, 1), 0);
  EXPECT_EQ(phase(31, 0), 0);
  EXPECT_EQ(phase(32, 1), 2);
}

TEST_F(CoinTest, TopIsClampedBelowTheSurfaceAndAboveTheSeabed) {
  struct Case {
    double top;
    int rows, depth, want;
  } cases[] = {
      {300, 5, 800, 300},    // in range
      {300.9, 5, 800, 300},  // the fraction is dropped
      {59, 5, 800, 60},      // too high: the top row goes to 60
      {-140, 1, 800, 60},
      {497, 5, 800, 496},  // too deep: the bottom row 112 above the seabed
      {496, 5, 800, 496},
      {10, 9, 500, 4},  // both limits: the seabed wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.top);
    const int top = CoinSection::clampTop(c.top, c.rows, c.depth);
    EXPECT_EQ(top, c.want);
    if (c.want != 4) {
      EXPECT_LE(top + (c.rows - 1) * 48, c.depth - 112);
    }
  }
}

// Replays the layout's draws for a seed and checks the whole layout against them.
TEST_F(CoinTest, LayoutPlacesOneOrTwoPatternsWithTheGapBetweenThem) {
  int twoPatterns = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    const double viewX = 3000.5, anchor = 250;
    random().seed(seed);
    CoinSection s(ctx());
    s.init(viewX, anchor, DEPTH);

    random().seed(seed);
    double x = viewX + 620 + random().intRange(0, 99);
    const int n = random().intRange(1, 2);
    std::vector<std::pair<int, int>> want;
    std::vector<int> leftColumns;
    for (int k = 0; k < n; ++k) {
      const auto& p = *CoinSection::coinPatterns[size_t(random().intRange(0, 11))];
      int top = int(anchor + random().intRange(-200, 199));
      top = std::max(top, 60);
      top = std::min(top, DEPTH - p.rows * 48 - 64);
      leftColumns.push_back(int(x));
      for (int c = 0; c < p.columns; ++c)
        for (int r = 0; r < p.rows; ++r)
          if (p.coinAt(r, c)) want.emplace_back(int(x) + c * 48, top + r * 48);
      const int gap = random().intRange(0, 199);
      x += p.columns * 48 + 100 + gap;
    }
    ASSERT_EQ(s.sectionItems.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(std::make_pair(s.sectionItems[i]->worldX, s.sectionItems[i]->worldY), want[i]) << i;
    EXPECT_EQ(s.sectionEnd, int(x));
    EXPECT_EQ(s.sectionStart, 3000);
    // Items come in order of x, which the walk's early stop relies on.
    for (size_t i = 1; i < s.sectionItems.size(); ++i)
      EXPECT_LE(s.sectionItems[i - 1]->worldX, s.sectionItems[i]->worldX);
    // The first pattern starts beyond the view's right edge.
    EXPECT_GE(leftColumns[0], 3620);
    EXPECT_LE(leftColumns[0], 3719);
    if (n == 2) ++twoPatterns;
  }
  EXPECT_GT(twoPatterns, 50);
  EXPECT_LT(twoPatterns, 150);
}

TEST_F(CoinTest, SecondPatternLiesItsGapRightOfTheFirst) {
  // Over many layouts the second pattern's left column lies 48 x columns + 100 to 299 to the
  // right of the first pattern's, and both ends of that range are reached.
  int lowest = 1 << 30, highest = -1;
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    random().seed(seed);
    CoinSection s(ctx());
    s.init(0, 300, DEPTH);
    // Find where the first pattern ends: within a pattern no two coins in a row of the list lie
    // three columns apart, and between patterns lie at least 148 units.
    const int firstX = s.sectionItems.front()->worldX;
    int lastOfFirst = firstX;
    size_t i = 1;
    while (i < s.sectionItems.size() && s.sectionItems[i]->worldX - s.sectionItems[i - 1]->worldX < 148)
      lastOfFirst = s.sectionItems[i++]->worldX;
    if (i == s.sectionItems.size()) continue;  // one pattern
    const int columnsOfFirst = (lastOfFirst - firstX) / 48 + 1;
    const int offset = s.sectionItems[i]->worldX - firstX;
    const int extra = offset - columnsOfFirst * 48;
    // The first and last columns of every pattern hold coins, so columns count from them.
    lowest = std::min(lowest, extra);
    highest = std::max(highest, extra);
    ASSERT_GE(extra, 100) << seed;
    ASSERT_LE(extra, 299) << seed;
  }
  EXPECT_LE(lowest, 105);
  EXPECT_GE(highest, 294);
}

TEST_F(CoinTest, CollectedWithinFortyOfItsCentre) {
  struct Case {
    double dx, dy;
    bool collected;
  } cases[] = {{0, 0, true},     {40, 40, true},     {-40, -40, true},  {40.5, 0, false},
               {0, -40.5, false}, {-40.5, 40, false}, {40, -40.5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    run->coins = 0;
    sounds.clear();
    container->removeChildren();
    auto& s = section();
    coinAt(200, 200);
    heroAt(220 + c.dx, 220 + c.dy);
    tick();
    EXPECT_EQ(run->coins, c.collected ? 1 : 0);
    EXPECT_EQ(soundsNamed("coin"), c.collected ? 1 : 0);
    EXPECT_EQ(s.sectionItems.size(), c.collected ? 0u : 1u);
    if (c.collected) {
      // Only the sparkle is left, on top, at the coin's centre.
      ASSERT_EQ(container->numChildren(), 1);
      auto sparkle = container->getChildAt(0);
      EXPECT_EQ(sparkle->x(), 220);
      EXPECT_EQ(sparkle->y(), 220);
      EXPECT_EQ(s.clipsMade(), 0);
    } else {
      ASSERT_NE(s.sectionItems[0]->clip, nullptr);
      EXPECT_EQ(s.sectionItems[0]->clip->x(), 200);
    }
  }
}

TEST_F(CoinTest, SparkleGoesOnTopAndDetachesItselfOnItsTenthFrame) {
  section();
  coinAt(300, 200);
  coinAt(100, 100);
  heroAt(320, 220);
  tick();
  ASSERT_EQ(container->numChildren(), 2);
  auto sparkle = std::dynamic_pointer_cast<rt::MovieClip>(container->getChildAt(1));
  ASSERT_NE(sparkle, nullptr);
  EXPECT_NE(sparkle, coins->sectionItems[0]->clip);
  for (int i = 0; i < 12 && sparkle->parent(); ++i) {
    clipTick();
  }
  EXPECT_EQ(sparkle->parent(), nullptr);
  EXPECT_EQ(sparkle->currentFrame(), 10);
}

TEST_F(CoinTest, AKilledHeroDriftingOnStillCollects) {
  section();
  coinAt(200, 200);
  heroAt(220, 220).killed = true;
  tick();
  EXPECT_EQ(run->coins, 1);
}

TEST_F(CoinTest, MagnetPullsCoinsWithin120AThirdOfTheWay) {
  struct Case {
    int addOn;
    bool active;
    double dx, dy;
    int wantX, wantY;  // coin position after one tick
  } cases[] = {
      {PlibShop::MAGNET, true, 119, 0, 1000 + 39, 300},
      {PlibShop::MAGNET, true, -119, -119, 1000 - 40, 300 - 40},  // 960.33 stored as 960
      {PlibShop::MAGNET, true, 120, 0, 1000, 300},
      {PlibShop::MAGNET, true, 0, -120, 1000, 300},
      {PlibShop::MAGNET, false, 100, 0, 1000, 300},  // lost with the last life
      {PlibShop::FIN, true, 100, 0, 1000, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.addOn << " " << c.dx << "," << c.dy);
    shop().equippedAddOn = c.addOn;
    hero.addOnActive = c.active;
    section();
    auto& coin = coinAt(1000, 300);
    heroAt(1020 + c.dx, 320 + c.dy);
    tick(800, 100);
    EXPECT_EQ(coin.worldX, c.wantX);
    EXPECT_EQ(coin.worldY, c.wantY);
    ASSERT_NE(coin.clip, nullptr);
    EXPECT_EQ(coin.clip->x(), c.wantX);
    EXPECT_EQ(coin.clip->y(), c.wantY);
  }
}

TEST_F(CoinTest, MagnetDrawsACoinInUntilItIsCollected) {
  shop().equippedAddOn = PlibShop::MAGNET;
  section();
  coinAt(1000, 300);
  heroAt(1020 + 119, 320 - 100);
  int ticks = 0;
  while (run->coins == 0 && ticks < 10) {
    tick(800, 100);
    ++ticks;
  }
  EXPECT_EQ(run->coins, 1);
  EXPECT_EQ(ticks, 4);  // across: 119 -> 80 -> 54 -> 36, inside 40 after the third pull
}

TEST_F(CoinTest, CoinShowsItsPhaseAndAdvancesIt) {
  section();
  auto& a = coinAt(200, 200);
  auto& b = coinAt(260, 200);
  a.animDelay = 5;
  b.animDelay = 30;
  heroAt(0, 0);
  tick();
  ASSERT_NE(a.clip, nullptr);
  EXPECT_EQ(a.clip->currentFrame(), 6);
  EXPECT_TRUE(a.clip->isPlaying());
  EXPECT_EQ(a.animDelay, 6);
  EXPECT_EQ(b.clip->currentFrame(), 31);
  EXPECT_EQ(b.animDelay, 0);  // wrapped
  tick();
  EXPECT_EQ(b.clip->currentFrame(), 1);
  EXPECT_EQ(a.clip->currentFrame(), 7);
}

TEST_F(CoinTest, WalkStopsAtTheFirstCoinBeyondTheRightEdge) {
  section();
  auto& inView = coinAt(300, 200);
  auto& beyond = coinAt(621, 200);
  auto& dead = coinAt(700, 200);
  dead.live = false;
  inView.animDelay = beyond.animDelay = 3;
  heroAt(0, 0);
  tick();
  EXPECT_EQ(inView.animDelay, 4);
  EXPECT_EQ(beyond.animDelay, 3);  // not advanced
  EXPECT_EQ(beyond.clip, nullptr);
  EXPECT_EQ(coins->sectionItems.size(), 3u);  // the dead coin waits until the walk reaches it
  tick(100, 0);
  EXPECT_EQ(coins->sectionItems.size(), 2u);
  EXPECT_NE(beyond.clip, nullptr);
}

TEST_F(CoinTest, WindowAndRetirementEdges) {
  // Window: x strictly between viewX - 48 and viewX + 620, y strictly between viewY - 48 and
  // viewY + 410. Retirement: x below viewX - 48.
  struct Case {
    int x, y;
    bool clip, stays;
  } cases[] = {
      {1000 - 47, 500, true, true},  {1000 - 48, 500, false, true}, {1000 - 49, 500, false, false},
      {1000 + 619, 500, true, true}, {1000, 500 - 47, true, true},  {1000, 500 - 48, false, true},
      {1000, 500 + 409, true, true}, {1000, 500 + 410, false, true}, {1000 - 60, 200, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    auto& s = section();
    coinAt(c.x, c.y);
    heroAt(0, 0);
    tick(1000, 500);
    ASSERT_EQ(s.sectionItems.size(), c.stays ? 1u : 0u);
    if (c.stays) {
      EXPECT_EQ(s.sectionItems[0]->clip != nullptr, c.clip);
    }
    EXPECT_EQ(container->numChildren(), c.clip ? 1 : 0);
    container->removeChildren();
  }
}

TEST_F(CoinTest, SectionEndsWhenEmptyOrPassed) {
  auto& s = section();
  tick();
  EXPECT_FALSE(s.live);  // no items at all

  section();
  coinAt(200, 200);
  heroAt(220, 220);
  tick();
  EXPECT_TRUE(coins->live);
  EXPECT_TRUE(coins->sectionItems.empty());
  tick();  // all collected: over although sectionEnd lies far ahead
  EXPECT_FALSE(coins->live);

  section();
  coinAt(5000, 200);
  coins->sectionEnd = 999;
  tick(1000, 0);
  EXPECT_FALSE(coins->live);
  tick(998, 0);  // ended sections stay ended
  EXPECT_FALSE(coins->live);
}

}  // namespace
