// Filling, pixel access and copyPixels: arithmetic, rounding of fractional positions, clipping.
#include <gtest/gtest.h>

#include "BitmapFixture.h"

using bitmaptest::dump;
using bitmaptest::raw;
using rt::BitmapData;
using rt::Point;
using rt::Rect;

constexpr uint32_t K = 0xFF000000;  // opaque black, the untouched background

// Colours go in as plain ARGB and are stored premultiplied. An opaque bitmap forces alpha to 0xFF
// and leaves the colour as given, even when the caller passes alpha 0.
TEST(BitmapCreate, OpaqueIgnoresAlphaTransparentPremultiplies) {
  BitmapData opaque(3, 2, false, 0x00123456);
  EXPECT_EQ(opaque.rawPixel(2, 1), 0xFF123456u);
  EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF123456u);

  BitmapData clear(2, 2, true, 0x80FF8040);
  EXPECT_EQ(clear.rawPixel(1, 1), 0x80804020u);  // 255, 128, 64 times 128/255, rounded
  // Reading divides the alpha out again, and the rounding has to undo that of the store: 0x40 *
  // 255 / 128 = 127.5 must go up to 0x80, and 0x20 gives 63.75, which becomes 0x40.
  EXPECT_EQ(clear.getPixel32(1, 1), 0x80FF8040u);

  // Sizes and rectangles are logical, while the pixel buffer is in device pixels: 3 x 2 at density
  // 2 holds 6 x 4 = 24 words.
  BitmapData page(3, 2, true, 0, 2);
  EXPECT_EQ(page.pixelWidth(), 6);
  EXPECT_EQ(page.pixelHeight(), 4);
  EXPECT_EQ(page.rect().width, 3);
  EXPECT_EQ(dump(page), std::vector<uint32_t>(24, 0u));
}

// One negative side makes the bitmap empty, and filling, writing and reading must then do nothing
// or give 0 instead of touching a buffer that has no pixels.
TEST(BitmapCreate, NegativeSizeIsEmpty) {
  BitmapData b(-3, 4);
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.pixelWidth() * b.pixelHeight(), 0);
  b.fillRect({0, 0, 10, 10}, 0xFFFFFFFF);
  b.setPixel32(0, 0, 0xFFFFFFFF);
  EXPECT_EQ(b.getPixel32(0, 0), 0u);
}

// The first four points lie one step past each edge. The last has extreme coordinates, which would
// overflow if they were scaled or turned into an index before the range check.
TEST(BitmapPixels, OutsideReadsZeroAndWritesNothing) {
  BitmapData b(2, 2, true, 0xFF0000FF);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT32_MIN, INT32_MAX}}) {
    EXPECT_EQ(b.getPixel32(x, y), 0u) << x << "," << y;
    b.setPixel32(x, y, 0xFFFFFFFF);
  }
  EXPECT_EQ(dump(b), std::vector<uint32_t>(4, 0xFF0000FFu));
}

TEST(BitmapPixels, SetPixelStoresPremultipliedAndFillsTheWholeLogicalPixel) {
  BitmapData page(2, 1, true, 0, 2);
  page.setPixel32(1, 0, 0x80FF0000);
  // Logical pixel 1 is device columns 2 and 3 on both rows. Red 0xFF at alpha 0x80 is stored as
  // 0x80, and reads back as 0xFF.
  EXPECT_PIXELS(page, {0, 0, 0x80800000, 0x80800000,  //
                       0, 0, 0x80800000, 0x80800000});
  EXPECT_EQ(page.getPixel32(1, 0), 0x80FF0000u);
  EXPECT_EQ(page.getPixel32(0, 0), 0u);

  BitmapData opaque(1, 1, false, 0);
  opaque.setPixel32(0, 0, 0x00102030);
  EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF102030u);
}

// fillRect rounds both edges of the rectangle with floor(v * density + 0.5) and clips.
struct FillCase {
  // The rectangle is in logical units but the expected row is in device pixels, so it has 4
  // entries at density 1 and 8 at density 2.
  const char* name;
  Rect r;
  int density;
  std::vector<uint32_t> expect;  // 4 x 1 logical
};

class FillRectTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectTest, CoversTheRoundedRectangleInsideTheBitmap) {
  const FillCase& c = GetParam();
  BitmapData b(4, 1, true, 0, c.density);
  b.fillRect(c.r, 0xFFFFFFFF);
  std::vector<uint32_t> all = dump(b);
  // At density 2 the bitmap has two device rows; the expected values describe the first.
  std::vector<uint32_t> row(all.begin(), all.begin() + b.pixelWidth());
  EXPECT_EQ(bitmaptest::picture(row, b.pixelWidth()), bitmaptest::picture(c.expect, b.pixelWidth()));
}

