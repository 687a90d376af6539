// draw and drawRegion: transforms, sampling, colour multipliers, clipping, density-2 sources.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "BitmapFixture.h"

using bitmaptest::dump;
using bitmaptest::raw;
using rt::BitmapData;
using rt::ColorTransform;
using rt::Matrix;
using rt::PixelRect;
using rt::Rect;

namespace {

// Checks how bitmaps are composited onto one another: exact turns, scaling, snapping of fractional
// offsets, colour multipliers, clips and regions cut from density-2 pages. The tests build a small
// source from literal pixel words, draw it into a fresh target and compare the device pixels with
// values worked out by hand or from geometry. Pixel words are premultiplied ARGB, so a
// half-transparent white is 0x80808080 and an untouched pixel of a transparent target is 0. The
// parameterised suites run one expectation through several matrices or draw calls, which holds the
// different ways of drawing to the same answer.
constexpr uint32_t W = 0xFFFFFFFF, K = 0xFF000000;

// Source pixel (x, y) of a 3 x 2 picture, all different and opaque.
uint32_t P(int x, int y) { return 0xFF000000u | uint32_t(x + 1) << 16 | uint32_t(y + 1) << 8 | 0x55; }

// Three by two rather than square, so a turn that swaps the axes wrongly changes the outline as
// well as the order of the pixels.
BitmapData threeByTwo() { return raw(3, 2, {P(0, 0), P(1, 0), P(2, 0), P(0, 1), P(1, 1), P(2, 1)}); }

struct TurnCase {
  const char* name;
  // A turn about the origin swings the picture to negative coordinates, and this offset brings it
  // back. At 90 degrees (x, y) goes to (-y, x), so the two rows land in columns -2 to 0 and tx = 2
  // is needed. Source pixel (0, 0) has its centre at (0.5, 0.5), which moves to (1.5, 0.5), that
  // is target pixel (1, 0).
  double deg, tx, ty;
  int w, h;                                     // destination size
  std::function<std::pair<int, int>(int, int)> at;  // where source pixel (x, y) must land
};

class TurnTest : public ::testing::TestWithParam<TurnCase> {};

// The expected picture is built forwards, by sending each source pixel to the place the case
// names. Smoothing must not change the result, since target centres fall exactly on source
// centres.
TEST_P(TurnTest, QuarterTurnsMapPixelsExactly) {
  const TurnCase& c = GetParam();
  BitmapData src = threeByTwo();
  std::vector<uint32_t> expect(size_t(c.w * c.h), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      auto [dx, dy] = c.at(x, y);
      expect[size_t(dy * c.w + dx)] = P(x, y);
    }
  for (bool smooth : {false, true}) {
    BitmapData dst(c.w, c.h, true, 0);
    // The right-hand matrix applies first: turn about the origin, then shift into view.
    dst.draw(src, Matrix::translation(c.tx, c.ty) * Matrix::rotationDeg(c.deg), {}, smooth);
    EXPECT_PIXELS(dst, expect) << (smooth ? "smoothing" : "nearest");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnTest,
                         ::testing::Values(TurnCase{"deg90", 90, 2, 0, 2, 3, [](int x, int y) { return std::pair{1 - y, x}; }},
                                           TurnCase{"deg180", 180, 3, 2, 3, 2,
                                                    [](int x, int y) { return std::pair{2 - x, 1 - y}; }},
                                           TurnCase{"deg270", 270, 0, 3, 2, 3,
                                                    [](int x, int y) { return std::pair{y, 2 - x}; }},
                                           TurnCase{"deg0", 0, 0, 0, 3, 2, [](int x, int y) { return std::pair{x, y}; }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Draw, QuarterTurnsOfLargerImagesSmoothEqualsNearest) {
  // Pixel centres map onto source centres, so interpolation must return the source pixels
  // themselves, however far the walk along a row goes.
  BitmapData src(97, 61, true, 0);
  for (int y = 0; y < 61; ++y)
    for (int x = 0; x < 97; ++x) src.pixels()[y * 97 + x] = 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 4) << 8 | uint32_t((x * y) & 255);
  // -90 and 270 are the same turn, and 450 is 90 plus a full circle, so angles outside 0 to 360
  // have to come out as exact quarter turns too.
  for (double deg : {90.0, -90.0, 180.0, 270.0, 450.0}) {
    for (double t : {0.0, 37.0, 113.0}) {
      // Both offsets are whole numbers, which keeps centres on centres; floor is there because 37
      // / 2 is not whole. Some placements hang over the edge of the 200 x 200 target, so a row may
      // also start partway through the source.
      Matrix m = Matrix::translation(t + 80, 80 - std::floor(t / 2)) * Matrix::rotationDeg(deg);
      BitmapData nearest(200, 200, true, 0), smooth(200, 200, true, 0);
      nearest.draw(src, m, {}, false);
      smooth.draw(src, m, {}, true);
      // Two blank bitmaps would compare equal. Source pixels are opaque and therefore non-zero, so
      // this count proves that something was drawn.
      size_t drawn = 0;
      for (uint32_t p : dump(nearest)) drawn += p != 0;
      EXPECT_GT(drawn, 0u) << deg << " " << t;
      EXPECT_TRUE(dump(nearest) == dump(smooth)) << deg << " " << t;
    }
  }
}

TEST(Draw, RotatedSquareCoversExactlyThePixelCentresInsideIt) {
  BitmapData src(4, 4, false, 0xFFFFFFFF);
  BitmapData dst(8, 8, true, 0);
  // Read from the right: move the square's centre to the origin, turn it, then put the centre at
  // (4, 4).
  Matrix m = Matrix::translation(4, 4) * Matrix::rotationDeg(45) * Matrix::translation(-2, -2);
  dst.draw(src, m, {}, true);
  std::vector<uint32_t> expect;
  // A square of side 4 turned by 45 degrees is the diamond |dx| + |dy| < 2 * sqrt(2), about 2.83.
  // For pixel centres that sum is a whole number, so none lies close to the edge. Row 2 has dy =
  // 1.5 and takes columns 3 and 4 (sum 2); row 3 has dy = 0.5 and takes columns 2 to 5. Edge
  // pixels are fully white or left clear, with no partial coverage.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) expect.push_back(std::fabs(x + 0.5 - 4) + std::fabs(y + 0.5 - 4) < 2 * std::sqrt(2.0) ? W : 0);
  EXPECT_PIXELS(dst, expect);
}

// Source pixel centres sit at 0.5 and 1.5. A target centre that maps to 0.75 is a quarter of the
// way from black to white, 0.25 * 255 = 63.75, hence 0x40; at 1.25 it is three quarters, 191.25,
// hence 0xBF.
TEST(Draw, ScaleUpNearestRepeatsSmoothingInterpolates) {
  BitmapData src = raw(2, 1, {K, W}, false);
  BitmapData nearest(4, 1, true, 0), smooth(4, 1, true, 0);
  nearest.draw(src, Matrix::scaling(2, 1), {}, false);
  smooth.draw(src, Matrix::scaling(2, 1), {}, true);
  EXPECT_PIXELS(nearest, {K, K, W, W});
  // centres at 0.25, 0.75, 1.25, 1.75 of the source; edges hold the edge pixel
  EXPECT_PIXELS(smooth, {K, 0xFF404040, 0xFFBFBFBF, W});
}

TEST(Draw, NonIntegerScaleCoversOnlyPixelCentresInsideTheImage) {
  constexpr uint32_t A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC, D = 0xFF0000DD;
  BitmapData src = raw(2, 2, {A, B, C, D}, false);
  BitmapData dst(4, 4, true, 0);
  // A target centre divided by 1.6 gives the source position: 1.5 becomes 0.94 and still reads the
  // first pixel, 2.5 becomes 1.56 and reads the second, 3.5 becomes 2.19 and is past the image.
  dst.draw(src, Matrix::scaling(1.6, 1.6));  // 3.2 wide: pixel centres 0.5, 1.5 and 2.5 inside
  EXPECT_PIXELS(dst, {A, A, B, 0, A, A, B, 0, C, C, D, 0, 0, 0, 0, 0});
}

TEST(Draw, HalfScaleBoxFiltersWhenSmoothingElsePicksTheCentreSample) {
  // two 2 x 2 blocks: a checker, and one white pixel in the bottom-right corner
  BitmapData src = raw(4, 2, {K, W, 0, 0,  //
                              W, K, 0, W});
  BitmapData smooth(2, 1, true, 0), nearest(2, 1, true, 0);
  // The checker averages to 255 * 2 / 4 = 127.5, rounded to 0x80, with full alpha. The other block
  // has one white pixel in four, 63.75, rounded to 0x40 in alpha and colour alike because the
  // average is taken on premultiplied words.
  smooth.draw(src, Matrix::scaling(0.5, 0.5), {}, true);
  // The target centre 0.5 maps to source position 1.0, the corner shared by the four pixels. The
  // sample there is the lower-right one: black in the checker, white in the second block.
  nearest.draw(src, Matrix::scaling(0.5, 0.5), {}, false);
  EXPECT_PIXELS(smooth, {0xFF808080, 0x40404040});
  EXPECT_PIXELS(nearest, {K, W});
}

TEST(Draw, FractionalTranslationSnapsWithTheRoundingRule) {
  BitmapData src = raw(1, 1, {W});
  struct {
    double x;
    int density;
    // The offset is multiplied by the density and rounded to the nearest device pixel, with halves
    // going up: 0.5 gives 1, but -0.5 gives 0. At density 2, 0.25 becomes 0.5 and so column 1,
    // while 0.24 becomes 0.48 and stays at column 0. Column -1 is off the target, so that case
    // expects a blank row.
    int pixel;  // device column that receives the pixel
  } cases[] = {{0.49, 1, 0}, {0.5, 1, 1}, {1.2, 1, 1}, {-0.5, 1, 0}, {-0.51, 1, -1}, {0.25, 2, 1}, {0.24, 2, 0}};
  for (auto c : cases) {
    BitmapData dst(3, 1, true, 0, c.density);
    dst.draw(src, Matrix::translation(c.x, 0), {}, true);
    for (int x = 0; x < dst.pixelWidth(); ++x) {
      // One source pixel at density 1 covers as many device columns as the target's density.
      bool hit = x >= c.pixel && x < c.pixel + c.density;
      EXPECT_EQ(dst.rawPixel(x, 0), hit ? W : 0u) << "x " << c.x << " density " << c.density << " column " << x;
    }
  }
}

// One source colour drawn with a colour transform onto one destination pixel; every path of the
// compositor must agree.
struct TintCase {
  const char* name;
  uint32_t src;  // premultiplied
  // Multipliers in the order red, green, blue, alpha. The alpha multiplier scales the colour
  // channels too, as premultiplied words require.
  ColorTransform ct;
  bool opaqueDst;
  uint32_t expect;
};

class TintTest : public ::testing::TestWithParam<TintCase> {};

TEST_P(TintTest, AllPathsApplyTheMultipliers) {
  const TintCase& c = GetParam();
  uint32_t start = c.opaqueDst ? K : 0;
  BitmapData one = raw(1, 1, {c.src});
  // The same colour as four device pixels of a density-2 page, one logical pixel in all. Averaging
  // the block or sampling any pixel of it gives back the source colour, so the region draws share
  // the expectation of the single-pixel draws.
  BitmapData page = raw(1, 1, {c.src, c.src, c.src, c.src}, true, 2);
  struct Path {
    const char* name;
    std::function<void(BitmapData&)> draw;
  } paths[] = {
      {"translation", [&](BitmapData& d) { d.draw(one, {}, c.ct); }},
      {"quarterTurn", [&](BitmapData& d) { d.draw(one, Matrix::translation(1, 0) * Matrix::rotationDeg(90), c.ct, true); }},
      {"halfScaleBox", [&](BitmapData& d) { d.drawRegion(page, {0, 0, 2, 2}, {}, c.ct, true); }},
      {"halfScaleNearest", [&](BitmapData& d) { d.drawRegion(page, {0, 0, 2, 2}, {}, c.ct, false); }},
      {"scaled", [&](BitmapData& d) { d.draw(one, Matrix::scaling(1.5, 1.5), c.ct, true); }},
  };
  // Every route gets a new target, because a second blend over the first result would change the
  // value.
  for (auto& p : paths) {
    BitmapData dst(1, 1, !c.opaqueDst, start);
    p.draw(dst);
    EXPECT_EQ(bitmaptest::hex(dst.rawPixel(0, 0)), bitmaptest::hex(c.expect)) << p.name;
  }
}

// Products round to nearest: 255 * 0.5 = 127.5 gives 0x80, and 255 * 0.2 gives 0x33. In
// tintAndAlpha green is 255 * 0.5 * 0.5 = 63.75, hence 0x40. Brightening red 0x40 by 3 would give
// 0xC0, but a premultiplied channel may not exceed its alpha, so it stops at 0x80. On opaque black
// the colour stays the same and alpha fills up to 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, TintTest,
    ::testing::Values(TintCase{"halfAlphaOnClear", W, {1, 1, 1, 0.5f}, false, 0x80808080},
                      TintCase{"halfAlphaOnOpaqueBlack", W, {1, 1, 1, 0.5f}, true, 0xFF808080},
                      TintCase{"fifthAlpha", W, {1, 1, 1, 0.2f}, false, 0x33333333},
                      TintCase{"zeroAlphaDrawsNothing", W, {1, 1, 1, 0}, true, K},
                      TintCase{"tintWhiteGlyph", W, {1, 0.5f, 0, 1}, false, 0xFFFF8000},
                      TintCase{"tintAndAlpha", W, {1, 0.5f, 0, 0.5f}, false, 0x80804000},
                      TintCase{"redHalvedAndAlphaHalved", W, {0.5f, 1, 1, 0.5f}, false, 0x80408080},
                      TintCase{"tintHalfTransparent", 0x80808080, {1, 0.5f, 1, 1}, false, 0x80804080},
                      TintCase{"brighteningStopsAtAlpha", 0x80402010, {3, 1, 1, 1}, false, 0x80802010},
                      TintCase{"identityKeepsPixel", 0x80402010, {}, true, 0xFF402010}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClipCase {
  const char* name;
  // Given as x, y, width, height in target coordinates. Fractional edges round to whole pixels, so
  // a left edge of 2.5 starts at column 3 and a top of 0.5 at row 1.
  Rect clip;
  std::vector<uint32_t> expect;  // 4 x 2
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, DrawsOnlyInsideTheClip) {
  const ClipCase& c = GetParam();
  BitmapData src(4, 2, false, 0xFFFFFFFF);
  // Each of these matrices covers the whole 4 x 2 target with white, so the clip alone decides
  // which pixels change.
  std::pair<const char*, Matrix> ms[] = {{"translation", {}},
                                         {"halfTurn", Matrix::translation(4, 2) * Matrix::rotationDeg(180)},
                                         {"scaled", Matrix::scaling(1.25, 1.5)}};
  for (auto& [name, m] : ms) {
    BitmapData dst(4, 2, true, 0);
    // The clip goes in by pointer. An empty rectangle passed here means nothing is drawn, unlike
    // the calls elsewhere that leave the argument out and are not clipped.
    dst.draw(src, m, {}, false, &c.clip);
    EXPECT_PIXELS(dst, c.expect) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipTest,
                         ::testing::Values(ClipCase{"middle", {1, 0, 2, 1}, {0, W, W, 0, 0, 0, 0, 0}},
                                           ClipCase{"partlyOutside", {-1, 1, 2, 5}, {0, 0, 0, 0, W, 0, 0, 0}},
                                           ClipCase{"roundedEdges", {2.5, 0.5, 9, 9}, {0, 0, 0, 0, 0, 0, 0, W}},
                                           ClipCase{"whole", {0, 0, 4, 2}, {W, W, W, W, W, W, W, W}},
                                           ClipCase{"empty", {1, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
                                           ClipCase{"outside", {4, 0, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Draw, DegenerateOrFarAwayTransformsDrawNothing) {
  BitmapData src(2, 2, false, 0xFFFFFFFF);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Covers matrices with no inverse (a zero scale, or rows that are multiples of each other),
  // offsets far beyond the integer range, entries that are not finite, a picture shrunk to a speck
  // that reaches no pixel centre, and a turned one lying wholly outside the 3 x 3 target.
  Matrix ms[] = {Matrix::scaling(0, 1), Matrix::scaling(1, 0), Matrix{1, 1, 1, 1, 0, 0},
                 Matrix::translation(1e300, 0), Matrix::translation(-1e9, -1e9), Matrix::translation(nan, 0),
                 Matrix{inf, 0, 0, 1, 0, 0}, Matrix::translation(1, 1) * Matrix::rotationDeg(30) * Matrix::scaling(1e-9, 1e-9),
                 Matrix::translation(5, 5) * Matrix::rotationDeg(10),
                 // Shrunk past any fixed-point step: the inverse's entries are near the largest double.
                 Matrix::scaling(1e-308, 1), Matrix::scaling(1, 1e-308), Matrix{1e-308, 0, 0, 1e-308, 1, 1},
                 Matrix::translation(1, 1) * Matrix::scaling(1e-12, 3)};
  for (const Matrix& m : ms) {
    for (bool smooth : {false, true}) {
      BitmapData dst(3, 3, true, 0);
      dst.draw(src, m, {}, smooth);
      EXPECT_EQ(dump(dst), std::vector<uint32_t>(9, 0u)) << m.a << " " << m.b << " " << m.tx;
    }
  }
}

TEST(Draw, UnusableColourMultipliersDrawNothing) {
  BitmapData src(2, 2, false, 0xFFFFFFFF);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Alpha that is not a number, negative or zero must leave the target untouched, both for the
  // plain placement and for the slightly turned, smoothed one. The two draws share a target, so a
  // mark from either fails the check.
  for (ColorTransform ct : {ColorTransform{1, 1, 1, nan}, ColorTransform{1, 1, 1, -2}, ColorTransform{1, 1, 1, 0}}) {
    BitmapData dst(2, 2, true, 0);
    dst.draw(src, {}, ct);
    dst.draw(src, Matrix::rotationDeg(3), ct, true);
    EXPECT_EQ(dump(dst), std::vector<uint32_t>(4, 0u)) << ct.a;
  }
  // a colour multiplier that is not a number drops that channel
  BitmapData dst(1, 1, true, 0);
  dst.draw(src, {}, ColorTransform{nan, 1, 1, 1});
  EXPECT_EQ(dst.rawPixel(0, 0), 0xFF00FFFFu);
}

// Source and target are the same bitmap, so reading pixels already written would spoil the result.
// Shifting right in place from left to right would smear the first pixel into A, A, A, and
// mirroring would give B, B instead of B, A.
TEST(Draw, IntoItselfReadsTheOriginalPixels) {
  constexpr uint32_t A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC;
  BitmapData row = raw(3, 1, {A, B, C}, false);
  row.draw(row, Matrix::translation(1, 0));
  EXPECT_PIXELS(row, {A, A, B});
  BitmapData mirror = raw(2, 1, {A, B}, false);
  mirror.draw(mirror, Matrix::translation(2, 0) * Matrix::scaling(-1, 1));
  EXPECT_PIXELS(mirror, {B, A});
  BitmapData shift = raw(3, 1, {A, B, C});
  // The opposite direction, through a blended copy: the last column receives nothing and keeps C.
  shift.copyPixels(shift, {1, 0, 2, 1}, {0, 0}, true);
  EXPECT_PIXELS(shift, {B, C, C});
}

// A 2x page holding two 1 x 1 drawings side by side, each a 2 x 2 block of device pixels.
BitmapData twoDrawings() {
  // H is half-transparent green in premultiplied form, so its green equals its alpha. The left
  // block mixes red and green, the right one H and clear pixels.
  constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, H = 0x80008000, Z = 0;
  return raw(2, 1, {R, G, Z, H,  //
                    G, R, H, Z},
             true, 2);
}

TEST(DrawRegion, DrawsOnlyTheRegionAtTheMatrixWithDensityHalved) {
  BitmapData page = twoDrawings();
  BitmapData view(3, 2, true, 0);
  // The region is counted in the page's device pixels, and its top-left corner, not the page's, is
  // what the matrix places. The offset (1.3, 0.6) snaps to (1, 1), so the block lands in the
  // middle of the second row.
  view.drawRegion(page, {2, 0, 2, 2}, Matrix::translation(1.3, 0.6), {}, true);
  // the right-hand block averaged: (0x80 + 0x80 + 2) / 4 = 0x40 in alpha and green
  EXPECT_PIXELS(view, {0, 0, 0, 0, 0x40004000, 0});
  // Without smoothing the block's lower-right pixel is taken, which is red. The earlier drawing
  // stays because this one touches pixel (0, 0) alone.
  view.drawRegion(page, {0, 0, 2, 2}, Matrix::translation(0, 0), {}, false);
  EXPECT_PIXELS(view, {0xFFFF0000, 0, 0, 0, 0x40004000, 0});
}

TEST(DrawRegion, RegionPartlyOffThePageClampsToThePage) {
  constexpr uint32_t A = 0xFF101010, B = 0xFF202020, C = 0xFF303030, D = 0xFF404040;
  BitmapData page = raw(2, 1, {A, B, C, D,  //
                               A, B, C, D},
                        true, 2);
  BitmapData view(3, 1, true, 0);
  // the region starts one device pixel left of the page: the first target pixel's block is
  // half off the page and takes the page's edge column; the pixels beyond the page draw nothing
  view.drawRegion(page, {-1, 0, 6, 2}, {}, {}, true);
  EXPECT_PIXELS(view, {A, 0xFF282828, 0});
  BitmapData none(3, 1, true, 0);
  // Regions right of the page, below it, without width, with negative height, ending exactly at
  // its corner, and one whose right edge would overflow a 32-bit integer if simply added up.
  for (PixelRect r : {PixelRect{4, 0, 2, 2}, PixelRect{0, 2, 2, 2}, PixelRect{0, 0, 0, 2}, PixelRect{0, 0, 2, -1},
                      PixelRect{-4, -4, 4, 4}, PixelRect{INT32_MAX - 1, 0, INT32_MAX, 2}}) {
    none.drawRegion(page, r, {}, {}, true);
    none.drawRegion(page, r, Matrix::rotationDeg(45), {}, false);
  }
  EXPECT_EQ(dump(none), std::vector<uint32_t>(3, 0u));
}

TEST(DrawRegion, SameDensityCopiesDevicePixels) {
  BitmapData page = twoDrawings();
  BitmapData dst(1, 1, true, 0, 2);
  // With equal densities there is no scaling, so smoothing has nothing to average and the block
  // arrives unchanged.
  dst.drawRegion(page, {0, 0, 2, 2}, {}, {}, true);
  EXPECT_PIXELS(dst, {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000});
}

TEST(DrawRegion, RotatedHalfScaleTakesEachBlocksCentreSample) {
  constexpr uint32_t A = 0xFF0000A0, B = 0xFF0000B0, C = 0xFF0000C0, D = 0xFF0000D0;
  BitmapData page = raw(2, 1, {A, A, C, C,  //
                               A, B, C, D},
                        true, 2);
  BitmapData view(1, 2, true, 0);
  // The quarter turn makes the page's left block the upper target pixel. Its centre maps to device
  // position (1, 1), the block's lower-right pixel, hence B, and D for the block on the right.
  view.drawRegion(page, {0, 0, 4, 2}, Matrix::translation(1, 0) * Matrix::rotationDeg(90), {}, false);
  EXPECT_PIXELS(view, {B, D});
  // Smoothing averages the block even when turned: (3 * 0xA0 + 0xB0) / 4 = 0xA4 and (3 * 0xC0 +
  // 0xD0) / 4 = 0xC4.
  view.drawRegion(page, {0, 0, 4, 2}, Matrix::translation(1, 0) * Matrix::rotationDeg(90), {}, true);
  EXPECT_PIXELS(view, {0xFF0000A4, 0xFF0000C4});
}

TEST(DrawRegion, BlendsOverWhatIsThere) {
  BitmapData page = twoDrawings();
  BitmapData view(1, 1, false, 0xFFFFFFFF);
  view.drawRegion(page, {2, 0, 2, 2}, {}, {}, true);
  // 0x40004000 over white: 0x40 + 0xBF in alpha and green, 0xBF in red and blue
  EXPECT_PIXELS(view, {0xFFBFFFBF});
}

}  // namespace
