// The camera, the scrolling scenery and the water lookups of the scene renderer.
#include <cmath>

#include "SceneFixture.h"

using namespace scenetest;

namespace {

struct MoveCase {
  double fromX, toX, toY;
  double wantX, wantY;
};

class MoveToClamps : public SceneTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveToClamps, ClampsAndShiftsOffsetsByTheClampedStep) {
  const MoveCase c = GetParam();
  start(800);
  r.moveTo(c.fromX, 0);
  const double water = r.waterSimXOff, detail = r.bgDetailXOff, bed = r.bgXOff;
  r.moveTo(c.toX, c.toY);
  EXPECT_DOUBLE_EQ(r.xPos, c.wantX);
  EXPECT_DOUBLE_EQ(r.yPos, c.wantY);
  const double dx = c.wantX - c.fromX;
  EXPECT_DOUBLE_EQ(r.waterSimXOff, water - dx);
  EXPECT_DOUBLE_EQ(r.bgDetailXOff, detail - dx / 3);
  EXPECT_DOUBLE_EQ(r.bgXOff, bed - dx);
}

INSTANTIATE_TEST_SUITE_P(Scene, MoveToClamps,
                         ::testing::Values(MoveCase{0, 30, -1000, 30, -410},      // above the sky
                                           MoveCase{0, 30, -410, 30, -410},       // at the highest
                                           MoveCase{0, 30, 800, 30, 390},         // to the floor's depth
                                           MoveCase{0, 30, 5000, 30, 390},        // below the floor
                                           MoveCase{0, 30, 389.5, 30, 389.5},     // just above the floor
                                           MoveCase{100, -5, 0, 0, 0},            // left of the start
                                           MoveCase{0, -5, 0, 0, 0},              // already at the start
                                           MoveCase{12.5, 112.75, -20, 112.75, -20}));

TEST_F(SceneTest, VerticalMovesLeaveTheScrollOffsetsAlone) {
  start(800);
  r.moveTo(50, 0);
  const double water = r.waterSimXOff, detail = r.bgDetailXOff, bed = r.bgXOff;
  for (double y : {-1000.0, -200.0, 100.0, 2000.0}) {
    r.moveTo(50, y);
    EXPECT_EQ(r.waterSimXOff, water);
    EXPECT_EQ(r.bgDetailXOff, detail);
    EXPECT_EQ(r.bgXOff, bed);
  }
}

struct SkyCase {
  int depth;
  double yPos;
  int wantTop;  // the sky row at the view's top edge
};

class SkyRows : public SceneTest, public ::testing::WithParamInterface<SkyCase> {};

// Rows below the sea-top strips, so the sky shows through in every case.
TEST_P(SkyRows, ViewShowsTheRowsTheCameraReads) {
  const SkyCase c = GetParam();
  start(c.depth);
  r.moveTo(0, c.yPos);
  r.render();
  for (int y : {200, 300, 409})
    for (int x : {0, 311, 619}) EXPECT_EQ(decode(bg(x, y), PLAINSKY), c.wantTop + y) << "view " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Scene, SkyRows,
    ::testing::Values(SkyCase{800, -410, 0},      // camera at its highest
                      SkyCase{800, -100, 310},    // above the water: one to one
                      SkyCase{800, 0, 410},       // view's top on world y 0
                      SkyCase{800, 200, 708},     // 410 + 200 * 1190 / 800 = 707.5
                      SkyCase{800, 390, 990},     // on the floor: 410 + 390 * 1190 / 800 = 990.125
                      SkyCase{600, 190, 787},     // shallow floor: 410 + 190 * 1190 / 600 = 786.8
                      SkyCase{1000, 590, 1112}));  // deep floor: 1112.1, read down to row 1522