constexpr uint32_t W = 0xFFFFFFFF;
// Both edges are rounded, not the position and the width. From 0.49, width 1.02 ends at 1.51, so
// the edges become 0 and 2 and two pixels fill. From 1.1, width 0.2 ends at 1.3, both edges become
// 1 and nothing fills. At density 2, 0.25 to 1.25 is device 0.5 to 2.5, which rounds to 1 and 3. A
// negative size is empty; it is not turned round.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRectTest,
    ::testing::Values(FillCase{"inside", {1, 0, 2, 1}, 1, {0, W, W, 0}},
                      FillCase{"leftOutside", {-3, 0, 4, 1}, 1, {W, 0, 0, 0}},
                      FillCase{"rightOutside", {3, -5, 10, 10}, 1, {0, 0, 0, W}},
                      FillCase{"whollyOutside", {4, 0, 3, 1}, 1, {0, 0, 0, 0}},
                      FillCase{"zeroWidth", {1, 0, 0, 1}, 1, {0, 0, 0, 0}},
                      FillCase{"negativeHeight", {0, 1, 4, -1}, 1, {0, 0, 0, 0}},
                      FillCase{"halfRoundsUp", {0.5, 0, 1, 1}, 1, {0, W, 0, 0}},
                      FillCase{"justUnderHalfRoundsDown", {0.49, 0, 1.02, 1}, 1, {W, W, 0, 0}},
                      FillCase{"thinSliverIsNothing", {1.1, 0, 0.2, 1}, 1, {0, 0, 0, 0}},
                      FillCase{"densityTwoQuarterUnits", {0.25, 0, 1, 1}, 2, {0, W, W, 0, 0, 0, 0, 0}},
                      FillCase{"densityTwoWhole", {3, 0, 1, 1}, 2, {0, 0, 0, 0, 0, 0, W, W}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillRect, OpaqueBitmapKeepsAlphaTransparentStoresPremultiplied) {
  BitmapData o(1, 1, false, 0);
  o.fillRect(o.rect(), 0x00FF8040);
  EXPECT_EQ(o.rawPixel(0, 0), 0xFFFF8040u);
  BitmapData t(1, 1, true, 0xFFFFFFFF);
  t.fillRect(t.rect(), 0x00FF8040);  // replaces, does not blend
  EXPECT_EQ(t.rawPixel(0, 0), 0u);
}

// Source-over with premultiplied pixels: out = s + d * (255 - sa) / 255, rounded to nearest.
struct BlendCase {
  const char* name;
  uint32_t src, dst, expect;
};

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

// Both words are placed in the bitmaps already premultiplied, so no conversion rounding gets into
// the result, and the last argument of copyPixels asks for blending.
TEST_P(BlendTest, MatchesHandComputedSourceOver) {
  const BlendCase& c = GetParam();
  BitmapData s = raw(1, 1, {c.src});
  BitmapData d = raw(1, 1, {c.dst});
  d.copyPixels(s, s.rect(), {0, 0}, true);
  EXPECT_EQ(bitmaptest::hex(d.rawPixel(0, 0)), bitmaptest::hex(c.expect));
}

// In halfRedOverWhite the destination keeps 255 - 0x80 = 127 parts, so green and blue are 0x7F and
// red is 0x80 + 0x7F = 0xFF. In faintOverGrey 128 * 254 / 255 = 127.498 goes down to 0x7F, while
// alpha is 1 + 254 and stays full.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendTest,
    ::testing::Values(BlendCase{"clearSourceLeavesDestination", 0x00000000, 0xFF102030, 0xFF102030},
                      BlendCase{"opaqueSourceReplaces", 0xFF0000FF, 0x80402010, 0xFF0000FF},
                      BlendCase{"halfRedOverWhite", 0x80800000, 0xFFFFFFFF, 0xFFFF7F7F},
                      // a 96 * 191 / 255 = 71.9 -> 72, 128 * 191 / 255 = 95.9 -> 96 (truncating gives 95)
                      BlendCase{"roundsToNearest", 0x40201008, 0x80604020, 0xA0684020},
                      BlendCase{"overClear", 0x40201008, 0x00000000, 0x40201008},
                      BlendCase{"faintOverGrey", 0x01000000, 0xFF808080, 0xFF7F7F7F},
                      BlendCase{"almostOpaque", 0xFEFE0000, 0xFF00FF00, 0xFFFE0100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyPixels, ReplaceIntoOpaqueDropsAlphaOverBlackIntoTransparentKeepsIt) {
  BitmapData s = raw(2, 1, {0x80804020, 0x00000000});
  BitmapData o(2, 1, false, 0xFFFFFFFF);
  o.copyPixels(s, s.rect(), {0, 0});
  // A premultiplied colour already equals that colour over black, so replacing into an opaque
  // bitmap needs only the alpha set to 0xFF. A clear pixel therefore turns black and does not let
  // the old white through.
  EXPECT_PIXELS(o, {0xFF804020, 0xFF000000});
  BitmapData t(2, 1, true, 0xFFFFFFFF);
  t.copyPixels(s, s.rect(), {0, 0});
  EXPECT_PIXELS(t, {0x80804020, 0x00000000});
}

TEST(CopyPixels, BlendIntoOpaqueStaysOpaque) {
  BitmapData s = raw(3, 1, {0x80800000, 0x40201008, 0x00000000});
  BitmapData o(3, 1, false, 0xFFFFFFFF);
  o.copyPixels(s, s.rect(), {0, 0}, true);
  // Over white the second pixel leaves 255 - 0x40 = 0xBF of the destination: 0x20 + 0xBF = 0xDF,
  // 0x10 + 0xBF = 0xCF, 0x08 + 0xBF = 0xC7. Alpha adds up to 0xFF in the same way.
  EXPECT_PIXELS(o, {0xFFFF7F7F, 0xFFDFCFC7, 0xFFFFFFFF});
}

TEST(CopyPixels, OpaqueSourceBlendedIsACopy) {
  BitmapData s(2, 1, false, 0xFF336699);
  BitmapData t(2, 1, true, 0x80FFFFFF);
  // The source rectangle picks one pixel, so the second destination pixel must keep its
  // premultiplied white, 0x80808080.
  t.copyPixels(s, {1, 0, 1, 1}, {0, 0}, true);
  EXPECT_PIXELS(t, {0xFF336699, 0x80808080});
}

// A 4 x 3 source whose every pixel is distinct, copied into a 5 x 4 background of opaque black.
// Pixel (x, y) of the destination takes source (x - dest.x + src.x, y - dest.y + src.y) when that
// lies inside both the source rectangle and the source bitmap.
struct ClipCase {
  const char* name;
  Rect src;
  Point dest;
  std::vector<uint32_t> expect;
};

// Green encodes the column and blue the row, so a misplaced pixel shows where it came from: S(2,
// 1) is 0xFF003002. Neither is ever zero, which keeps every value apart from the black background.
uint32_t S(int x, int y) { return 0xFF000000u | uint32_t(0x10 * (x + 1)) << 8 | uint32_t(y + 1); }

class CopyClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(CopyClipTest, CopiesOnlyWhatLiesInsideBoth) {
  const ClipCase& c = GetParam();
  std::vector<uint32_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) px.push_back(S(x, y));
  BitmapData src = raw(4, 3, px);
  // The source is fully opaque, so blending and replacing must give the same picture; one expected
  // list serves both.
  for (bool merge : {false, true}) {
    BitmapData dst(5, 4, true, 0xFF000000);
    dst.copyPixels(src, c.src, c.dest, merge);
    EXPECT_PIXELS(dst, c.expect) << (merge ? "blended" : "replacing");
  }
}

// Cutting off part of the source must shift the destination by the same amount. With source x from
// -2 to 1 placed at 0, column 2 receives source column 0 and columns 0 and 1 stay black. With
// destination (-3, -2), pixel (0, 0) receives S(3, 2). The far destination uses values beyond the
// 32-bit range, so they cannot simply be converted to int before clipping.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyClipTest,
    ::testing::Values(
        ClipCase{"inside", {1, 1, 2, 2}, {2, 1}, {K, K, K, K, K, K, K, S(1, 1), S(2, 1), K, K, K, S(1, 2), S(2, 2), K,
                                                  K, K, K, K, K}},
        ClipCase{"sourceRectLeftOfSourceKeepsPlacement",
                 {-2, 0, 3, 1},
                 {0, 0},
                 {K, K, S(0, 0), K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K}},
        ClipCase{"pastDestinationEdges",
                 {0, 0, 4, 3},
                 {3, 2},
                 {K, K, K, K, K, K, K, K, K, K, K, K, K, S(0, 0), S(1, 0), K, K, K, S(0, 1), S(1, 1)}},
        ClipCase{"negativeDestination",
                 {0, 0, 4, 3},
                 {-3, -2},
                 {S(3, 2), K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K}},
        ClipCase{"whollyOutsideSource", {4, 0, 2, 2}, {0, 0}, std::vector<uint32_t>(20, K)},
        ClipCase{"whollyOutsideDestination", {0, 0, 4, 3}, {5, 0}, std::vector<uint32_t>(20, K)},
        ClipCase{"farOutsideDestination", {0, 0, 4, 3}, {-1e12, 3e9}, std::vector<uint32_t>(20, K)},
        ClipCase{"zeroSize", {0, 0, 0, 3}, {0, 0}, std::vector<uint32_t>(20, K)},
        ClipCase{"negativeSize", {2, 2, -2, -2}, {0, 0}, std::vector<uint32_t>(20, K)},
        // edges 0.4 -> 0 and 2.6 -> 3; destination 1.5 -> 2
        ClipCase{"fractionalEdgesRound",
                 {0.4, 0, 2.2, 1},
                 {1.5, 0},
                 {K, K, S(0, 0), S(1, 0), S(2, 0), K, K, K, K, K, K, K, K, K, K, K, K, K, K, K}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyPixels, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
  BitmapData b = raw(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  // Moving right by one within the same rows: a plain left-to-right walk would read pixels it had
  // just written and give 1, 1, 1, 1 in the first row. The second copy moves a whole row up.
  b.copyPixels(b, {0, 0, 3, 2}, {1, 0});
  EXPECT_PIXELS(b, {1, 1, 2, 3, 5, 5, 6, 7});
  b.copyPixels(b, {0, 1, 4, 1}, {0, 0});
  EXPECT_PIXELS(b, {5, 5, 6, 7, 5, 5, 6, 7});
}

TEST(CopyPixels, BetweenDensitiesKeepsLogicalPlacement) {
  // 1x into 2x: each logical pixel becomes a 2 x 2 block at the logical destination.
  BitmapData one = raw(2, 1, {0xFF0000FF, 0xFF00FF00});
  BitmapData two(3, 1, true, 0, 2);
  two.copyPixels(one, {1, 0, 1, 1}, {2, 0});
  EXPECT_PIXELS(two, {0, 0, 0, 0, 0xFF00FF00, 0xFF00FF00,  //
                      0, 0, 0, 0, 0xFF00FF00, 0xFF00FF00});
  // 2x into 1x: one device pixel of each block (the one under the target pixel's centre).
  BitmapData page = raw(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, true, 2);
  // The centre of the first copied pixel is logical 0.5, which is device 1.0 in both directions,
  // so the sample is column 1 of row 1, the value 6. The next centre is at device column 3 and
  // gives 8.
  BitmapData view = raw(3, 1, {0, 0, 0});
  view.copyPixels(page, page.rect(), {1, 0});
  EXPECT_PIXELS(view, {0, 6, 8});
}

TEST(CopyPixels, BetweenDensitiesIntoOpaqueDropsAlpha) {
  BitmapData half = raw(1, 1, {0x80402010});
  BitmapData two(1, 1, false, 0xFFFFFFFF, 2);
  two.copyPixels(half, half.rect(), {0, 0});
  EXPECT_PIXELS(two, {0xFF402010, 0xFF402010, 0xFF402010, 0xFF402010});
  // Only the bottom-right device pixel has colour, so taking any other sample of the block would
  // show as black.
  BitmapData page = raw(1, 1, {0, 0, 0, 0x80402010}, true, 2);
  BitmapData one(1, 1, false, 0xFFFFFFFF);
  one.copyPixels(page, page.rect(), {0, 0});
  EXPECT_PIXELS(one, {0xFF402010});
}

TEST(CopyPixels, SameDensityTwoCopiesDevicePixelsExactly) {
  BitmapData page = raw(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, true, 2);
  BitmapData dst(2, 1, true, 0, 2);
  // The source rectangle starts at logical 1, device column 2, and both device rows are copied
  // word for word.
  dst.copyPixels(page, {1, 0, 1, 1}, {0.25, 0});  // 0.25 * 2 = 0.5 -> device 1
  EXPECT_PIXELS(dst, {0, 3, 4, 0, 0, 7, 8, 0});
}
