#include <gtest/gtest.h>

#include <cmath>

#include "hosts/common/Letterbox.h"

namespace {

constexpr int VW = 620, VH = 410;

struct Shape {
  int outW, outH;
  host::Letterbox box;
};

// Windows of every shape: exact multiples, wider, taller, odd sizes, a pixel, nothing.
const Shape kShapes[] = {
    {1240, 820, {0, 0, 1240, 820}},   {620, 410, {0, 0, 620, 410}},     {1920, 1080, {143, 0, 1633, 1080}},
    {1400, 900, {19, 0, 1361, 900}},  {700, 800, {0, 168, 700, 463}},    {1000, 1000, {0, 169, 1000, 661}},
    {3000, 820, {880, 0, 1240, 820}}, {621, 410, {0, 0, 620, 410}},      {620, 411, {0, 0, 620, 410}},
    {1241, 821, {0, 0, 1241, 821}},   {333, 777, {0, 278, 333, 220}},    {2560, 1600, {70, 0, 2420, 1600}},
    {1, 1, {0, 0, 1, 1}},             {0, 500, {0, 0, 0, 0}},            {500, -3, {0, 0, 0, 0}},
};

TEST(LetterboxTest, TheViewFitsCentredWithItsShapeKept) {
  for (const Shape& s : kShapes) {
    const host::Letterbox b = host::Letterbox::fit(s.outW, s.outH, VW, VH);
    SCOPED_TRACE(testing::Message() << s.outW << " x " << s.outH);
    EXPECT_EQ(b.x, s.box.x);
    EXPECT_EQ(b.y, s.box.y);
    EXPECT_EQ(b.w, s.box.w);
    EXPECT_EQ(b.h, s.box.h);
    if (b.w <= 1) continue;
    // Inside the window, touching two opposite sides, bars no more than a pixel apart in size.
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.x + b.w, s.outW);
    EXPECT_LE(b.y + b.h, s.outH);
    EXPECT_TRUE(b.w == s.outW || b.h == s.outH);
    EXPECT_LE(std::abs((s.outW - b.x - b.w) - b.x), 1);
    EXPECT_LE(std::abs((s.outH - b.y - b.h) - b.y), 1);
    // Round things stay round: the box's shape is the view's to within the rounding of a pixel.
    EXPECT_NEAR(double(b.w) / b.h, double(VW) / VH, double(VW) / VH / b.h + 1e-9);
  }
}

TEST(LetterboxTest, PointerPositionsGoThroughTheSameBox) {
  for (const Shape& s : kShapes) {
    const host::Letterbox b = host::Letterbox::fit(s.outW, s.outH, VW, VH);
    if (b.w <= 1) continue;
    SCOPED_TRACE(testing::Message() << s.outW << " x " << s.outH);
    // The picture's corners are the view's corners, its middle the view's middle.
    EXPECT_DOUBLE_EQ(b.viewX(b.x, VW), 0);
    EXPECT_DOUBLE_EQ(b.viewY(b.y, VH), 0);
    EXPECT_DOUBLE_EQ(b.viewX(b.x + b.w, VW), VW);
    EXPECT_DOUBLE_EQ(b.viewY(b.y + b.h, VH), VH);
    EXPECT_DOUBLE_EQ(b.viewX(b.x + b.w / 2.0, VW), VW / 2.0);
    EXPECT_DOUBLE_EQ(b.viewY(b.y + b.h / 2.0, VH), VH / 2.0);
    // A view point drawn at some output pixel comes back as itself from that pixel.
    for (double vx : {12.5, 309.0, 611.25}) {
      const double ox = b.x + vx * b.w / VW;
      EXPECT_NEAR(b.viewX(ox, VW), vx, 1e-9);
    }
    // The bars lie off the view.
    if (b.x > 0) {
      EXPECT_LT(b.viewX(b.x - 1, VW), 0);
      EXPECT_GT(b.viewX(s.outW - 1, VW), VW - 1);
    }
    if (b.y > 0) {
      EXPECT_LT(b.viewY(b.y - 1, VH), 0);
      EXPECT_GT(b.viewY(s.outH, VH), VH);
    }
  }
}

TEST(LetterboxTest, ShownPixelForPixelOnlyAtTheDensitysOwnSize) {
  struct Case {
    int outW, outH, density;
    bool exact;
  };
  const Case cases[] = {{1240, 820, 2, true}, {1240, 820, 1, false}, {620, 410, 1, true}, {1400, 900, 2, false},
                        {3000, 820, 2, true}, {1240, 2000, 2, true}, {1239, 820, 2, false}, {700, 800, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(host::Letterbox::fit(c.outW, c.outH, VW, VH).exact(VW, VH, c.density), c.exact)
        << c.outW << " x " << c.outH << " at " << c.density;
}

}  // namespace