TEST_F(SceneTest, ToxicWorldPaintsFromTheToxicArt) {
  r.toxic = true;
  start(800);
  r.moveTo(0, -300);
  r.render();
  EXPECT_EQ(decode(bg(10, 400), TOXICSKY), 410 - 300 + 400);
  EXPECT_EQ(bg(3, 320), SEATOPTOXIC);
  EXPECT_EQ(front(3, 351), LIGHTWAVETOXIC);
  r.moveTo(0, 390);
  parkBubbles();
  r.render();
  EXPECT_EQ(decode(mid(5, 400), TOXICBED), 5);
  EXPECT_EQ(mid(5, 385), DETAILCOLOUR[size_t(r.currentBGDetail)] ^ 0x00FF0000u);
}

// The detail images: the current one from its offset, the next one right behind it.
TEST_F(SceneTest, DetailsStandTwentyAboveTheFloorAndFollowEachOther) {
  start(800);
  parkBubbles();
  r.currentBGDetail = 1;  // 100 x 40
  r.nextBGDetail = 3;     // 120 x 60
  r.bgDetailXOff = -60.4;  // drawn from column 61
  r.render();
  EXPECT_EQ(r.currentBGDetail, 1);
  EXPECT_DOUBLE_EQ(r.bgDetailXOff, -60.4);
  // Current: rows 800 - 20 - 40 - 390 = 350 .. 389, view x 0 .. 38.
  EXPECT_EQ(mid(0, 350), DETAILCOLOUR[1]);
  EXPECT_EQ(mid(38, 389), DETAILCOLOUR[1]);
  EXPECT_EQ(mid(0, 349), 0u);
  EXPECT_EQ(mid(0, 390), 0u);  // the seabed starts at 394
  // Next: from view x 39, rows 330 .. 389, 120 wide.
  EXPECT_EQ(mid(39, 330), DETAILCOLOUR[3]);
  EXPECT_EQ(mid(158, 389), DETAILCOLOUR[3]);
  EXPECT_EQ(mid(39, 329), 0u);
  EXPECT_EQ(mid(158, 390), 0u);
  EXPECT_EQ(mid(159, 370), 0u);  // a row of two leaves the rest bare
}

struct DetailSwitchCase {
  double offset;
  bool switches;
  double offsetAfter;
};

class DetailSwitch : public SceneTest, public ::testing::WithParamInterface<DetailSwitchCase> {};

