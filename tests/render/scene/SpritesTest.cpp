// Bubbles, the trail behind the fish and the splash droplets.
#include <cmath>
#include <set>

#include "SceneFixture.h"

using namespace scenetest;

namespace {

TEST(BGBubbleInit, StartsAcrossTwoViewWidthsOnTheFloorOrDeepRightOfTheView) {
  rt::Random random(11);
  bool sawFloor = false, sawRightDeep = false, sawLeftSway = false, sawRightSway = false;
  std::set<int> frames, dirs;
  for (int i = 0; i < 4000; ++i) {
    BGBubble b;
    b.init(random, 100, 720, 800, false);
    ASSERT_EQ(b.worldX, std::floor(b.worldX));
    ASSERT_GE(b.worldX, 100);
    ASSERT_LE(b.worldX, 100 + 2 * 620 - 1);
    if (b.worldX > 720) {
      ASSERT_EQ(b.worldY, std::floor(b.worldY));
      ASSERT_GE(b.worldY, 0);
      ASSERT_LE(b.worldY, 799);
      sawRightDeep = sawRightDeep || b.worldY < 700;
    } else {
      ASSERT_EQ(b.worldY, 800);  // born inside the view: on the sea floor
      sawFloor = true;
    }
    ASSERT_GE(b.maxVX, 0.3);
    ASSERT_LT(b.maxVX, 3.3);
    ASSERT_LE(std::fabs(b.vX), b.maxVX);
    sawLeftSway = sawLeftSway || b.vX < 0;
    sawRightSway = sawRightSway || b.vX > 0;
    ASSERT_GE(b.vxChangeSpeed, 0.1);
    ASSERT_LT(b.vxChangeSpeed, 1.1);
    ASSERT_GT(b.vY, -3);
    ASSERT_LE(b.vY, -1);
    frames.insert(b.frame);
    dirs.insert(b.vXChangeDir);
  }
  EXPECT_TRUE(sawFloor && sawRightDeep && sawLeftSway && sawRightSway);
  EXPECT_EQ(frames, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(dirs, (std::set<int>{-1, 1}));
}

TEST(BGBubbleInit, RandomDepthScattersInsideTheViewTooAndBloodKeepsItsPlace) {
  rt::Random random(12);
  int belowFloor = 0;
  for (int i = 0; i < 2000; ++i) {
    BGBubble b;
    b.init(random, 0, 620, 600, true);
    ASSERT_GE(b.worldY, 0);
    ASSERT_LE(b.worldY, 599);
    belowFloor += b.worldY == 600;
  }
  EXPECT_EQ(belowFloor, 0);
  BGBubble blood;
  blood.blood = true;
  blood.worldX = 123.5;
  blood.worldY = -7.25;
  blood.init(random, 0, 620, 600, false);
  EXPECT_EQ(blood.worldX, 123.5);
  EXPECT_EQ(blood.worldY, -7.25);
  EXPECT_LT(blood.vY, 0);
}

struct BubbleStep {
  double x, y, vX, maxVX;
  int dir;
  double speed, viewX;
  double wantX, wantY, wantVX;
  int wantDir;
  bool wantIn;
};

class BubbleUpdate : public ::testing::TestWithParam<BubbleStep> {};

TEST_P(BubbleUpdate, SwaysAndLeavesOnTheLeftOrAtTheTop) {
  const BubbleStep c = GetParam();
  BGBubble b;
  b.worldX = c.x;
  b.worldY = c.y;
  b.vX = c.vX;
  b.vY = -2;
  b.maxVX = c.maxVX;
  b.vXChangeDir = c.dir;
  b.vxChangeSpeed = c.speed;
  EXPECT_EQ(b.update(c.viewX), c.wantIn);
  EXPECT_DOUBLE_EQ(b.worldX, c.wantX);
  EXPECT_DOUBLE_EQ(b.worldY, c.wantY);
  EXPECT_DOUBLE_EQ(b.vX, c.wantVX);
  EXPECT_EQ(b.vXChangeDir, c.wantDir);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, BubbleUpdate,
    ::testing::Values(BubbleStep{500, 300, 1, 2, 1, 0.5, 0, 501, 298, 1.5, 1, true},
                      BubbleStep{500, 300, 2, 2, 1, 0.5, 0, 502, 298, 2.5, 1, true},  // at the limit: no turn
                      BubbleStep{500, 300, 2.5, 2, 1, 0.5, 0, 502.5, 298, 2, -1, true},
                      BubbleStep{500, 300, -2.5, 2, -1, 0.5, 0, 497.5, 298, -2, 1, true},
                      BubbleStep{70, 300, -0.1, 2, 1, 0.5, 100, 69.9, 298, 0.4, 1, false},  // 30 left of view
                      BubbleStep{70, 300, 0, 2, 1, 0.5, 100, 70, 298, 0.5, 1, true},
                      BubbleStep{500, 1.5, 0, 2, 1, 0.5, 0, 500, -0.5, 0.5, 1, false},  // above world y 0
                      BubbleStep{500, 2, 0, 2, 1, 0.5, 0, 500, 0, 0.5, 1, true}));

TEST(WaterDropletInit, ThrowsMostlyForwardAndUp) {
  rt::Random random(13);
  int backward = 0;
  std::set<int> frames;
  const int n = 5000;
  for (int i = 0; i < n; ++i) {
    WaterDroplet d;
    d.init(random, 40.5, 20.25);
    ASSERT_TRUE(d.live);
    ASSERT_EQ(d.worldX, 40.5);
    ASSERT_EQ(d.worldY, 20.25);
    ASSERT_LE(std::fabs(d.vX), 4);
    backward += d.vX < 0;
    ASSERT_GT(d.vY, -6);
    ASSERT_LE(d.vY, -2);
    frames.insert(d.frame);
  }
  EXPECT_NEAR(double(backward) / n, 0.2, 0.03);
  EXPECT_EQ(frames, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

struct DropletStep {
  double x, vX, vY, viewX;
  double wantX, wantVY;
  bool wantIn;
};

class DropletUpdate : public ::testing::TestWithParam<DropletStep> {};

TEST_P(DropletUpdate, FallsUnderGravityUpToItsTopSpeed) {
  const DropletStep c = GetParam();
  WaterDroplet d;
  d.worldX = c.x;
  d.worldY = 10;
  d.vX = c.vX;
  d.vY = c.vY;
  d.live = true;
  EXPECT_EQ(d.update(c.viewX), c.wantIn);
  EXPECT_EQ(d.live, c.wantIn);
  EXPECT_DOUBLE_EQ(d.worldX, c.wantX);
  EXPECT_DOUBLE_EQ(d.worldY, 10 + c.vY);  // moved by the speed it had
  EXPECT_DOUBLE_EQ(d.vY, c.wantVY);
}

INSTANTIATE_TEST_SUITE_P(Scene, DropletUpdate,
                         ::testing::Values(DropletStep{100, 2, -4, 0, 102, -3.5, true},
                                           DropletStep{100, 2, 9.75, 0, 102, 10, true},  // 10.25 held to 10
                                           DropletStep{100, 0, 10, 0, 100, 10, true},
                                           DropletStep{95, -5.5, 0, 100, 89.5, 0.5, false},  // behind the view
                                           DropletStep{95, -5, 0, 100, 90, 0.5, true}));

// --- The renderer's sprites ---

TEST_F(SceneTest, SplashThrowsSixDropletsAroundThePoint) {
  start(800);
  EXPECT_TRUE(r.splashes.empty());
  r.addSplashes(300.5, 40);
  ASSERT_EQ(r.splashes.size(), 6u);
  for (const WaterDroplet& d : r.splashes) {
    EXPECT_TRUE(d.live);
    const double dx = d.worldX - 300.5, dy = 40 - d.worldY;
    EXPECT_EQ(dx, std::floor(dx));
    EXPECT_GE(dx, -8);
    EXPECT_LE(dx, 7);
    EXPECT_EQ(dy, std::floor(dy));
    EXPECT_GE(dy, 0);
    EXPECT_LE(dy, 7);
  }
}

TEST_F(SceneTest, SplashWhileDropletsFlyRestartsAllSixAtTheNewPoint) {
  start(800);
  sim.update();
  r.moveTo(0, -300);
  r.addSplashes(100, 30);
  r.render();
  r.render();
  r.splashes[2].live = false;
  r.addSplashes(400, 10);
  ASSERT_EQ(r.splashes.size(), 6u);
  for (const WaterDroplet& d : r.splashes) {
    EXPECT_TRUE(d.live);
    EXPECT_GE(d.worldX, 392);
    EXPECT_LE(d.worldX, 407);
    EXPECT_GE(d.worldY, 3);
    EXPECT_LE(d.worldY, 10);
    EXPECT_LE(d.vY, -2);  // a fresh throw, not a droplet already falling
    EXPECT_EQ(d.maxVY, 10);
  }
}

TEST_F(SceneTest, ToxicSeaThrowsNoDroplets) {
  r.toxic = true;
  start(800);
  sim.update();
  r.moveTo(0, -300);
  r.addSplashes(100, 30);
  EXPECT_TRUE(r.splashes.empty());
  r.render();
  EXPECT_EQ(front(100, 320), 0u);
}

// Pixels of the layer in the rows [fromY, toY) that show a droplet, or a bubble, image.
int dropletPixels(const rt::BitmapData& layer, int fromY, int toY) {
  int n = 0;
  for (int y = std::max(fromY, 0); y < std::min(toY, layer.height()); ++y)
    for (int x = 0; x < layer.width(); ++x)
      for (int f = 0; f < 6; ++f) n += layer.getPixel32(x, y) == dropletColour(f);
  return n;
}
int bubblePixels(const rt::BitmapData& layer, int fromY, int toY) {
  int n = 0;
  for (int y = std::max(fromY, 0); y < std::min(toY, layer.height()); ++y)
    for (int x = 0; x < layer.width(); ++x)
      for (int f = 0; f < 6; ++f) n += layer.getPixel32(x, y) == bubbleColour(f);
  return n;
}

// A splash reads as one both ways: leaping out (thrown from above the line) and diving in (made
// from under it, where the fish is when the dive is noticed). For several ticks droplets fly above
// the line, more than the six of the droplet slots; a dive also bursts bubbles under the line.
TEST_F(SceneTest, LeapAndDiveEachThrowAVisibleSplash) {
  struct Case {
    const char* what;
    double heroY;
    bool bubbles;
  } cases[] = {{"leap out", 30, false}, {"dive in", 51 + 70, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    start(800);
    sim.update();
    r.moveTo(0, -300);  // world y 51, the line at rest, on view row 351
    parkBubbles();
    r.trailbubbles.clear();
    r.doTrailBubble = 1000;
    r.render();
    r.addSplashes(300, c.heroY - 20);
    int mostDroplets = 0, bubbleTicks = 0;
    for (int tick = 1; tick <= 6; ++tick) {
      r.render();
      const int above = dropletPixels(*r.waterFrontBitmap, 0, 351);
      EXPECT_GT(above, 0) << "tick " << tick;
      mostDroplets = std::max(mostDroplets, above);
      bubbleTicks += bubblePixels(*r.distortedBitmap, 352, 410) > 0;
    }
    // More than six 4 x 4 droplets' worth.
    EXPECT_GT(mostDroplets, 6 * SPRITE * SPRITE);
    EXPECT_EQ(bubbleTicks, c.bubbles ? 6 : 0);
  }
}

TEST_F(SceneTest, SplashSprayDrawsNothingFromTheGamesRandomSource) {
  start(800);
  sim.update();
  r.moveTo(0, -300);
  r.render();
  tg.random().seed(77);
  r.addSplashes(300, 100);  // a dive: droplets, spray and bubbles
  const double after = tg.random().random();
  // The six droplets take six draws each: the place (two) and the throw (four).
  tg.random().seed(77);
  for (int i = 0; i < 6 * 6; ++i) tg.random().random();
  EXPECT_EQ(after, tg.random().random());
}

TEST_F(SceneTest, ToxicSeaThrowsNoSprayNorBurst) {
  r.toxic = true;
  start(800);
  sim.update();
  r.moveTo(0, -300);
  parkBubbles();
  r.addSplashes(300, 100);
  r.render();
  EXPECT_EQ(dropletPixels(*r.waterFrontBitmap, 0, 410), 0);
  EXPECT_EQ(bubblePixels(*r.distortedBitmap, 352, 410), 0);
}

struct DropletDrawCase {
  double worldY;  // before the tick's move; the droplet stands still but for gravity
  bool drawn;
  double nodeHeight = 1;  // of node 3, the one under world x 200
};

class DropletDrawing : public SceneTest, public ::testing::WithParamInterface<DropletDrawCase> {};

TEST_P(DropletDrawing, ShownAboveTheWaterAndGoneOnceItFallsBackIn) {
  const DropletDrawCase c = GetParam();
  start(800);
  sim.update();
  r.moveTo(0, -300);
  r.splashes.emplace_back();
  WaterDroplet& d = r.splashes.back();
  d.init(tg.random(), 200, c.worldY);
  d.vX = 0;
  d.vY = 0;
  d.frame = 3;
  sim.nodes[3].height = c.nodeHeight;
  r.render();
  EXPECT_EQ(d.live, c.drawn);
  const int vy = int(c.worldY) + 300;
  EXPECT_EQ(front(201, vy + 1) == dropletColour(3), c.drawn);
}

// A droplet lives while its top lies above the height of the node under it + 45.
INSTANTIATE_TEST_SUITE_P(Scene, DropletDrawing,
                         ::testing::Values(DropletDrawCase{0, true}, DropletDrawCase{20, true},
                                           DropletDrawCase{45.5, true}, DropletDrawCase{46, false},
                                           DropletDrawCase{50, false}, DropletDrawCase{20, true, -20},
                                           DropletDrawCase{26, false, -20}, DropletDrawCase{60, true, 20}));

TEST_F(SceneTest, DropletsFallBackIntoTheWaterAndStayDead) {
  start(800);
  sim.update();
  r.moveTo(0, -300);
  r.addSplashes(300, 20);
  int ticks = 0;
  auto anyLive = [&] {
    for (auto& d : r.splashes)
      if (d.live) return true;
    return false;
  };
  while (anyLive() && ticks < 100) {
    r.render();
    ++ticks;
    for (auto& d : r.splashes) {
      if (d.live) {
        EXPECT_LT(d.worldY, 46);
      }
    }
  }
  EXPECT_FALSE(anyLive());
  EXPECT_GT(ticks, 3);
  // Dead droplets neither move nor show.
  const double y0 = r.splashes[0].worldY;
  r.render();
  EXPECT_EQ(r.splashes[0].worldY, y0);
  for (int x = 280; x < 330; ++x)
    for (int y = 300; y < 350; ++y) ASSERT_NE(front(x, y), dropletColour(r.splashes[0].frame));
}

TEST_F(SceneTest, DropletsFreezeWhileTheCameraIsDeepAndResumeAfter) {
  start(800);
  sim.update();
  r.moveTo(0, -300);
  r.addSplashes(300, 20);
  r.render();
  std::vector<double> ys;
  for (auto& d : r.splashes) ys.push_back(d.worldY);
  r.moveTo(0, 200);  // 200 >= 1 + 100: no front layer
  r.render();
  r.render();
  for (size_t i = 0; i < r.splashes.size(); ++i) EXPECT_EQ(r.splashes[i].worldY, ys[i]);
  r.moveTo(0, -300);
  r.render();
  for (size_t i = 0; i < r.splashes.size(); ++i) EXPECT_NE(r.splashes[i].worldY, ys[i]);
}

TEST_F(SceneTest, BackgroundBubblesStartScatteredAndAreRebornWhenTheyLeave) {
  start(800);
  ASSERT_EQ(r.bubbles.size(), size_t(BGRenderer::BUBBLECOUNT));
  // Scattered over the first two view-widths and the whole depth (and moved once by the first picture).
  for (const BGBubble& b : r.bubbles) {
    EXPECT_GE(b.worldX, -3.3 - 1.1);
    EXPECT_LT(b.worldX, 1240 + 3.3 + 1.1);
    EXPECT_LT(b.worldY, 800);
  }
  r.moveTo(1000, 300);
  int onFloor = 0, deepRight = 0;
  for (int tick = 0; tick < 20; ++tick) {
    // Half leave at the top, half more than 30 left of the view.
    for (size_t i = 0; i < r.bubbles.size(); ++i) {
      if (i % 2) {
        still(r.bubbles[i], 1200, 0.5, 0);
      } else {
        still(r.bubbles[i], 975, 400, 0);
        r.bubbles[i].vX = -6;
      }
    }
    r.render();
    for (const BGBubble& b : r.bubbles) {
      ASSERT_GE(b.worldX, 1000);
      ASSERT_LE(b.worldX, 2239);
      if (b.worldX <= 1620) {
        ASSERT_EQ(b.worldY, 800);  // reborn inside the view: on the floor
        ++onFloor;
      } else {
        ASSERT_LT(b.worldY, 800);
        ++deepRight;
      }
    }
  }
  EXPECT_GT(onFloor, 0);
  EXPECT_GT(deepRight, 0);
}

struct BubbleDrawCase {
  double worldY;  // after the tick's rise of one unit
  bool drawn;
  double nodeHeight = 1;  // of node 3, the one under world x 200
};

class BubbleDrawing : public SceneTest, public ::testing::WithParamInterface<BubbleDrawCase> {};

TEST_P(BubbleDrawing, DrawnOnlyBelowTheWaterBand) {
  const BubbleDrawCase c = GetParam();
  start(800);
  sim.update();
  r.moveTo(0, -300);
  parkBubbles();
  still(r.bubbles[2], 200, c.worldY + 1, 4);
  sim.nodes[3].height = c.nodeHeight;
  r.render();
  const int vy = int(std::floor(c.worldY + 300 + 0.5));
  EXPECT_EQ(mid(201, vy + 1) == bubbleColour(4), c.drawn);
}

// A bubble shows once its top lies below the height of the node under it + 45.
INSTANTIATE_TEST_SUITE_P(Scene, BubbleDrawing,
                         ::testing::Values(BubbleDrawCase{46, false}, BubbleDrawCase{46.5, true},
                                           BubbleDrawCase{30, false}, BubbleDrawCase{100, true},
                                           BubbleDrawCase{60, false, 30}, BubbleDrawCase{76, true, 30},
                                           BubbleDrawCase{30, true, -20}));

TEST_F(SceneTest, BubbleIsDrawnWhereTheCameraSeesIt) {
  start(800);
  r.moveTo(500, 300);
  parkBubbles();
  still(r.bubbles[0], 700, 501, 1);
  r.render();
  // World (700, 500) after the rise: view (200, 200).
  EXPECT_EQ(mid(200, 200), bubbleColour(1));
  EXPECT_EQ(mid(203, 203), bubbleColour(1));
  EXPECT_NE(mid(199, 200), bubbleColour(1));
  EXPECT_NE(mid(204, 200), bubbleColour(1));
  EXPECT_NE(mid(200, 199), bubbleColour(1));
}

// --- The trail ---

class TrailTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    start(800);
    r.moveTo(0, 200);
    parkBubbles();
    r.trailBubblePos = {300, 400};
  }
  // Five trail sprites rising slowly deep in the view.
  void fillTrail() {
    for (int i = 0; i < 10 && r.trailbubbles.size() < 5u; ++i) {
      r.doTrailBubble = 0;
      r.render();
    }
    ASSERT_EQ(r.trailbubbles.size(), 5u);
    for (size_t i = 0; i < 5; ++i) still(r.trailbubbles[i], 100 + 50 * double(i), 500, 0);
  }
  static void expectBornAround(const BGBubble& b, rt::Point p) {
    EXPECT_GE(b.worldX, p.x - 10);
    EXPECT_LE(b.worldX, p.x + 9);
    EXPECT_GE(b.worldY, p.y - 10 + b.vY);  // it has moved once since
    EXPECT_LE(b.worldY, p.y + 9 + b.vY);
  }
};

// The countdown starts at 0, so the picture made inside initBG has already borne the first sprite.
TEST_F(TrailTest, FirstPictureBearsTheFirstSprite) {
  ASSERT_EQ(r.trailbubbles.size(), 1u);
  EXPECT_GE(r.doTrailBubble, 2);
  EXPECT_LE(r.doTrailBubble, 4);
}

TEST_F(TrailTest, BirthPlacesASpriteByTheTailDriftingRight) {
  r.doTrailBubble = 0;
  r.render();
  ASSERT_EQ(r.trailbubbles.size(), 2u);
  const BGBubble& b = r.trailbubbles[1];
  EXPECT_FALSE(b.blood);
  EXPECT_GE(r.doTrailBubble, 2);
  EXPECT_LE(r.doTrailBubble, 4);
  // One update since the birth: the rightward start speed moved it, then the sway changed it.
  const double vXAtBirth = b.vX - b.vxChangeSpeed * b.vXChangeDir;
  EXPECT_GE(vXAtBirth, 0);
  EXPECT_NEAR(b.worldX - vXAtBirth, std::round(b.worldX - vXAtBirth), 1e-9);
  EXPECT_GE(b.worldX - vXAtBirth, 290);
  EXPECT_LE(b.worldX - vXAtBirth, 309);
  expectBornAround(b, r.trailBubblePos);
}

TEST_F(TrailTest, NoBirthWhileTheCountdownRuns) {
  r.doTrailBubble = 1;
  r.render();
  EXPECT_EQ(r.trailbubbles.size(), 1u);
  EXPECT_EQ(r.doTrailBubble, 1);
}

TEST_F(TrailTest, BloodTrailMakesBlood) {
  r.bloodTrail = true;
  r.doTrailBubble = -1;
  r.render();
  ASSERT_EQ(r.trailbubbles.size(), 2u);
  EXPECT_FALSE(r.trailbubbles[0].blood);
  EXPECT_TRUE(r.trailbubbles[1].blood);
}

TEST_F(TrailTest, RunLikeCountdownBearsAtMostOneATickAndNeverMoreThanFive) {
  size_t before = r.trailbubbles.size();  // the first came with initBG's picture
  int births = 0;
  for (int tick = 0; tick < 300; ++tick) {
    r.doTrailBubble -= 2;  // as fast as the run counts it down
    r.trailBubblePos = {r.xPos + 300, 450};
    r.moveTo(r.xPos + 3, 200);
    const int countdown = r.doTrailBubble;
    r.render();
    ASSERT_LE(r.trailbubbles.size(), 5u);
    ASSERT_LE(r.trailbubbles.size(), before + 1);
    if (r.trailbubbles.size() > before) {
      ++births;
      ASSERT_LE(countdown, 0);
      ASSERT_GE(r.doTrailBubble, 2);
    }
    before = r.trailbubbles.size();
  }
  EXPECT_EQ(births, 4);
}

TEST_F(TrailTest, FullTrailWaitsUntilOneLeavesThenRestartsItAtOnce) {
  fillTrail();
  r.doTrailBubble = -3;
  r.render();
  EXPECT_EQ(r.trailbubbles.size(), 5u);
  EXPECT_EQ(r.doTrailBubble, -3);
  still(r.trailbubbles[3], 250, 0.5, 0);  // leaves at the top this tick
  r.trailBubblePos = {333, 444};
  r.render();
  EXPECT_GE(r.doTrailBubble, 2);
  const BGBubble& b = r.trailbubbles[3];
  EXPECT_GE(b.worldX, 323);  // placed, not yet moved by this tick
  EXPECT_LE(b.worldX, 342);
  EXPECT_GE(b.worldY, 434);
  EXPECT_LE(b.worldY, 453);
  EXPECT_GE(b.vX, 0);
  for (size_t i : {0u, 1u, 2u, 4u}) EXPECT_EQ(r.trailbubbles[i].worldY, 500 - 2);
}

TEST_F(TrailTest, SpritesThatLeftWaitForTheCountdownAndOnlyOneRestartsATick) {
  fillTrail();
  for (size_t i = 0; i < 5; ++i) still(r.trailbubbles[i], 100 + 50 * double(i), -5, 0);  // all gone
  r.doTrailBubble = 2;
  r.render();
  // The countdown is running: none restarts, they keep moving.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.trailbubbles[i].worldY, -6);
  EXPECT_EQ(r.doTrailBubble, 2);
  r.doTrailBubble = 0;
  r.render();
  // The first in list order takes the restart; its new countdown holds the others back.
  EXPECT_GT(r.trailbubbles[0].worldY, 380);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(r.trailbubbles[i].worldY, -7) << i;
  EXPECT_GE(r.doTrailBubble, 2);
}

TEST_F(TrailTest, BloodFramesWithoutAnImageAreSkipped) {
  fillTrail();
  r.doTrailBubble = 5;
  still(r.trailbubbles[0], 100, 401, 1, true);  // blood frame 2: drawn
  still(r.trailbubbles[1], 150, 401, 4, true);  // no fifth blood frame: not drawn
  still(r.trailbubbles[2], 200, 401, 4, false);  // bubble frame 5
  r.render();
  // World y 400 is view row 200.
  EXPECT_EQ(mid(101, 201), bloodColour(1));
  EXPECT_EQ(mid(151, 201), 0u);
  EXPECT_EQ(mid(201, 201), bubbleColour(4));
}

}  // namespace
