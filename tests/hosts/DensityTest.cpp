#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "game/Controller.h"
#include "run/DrubbleMain.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Density.h"
#include "platform/display/Stage.h"
#include "support/GameHarness.h"
#include "support/TestPaths.h"

namespace {

using testgame::GameHarness;

// The game screen as drawn at a density, a while into a run.
rt::BitmapData gameScreenAt(int density) {
  host::Options o;
  o.density = density;
  o.play = true;
  GameHarness g(o);
  EXPECT_TRUE(g.started()) << g.startError();
  EXPECT_EQ(rt::Stage::density(), density);
  EXPECT_TRUE(g.tickUntilScreen("theGame"));
  g.ticks(40);
  g.app().renderView();
  return g.app().view();
}

double luma(uint32_t p) { return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255); }

// Sum of squared luminance steps to the right and down, over a rectangle of device pixels.
double edgeEnergy(const rt::BitmapData& b, int x0, int y0, int x1, int y1) {
  double e = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double c = luma(b.rawPixel(x, y));
      const double dx = luma(b.rawPixel(x + 1, y)) - c, dy = luma(b.rawPixel(x, y + 1)) - c;
      e += dx * dx + dy * dy;
    }
  return e;
}

// Detail finer than a 1x pixel: how far each device pixel is from the mean of its 2 x 2 block,
// squared and summed. A 1x picture stretched with nearest sampling has none.
double fineDetail(const rt::BitmapData& b, int x0, int y0, int x1, int y1) {
  double e = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      double v[4], mean = 0;
      for (int k = 0; k < 4; ++k) mean += (v[k] = luma(b.rawPixel(x + (k & 1), y + (k >> 1)))) / 4;
      for (double c : v) e += (c - mean) * (c - mean);
    }
  return e;
}

TEST(DensityTest, TheViewAtTwoIsTheSamePictureSharper) {
  const rt::BitmapData one = gameScreenAt(1);
  const rt::BitmapData two = gameScreenAt(2);
  ASSERT_EQ(one.pixelWidth(), 620);
  ASSERT_EQ(one.pixelHeight(), 410);
  ASSERT_EQ(two.pixelWidth(), 1240);
  ASSERT_EQ(two.pixelHeight(), 820);

  // The 1x picture blown up to 1240 x 820 the way a window would stretch it.
  rt::BitmapData upscaled(620, 410, false, 0xFF000000, 2);
  upscaled.draw(one, rt::Matrix{}, rt::ColorTransform{}, true);

  // The controls indicator's text ("SPACE", "hold or tap to rise"), the distance counter, and the
  // sea floor (the scene's pre-drawn images, copied through the run's layers).
  struct Area {
    int x0, y0, x1, y1;  // view units
  };
  for (const Area a : {Area{10, 98, 140, 138}, Area{10, 52, 166, 92}, Area{0, 330, 520, 405}}) {
    const int x0 = a.x0 * 2, y0 = a.y0 * 2, x1 = a.x1 * 2, y1 = a.y1 * 2;
    EXPECT_GT(edgeEnergy(two, x0, y0, x1, y1), edgeEnergy(upscaled, x0, y0, x1, y1) * 1.5)
        << "area at " << a.x0 << ", " << a.y0;
    EXPECT_GT(fineDetail(two, x0, y0, x1, y1), fineDetail(upscaled, x0, y0, x1, y1) * 2)
        << "area at " << a.x0 << ", " << a.y0;
  }

  // Boxed down again, the 2x picture is the 1x one: nothing moved, nothing is missing.
  double diff = 0;
  int far = 0;
  for (int y = 0; y < 410; ++y)
    for (int x = 0; x < 620; ++x) {
      double mean = 0;
      for (int k = 0; k < 4; ++k) mean += luma(two.rawPixel(2 * x + (k & 1), 2 * y + (k >> 1))) / 4;
      const double d = std::fabs(mean - luma(one.rawPixel(x, y)));
      diff += d;
      if (d > 96) ++far;
    }
  EXPECT_LT(diff / (620.0 * 410.0), 3.0);
  // Thin outlines drawn at fractional places round differently at each density; little else may.
  EXPECT_LT(far, 620 * 410 / 100);
}

TEST(DensityTest, TheViewAtThreeIsTheSamePictureAsAtOne) {
  const rt::BitmapData one = gameScreenAt(1);
  const rt::BitmapData three = gameScreenAt(3);
  ASSERT_EQ(three.pixelWidth(), 1860);
  ASSERT_EQ(three.pixelHeight(), 1230);
  // Boxed down, the 3x picture is the 1x one: nothing moved, nothing is missing.
  double diff = 0;
  int far = 0;
  for (int y = 0; y < 410; ++y)
    for (int x = 0; x < 620; ++x) {
      double mean = 0;
      for (int k = 0; k < 9; ++k) mean += luma(three.rawPixel(3 * x + k % 3, 3 * y + k / 3)) / 9;
      const double d = std::fabs(mean - luma(one.rawPixel(x, y)));
      diff += d;
      if (d > 96) ++far;
    }
  EXPECT_LT(diff / (620.0 * 410.0), 3.0);
  EXPECT_LT(far, 620 * 410 / 100);
}

TEST(DensityTest, TheRunIsTheSameAtEveryDensity) {
  testpaths::TempDir dir;
  auto session = [&](int density) {
    host::Options o;
    o.density = density;
    o.bot = true;
    o.seed = 7;
    o.trace = (dir.path() / ("trace-" + std::to_string(density))).string();
    o.eventsOut = (dir.path() / ("events-" + std::to_string(density))).string();
    GameHarness g(o);
    EXPECT_TRUE(g.started()) << g.startError();
    g.ticks(3200);
    // More than one run, so a death, the results screen and a new run are in it.
    EXPECT_GT(g.run().runCount, 1);
  };
  session(1);
  const std::string trace1 = testpaths::readFile(dir.path() / "trace-1");
  const std::string events1 = testpaths::readFile(dir.path() / "events-1");
  EXPECT_GT(std::count(trace1.begin(), trace1.end(), '\n'), 1500);
  EXPECT_GT(std::count(events1.begin(), events1.end(), '\n'), 10);
  for (int density = 2; density <= rt::density::MAX; ++density) {
    SCOPED_TRACE(density);
    session(density);
    const std::string d = std::to_string(density);
    EXPECT_TRUE(trace1 == testpaths::readFile(dir.path() / ("trace-" + d))) << "the traces part";
    EXPECT_TRUE(events1 == testpaths::readFile(dir.path() / ("events-" + d))) << "the events part";
  }
}

}  // namespace