TEST_P(DetailSwitch, SwitchesOnceTheOffsetReachesTheWidth) {
  const DetailSwitchCase c = GetParam();
  start(800);
  parkBubbles();
  r.currentBGDetail = 1;  // 100 wide
  r.nextBGDetail = 2;
  r.bgDetailXOff = c.offset;
  r.render();
  EXPECT_DOUBLE_EQ(r.bgDetailXOff, c.offsetAfter);
  if (c.switches) {
    EXPECT_EQ(r.currentBGDetail, 2);
    EXPECT_NE(r.nextBGDetail, 2);
    // The new current detail (110 x 50) fills the left of the view at once.
    EXPECT_EQ(mid(0, 385), DETAILCOLOUR[2]);
    EXPECT_EQ(mid(108, 385), DETAILCOLOUR[2]);
  } else {
    EXPECT_EQ(r.currentBGDetail, 1);
    EXPECT_EQ(r.nextBGDetail, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Scene, DetailSwitch,
                         ::testing::Values(DetailSwitchCase{-100, true, 0},
                                           DetailSwitchCase{-100.5, true, -0.5},
                                           DetailSwitchCase{-99.5, false, -99.5}));

TEST_F(SceneTest, NextDetailIsNeverTheCurrentOne) {
  start(800);
  for (int i = 0; i < 200; ++i) {
    r.randomiseNextBGDetail();
    ASSERT_NE(r.nextBGDetail, r.currentBGDetail);
    ASSERT_GE(r.nextBGDetail, 0);
    ASSERT_LE(r.nextBGDetail, 3);
    r.currentBGDetail = (r.currentBGDetail + 1) % 4;
  }
}

// The seabed (700 wide, rows 394 .. 409 with the camera on the floor): columns shown per view x.
struct BedCase {
  double offset;
  double offsetAfter;
  int atX0, atX49, atX50, atX619;  // seabed column at these view x
};

class SeabedScroll : public SceneTest, public ::testing::WithParamInterface<BedCase> {};

TEST_P(SeabedScroll, WrapsOnlyStrictlyPastItsWidth) {
  const BedCase c = GetParam();
  start(800);
  parkBubbles();
  r.bgXOff = c.offset;
  r.render();
  EXPECT_DOUBLE_EQ(r.bgXOff, c.offsetAfter);
  EXPECT_EQ(decode(mid(0, 400), PLAINBED), c.atX0);
  EXPECT_EQ(decode(mid(49, 409), PLAINBED), c.atX49);
  EXPECT_EQ(decode(mid(50, 394), PLAINBED), c.atX50);
  EXPECT_EQ(decode(mid(619, 400), PLAINBED), c.atX619);
  EXPECT_EQ(decode(mid(300, 393), PLAINBED), -1);  // above its top edge
}

INSTANTIATE_TEST_SUITE_P(
    Scene, SeabedScroll,
    ::testing::Values(BedCase{0, 0, 0, 49, 50, 619},
                      BedCase{-650, -650, 650, 699, 0, 569},  // second copy from view x 50
                      // Exactly the width: no wrap; the first copy is empty and the second covers the view.
                      BedCase{-700, -700, 0, 49, 50, 619},
                      BedCase{-701, -1, 1, 50, 51, 620}));

TEST_F(SceneTest, SeabedWrapsInTheTickAfterItReachedItsWidth) {
  start(800);
  parkBubbles();
  r.moveTo(700, 390);
  r.render();
  EXPECT_DOUBLE_EQ(r.bgXOff, -700);
  r.render();
  EXPECT_DOUBLE_EQ(r.bgXOff, -700);
  r.moveTo(702, 390);
  r.render();
  EXPECT_DOUBLE_EQ(r.bgXOff, -2);
  EXPECT_EQ(decode(mid(0, 400), PLAINBED), 2);
}

TEST_F(SceneTest, SeabedAndDetailsFollowTheCameraDown) {
  start(800);
  parkBubbles();
  r.moveTo(0, 300);  // 90 above the floor
  r.render();
  // Seabed rows are 800 - 16 - 300 = 484 and below: out of the view.
  for (int y : {300, 409}) EXPECT_EQ(decode(mid(10, y), PLAINBED), -1);
  r.moveTo(0, 380);
  r.render();
  EXPECT_EQ(decode(mid(10, 404), PLAINBED), 10);  // top edge at 800 - 16 - 380 = 404
  EXPECT_EQ(decode(mid(10, 403), PLAINBED), -1);
}

// Water nodes are tagged by their height so that their order shows.
class WaterScroll : public SceneTest {
 protected:
  void tagNodes() {
    for (size_t i = 0; i < sim.nodes.size(); ++i) {
      sim.nodes[i].height = double(i) + 1;
      sim.nodes[i].velocity = 10.0 * double(i);
    }
  }
};

TEST_F(WaterScroll, CameraJumpRecyclesSeveralNodesWithAThirdOfTheirNeighbour) {
  start(800);
  ASSERT_EQ(r.waterSimNodeDistance, 62);
  tagNodes();
  r.moveTo(3 * 62 + 10, 390);
  r.render();
  EXPECT_DOUBLE_EQ(r.waterSimXOff, -10);
  ASSERT_EQ(sim.nodes.size(), 15u);
  for (size_t i = 0; i <= 11; ++i) EXPECT_DOUBLE_EQ(sim.nodes[i].height, double(i) + 4) << i;
  EXPECT_DOUBLE_EQ(sim.nodes[12].height, 15.0 / 3);
  EXPECT_DOUBLE_EQ(sim.nodes[13].height, 15.0 / 9);
  EXPECT_DOUBLE_EQ(sim.nodes[14].height, 15.0 / 27);
  EXPECT_DOUBLE_EQ(sim.nodes[12].velocity, 140.0 / 3);
  EXPECT_DOUBLE_EQ(sim.nodes[13].velocity, 140.0 / 9);
  EXPECT_DOUBLE_EQ(sim.nodes[14].velocity, 140.0 / 27);
}

TEST_F(WaterScroll, OneSpacingExactlyMovesNoNode) {
  start(800);
  tagNodes();
  r.moveTo(62, 390);
  r.render();
  EXPECT_DOUBLE_EQ(r.waterSimXOff, -62);
  EXPECT_DOUBLE_EQ(sim.nodes[0].height, 1);
  r.moveTo(62.5, 390);
  r.render();
  EXPECT_DOUBLE_EQ(r.waterSimXOff, -0.5);
  EXPECT_DOUBLE_EQ(sim.nodes[0].height, 2);
}

TEST_F(WaterScroll, RecycledNodeOfAChainAtRestComesBackTwoThirdsAboveTheLine) {
  start(800);
  r.moveTo(70, 390);
  r.render();
  EXPECT_DOUBLE_EQ(sim.nodes[14].height, 1.0 / 3);
  EXPECT_DOUBLE_EQ(sim.nodes[14].velocity, 0);
  EXPECT_DOUBLE_EQ(sim.nodes[13].height, 1);
}

struct LookupCase {
  double wX;
  int wantHeightOf;  // node index whose height getWaterHeight gives
  int wantNode;      // what getWaterNode gives
};

class WaterLookups : public SceneTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(WaterLookups, NodeUnderAWorldX) {
  const LookupCase c = GetParam();
  start(800);
  r.moveTo(100, 0);
  r.waterSimXOff = -37;  // lookups ignore where the line is drawn
  for (size_t i = 0; i < sim.nodes.size(); ++i) sim.nodes[i].height = 10.0 + double(i);
  EXPECT_DOUBLE_EQ(r.getWaterHeight(c.wX), 10.0 + c.wantHeightOf);
  EXPECT_EQ(r.getWaterNode(c.wX), c.wantNode);
}

INSTANTIATE_TEST_SUITE_P(Scene, WaterLookups,
                         ::testing::Values(LookupCase{100, 0, 0}, LookupCase{161.9, 0, 0}, LookupCase{162, 1, 1},
                                           LookupCase{39, 0, 0},     // less than a spacing left of the view
                                           LookupCase{38, 0, -1},    // a spacing and more to the left
                                           LookupCase{-25, 0, -2},   // (-125) / 62
                                           LookupCase{100 + 62 * 14, 14, 14},
                                           LookupCase{100 + 62 * 15 - 0.5, 14, 14},
                                           LookupCase{100 + 62 * 15, 14, 15},  // beyond the chain
                                           LookupCase{100 + 62 * 30 + 5, 14, 30}));

// The water line with the camera above the surface (yPos -300: world y 51 at view row 351).
TEST_F(SceneTest, LevelLineCoversTheViewWithTheLightBand) {
  start(800);
  sim.update();
  r.moveTo(0, -300);
  r.render();
  for (int x : {0, 3, 200, 615, 619}) {
    EXPECT_EQ(front(x, 351), LIGHTWAVE) << x;
    EXPECT_EQ(front(x, 354), LIGHTWAVE) << x;
    EXPECT_EQ(front(x, 350), 0u) << x;
    EXPECT_EQ(front(x, 355), 0u) << x;
    // Sea top from world y 0 (view 300) to two below the line.
    EXPECT_EQ(bg(x, 300), SEATOP) << x;
    EXPECT_EQ(bg(x, 352), SEATOP) << x;
    EXPECT_EQ(decode(bg(x, 353), PLAINSKY), 110 + 353) << x;
    EXPECT_EQ(decode(bg(x, 299), PLAINSKY), 110 + 299) << x;
  }
}

// The first fully opaque row of the wave band in column x of the front layer, -1 if none.
int bandTop(const BGRenderer& r, int x) {
  for (int y = 0; y < r.waterFrontBitmap->height(); ++y)
    if ((r.waterFrontBitmap->getPixel32(x, y) >> 24) == 0xFF) return y;
  return -1;
}

// Node heights that rise and fall by 10 from node to node, with the camera 30 along (so the drawn
// nodes stand 30 left of the spacing's multiples) and above the surface.
void wavyChain(WaterSurfaceSimulator& sim, BGRenderer& r) {
  r.moveTo(30, -300);
  for (size_t i = 0; i < sim.nodes.size(); ++i) sim.nodes[i].height = i % 2 ? 6 : -4;
  r.render();
}

TEST_F(SceneTest, LineRunsThroughEveryNodeWhereItsLookupGivesIt) {
  start(800);
  sim.update();
  wavyChain(sim, r);
  int seen = 0;
  for (int i = 0; i < int(sim.nodes.size()); ++i) {
    const int x = -30 + 62 * (i + 1);
    if (x < 0 || x >= 620) continue;
    ++seen;
    EXPECT_EQ(bandTop(r, x), int(std::ceil(50 + sim.nodes[size_t(i)].height + 300))) << "node " << i;
    // Drawn inside the stretch of world x whose lookups answer with this very node.
    EXPECT_EQ(r.getWaterNode(r.xPos + x), i);
    EXPECT_EQ(r.getWaterHeight(r.xPos + x), sim.nodes[size_t(i)].height);
  }
  EXPECT_EQ(seen, 10);
}

TEST_F(SceneTest, LineHasNoStepsAndItsShadeNoSeams) {
  start(800);
  sim.update();
  wavyChain(sim, r);
  int darkest = 0, lightest = 0;
  for (int x = 0; x < 620; ++x) {
    const int top = bandTop(r, x);
    ASSERT_GE(top, 0) << x;
    const uint32_t band = front(x, top + 1);
    const int red = int((band >> 16) & 0xFF), green = int((band >> 8) & 0xFF);
    EXPECT_NEAR(red + green, 255, 2) << x;  // a mix of the dark and the light art, nothing else
    darkest = std::max(darkest, red);
    lightest = std::max(lightest, green);
    if (x == 0) continue;
    EXPECT_LE(std::abs(top - bandTop(r, x - 1)), 1) << "a step at " << x;
    const int prevRed = int((front(x - 1, bandTop(r, x - 1) + 1) >> 16) & 0xFF);
    EXPECT_LE(std::abs(red - prevRed), 255 / (BGRenderer::WAVESHADES - 1) + 1) << "a seam at " << x;
  }
  // Falling to the right it is dark, rising light.
  EXPECT_EQ(darkest, 255);
  EXPECT_EQ(lightest, 255);
  const int fallingMiddle = -30 + 62 + 31, risingMiddle = -30 + 2 * 62 + 31;  // nodes 0 to 1, 1 to 2
  EXPECT_EQ(front(fallingMiddle, bandTop(r, fallingMiddle) + 1), DARKWAVE);
  EXPECT_EQ(front(risingMiddle, bandTop(r, risingMiddle) + 1), LIGHTWAVE);
}

TEST_F(SceneTest, RowAboveTheBandTakesTheLinesShareOfIt) {
  start(800);
  sim.update();
  r.moveTo(0, -300);
  for (auto& n : sim.nodes) n.height = 1.4;  // the line at view y 351.4
  r.render();
  for (int x : {0, 300, 619}) {
    EXPECT_EQ(front(x, 352), LIGHTWAVE) << x;
    EXPECT_EQ(front(x, 350), 0u) << x;
    const uint32_t edge = front(x, 351);
    // Three fifths of the row lie under the line.
    EXPECT_NEAR(double(edge >> 24), 0.6 * 255, 2) << x;
    // The sea top follows the line down to two rows into the band.
    EXPECT_EQ(bg(x, 353), SEATOP) << x;
    EXPECT_EQ(decode(bg(x, 354), PLAINSKY), 110 + 354) << x;
  }
}

TEST_F(SceneTest, LineRunsOnLevelPastTheLastNode) {
  start(800);
  sim.update();
  r.moveTo(0, -300);
  r.waterSimNodeDistance = 16;  // the chain ends at x = 16 * 15 = 240
  for (auto& n : sim.nodes) n.height = 1;
  sim.nodes.back().height = 4;
  r.render();
  EXPECT_EQ(bandTop(r, 0), 351);
  EXPECT_EQ(bandTop(r, 240), 354);
  EXPECT_EQ(bandTop(r, 619), 354);
  EXPECT_EQ(front(619, 355), LIGHTWAVE);
  EXPECT_EQ(bg(619, 320), SEATOP);
}

// The picture made inside initBG has the camera on the floor and no chain step yet.
TEST_F(SceneTest, FirstPictureDrawsNoFrontLayer) {
  start(600);
  EXPECT_DOUBLE_EQ(r.yPos, 190);
  EXPECT_TRUE(frontEmpty());
  EXPECT_EQ(decode(bg(0, 0), PLAINSKY), 787);  // 410 + 190 * 1190 / 600
  // The sky rows the camera reads are there, the seabed too.
  EXPECT_EQ(decode(mid(0, 409), PLAINBED), 0);
}

struct FrontCase {
  double highest, yPos;
  bool drawn;
};

class FrontLayerWhenLineCanShow : public SceneTest, public ::testing::WithParamInterface<FrontCase> {};

TEST_P(FrontLayerWhenLineCanShow, ClearedAndRedrawnOnlyNearTheSurface) {
  const FrontCase c = GetParam();
  start(800);
  r.moveTo(0, c.yPos);
  sim.highestNodeHeight = c.highest;
  const uint32_t marker = 0xFF123456;
  r.waterFrontBitmap->fillRect({0, 0, 620, 410}, marker);
  r.render();
  EXPECT_EQ(front(0, 0) == marker, !c.drawn);
  EXPECT_EQ(front(400, 300) == marker, !c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Scene, FrontLayerWhenLineCanShow,
                         ::testing::Values(FrontCase{0, 99.5, true}, FrontCase{0, 100, false},
                                           FrontCase{1, 100.5, true}, FrontCase{1, 101, false},
                                           FrontCase{30, 129, true}, FrontCase{-1000, -410, false}));

// Clips left behind the seabed are drawn at the camera's offset, under the seabed.
TEST_F(SceneTest, BehindSeabedClipsAreDrawnAtTheirWorldPlaceUnderTheSeabed) {
  start(800);
  r.moveTo(1000, 390);
  parkBubbles();
  auto& lib = rt::Library::instance();
  addClip("Rock", {addDrawing("rock", solid(20, 80, 0xFF445566), 0, 0)});
  auto rock = lib.createClip("Rock");
  rock->setX(1100);
  rock->setY(720);  // rows 330 .. 409 of the view; the seabed from 394 covers its foot
  r.behindSeabedObjectsClip->addChild(rock);
  r.render();
  const uint32_t rockColour = 0xFF445566;
  EXPECT_EQ(mid(100, 330), rockColour);
  EXPECT_EQ(mid(119, 369), rockColour);
  EXPECT_NE(mid(99, 340), rockColour);
  EXPECT_NE(mid(120, 340), rockColour);
  EXPECT_NE(mid(105, 329), rockColour);
  // Seabed column 1000 - 700 + 105 = 405 lies over the rock's foot.
  EXPECT_EQ(decode(mid(105, 400), PLAINBED), 405);
}

}  // namespace
