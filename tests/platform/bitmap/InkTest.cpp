// The inked part a bitmap keeps (where anything may be drawn), the fills, and the four-wide
// smoothed path: each must give exactly the pixels of the plain way.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/Compositor.h"
#include "BitmapFixture.h"

namespace {

using rt::BitmapData;
using rt::ColorTransform;
using rt::Matrix;
using rt::PixelRect;
using rt::Rect;

// A picture with clear margins, soft and hard edges and partial alpha.
BitmapData picture(int w, int h, uint32_t seed, int density = 1) {
  BitmapData b(w, h, true, 0, density);
  std::mt19937 rng(seed);
  uint32_t* px = b.pixels();
  for (int y = 0; y < b.pixelHeight(); ++y)
    for (int x = 0; x < b.pixelWidth(); ++x) {
      const bool margin = x < 2 || y < 2 || x >= b.pixelWidth() - 2 || y >= b.pixelHeight() - 2;
      const uint32_t r = rng();
      uint32_t a = margin ? 0 : (r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : (r >> 8) & 255;
      const uint32_t c = a * ((r >> 16) & 255) / 255;
      px[y * b.pixelWidth() + x] = a << 24 | c << 16 | (a / 2) << 8 | (a - c);
    }
  return b;
}

// The same operations on a bitmap that tracks its inked part and on one made to count as inked
// everywhere after every step: their pixels, and what they give blended into a view, never differ.
TEST(Ink, ClearsAndBlendedCopiesGiveThePixelsOfTheWholeBitmap) {
  std::mt19937 rng(5);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const BitmapData sprite = picture(24, 18, 9), page = picture(32, 32, 4, 2);
  for (int round = 0; round < 40; ++round) {
    BitmapData tracked(64, 48, true, 0), whole(64, 48, true, 0);
    for (int step = 0; step < 12; ++step) {
      const int op = uni(0, 5);
      const Rect r{double(uni(-10, 60)) + 0.25 * uni(0, 3), double(uni(-10, 44)), double(uni(0, 50)), double(uni(0, 40))};
      const double x = uni(-20, 60) + 0.5 * uni(0, 1), y = uni(-20, 44);
      const bool blend = uni(0, 1) == 1;
      for (BitmapData* b : {&tracked, &whole}) {
        switch (op) {
          case 0: b->fillRect(r, 0); break;  // a clear of part or all
          case 1: b->fillRect(b->rect(), 0); break;
          case 2: b->fillRect(r, 0x80FF4020u); break;
          case 3: b->copyPixels(sprite, sprite.rect(), {x, y}, blend); break;
          case 4:
            b->drawRegion(page, PixelRect{0, 0, 64, 64}, Matrix::translation(x, y) * Matrix::rotationDeg(round * 17.0),
                          ColorTransform{}, true);
            break;
          default: b->setPixel32(int(x), int(y), 0xFF00FF00u); break;
        }
      }
      whole.pixels();  // whole counts as inked everywhere: no shortcut applies to it
      ASSERT_EQ(bitmaptest::dump(tracked), bitmaptest::dump(whole)) << "round " << round << " step " << step << " op " << op;
      BitmapData viewA(64, 48, false, 0xFF203040), viewB(64, 48, false, 0xFF203040);
      viewA.copyPixels(tracked, tracked.rect(), {0, 0}, true);
      viewB.copyPixels(whole, whole.rect(), {0, 0}, true);
      ASSERT_EQ(bitmaptest::dump(viewA), bitmaptest::dump(viewB)) << "round " << round << " step " << step << " op " << op;
    }
  }
}

TEST(Ink, ANewClearBitmapHasNothingInkedAndAClearOfAllOfItForgetsTheInk) {
  BitmapData b(20, 10, true, 0);
  EXPECT_EQ(b.inked().w * b.inked().h, 0);
  b.fillRect({3, 2, 4, 5}, 0xFF102030);
  EXPECT_EQ(b.inked().x, 3);
  EXPECT_EQ(b.inked().y, 2);
  EXPECT_EQ(b.inked().w, 4);
  EXPECT_EQ(b.inked().h, 5);
  b.fillRect({0, 0, 5, 10}, 0);  // part of it: still inked
  EXPECT_GT(b.inked().w * b.inked().h, 0);
  b.fillRect(b.rect(), 0);
  EXPECT_EQ(b.inked().w * b.inked().h, 0);
  const BitmapData opaque(20, 10, false, 0xFF000000), filled(20, 10, true, 0x80FFFFFF);
  EXPECT_EQ(opaque.inked().w * opaque.inked().h, 200);
  EXPECT_EQ(filled.inked().w * filled.inked().h, 200);
}

// Runs of every length around the string store's threshold, in colours memset can and cannot
// make, store exactly their run and nothing on either side.
TEST(Fill, PixelRunsStoreExactlyTheirLength) {
  const uint32_t colours[] = {0u, 0xFFFFFFFFu, 0xFF000000u, 0x12345678u, 0x80808080u};
  const size_t lengths[] = {0, 1, 3, 63, 64, 65, 1000, 620 * 410};
  for (uint32_t c : colours)
    for (size_t n : lengths) {
      std::vector<uint32_t> buf(n + 2, 0xDEADBEEFu);
      rt::comp::fillPixels(buf.data() + 1, n, c);
      EXPECT_EQ(buf.front(), 0xDEADBEEFu) << n;
      EXPECT_EQ(buf.back(), 0xDEADBEEFu) << n;
      size_t wrong = 0;
      for (size_t i = 1; i <= n; ++i) wrong += buf[i] != c;
      EXPECT_EQ(wrong, 0u) << "colour " << bitmaptest::hex(c) << " length " << n;
    }
}

// Smoothed turned and scaled draws take four pixels at a time where they can; a colour transform
// sends every pixel down the one-at-a-time path. A red multiplier of 2 changes nothing on a picture
// whose red equals its alpha (brightening stops at alpha), and green and blue keep a multiplier of
// 1, so both draws must give the same pixels, channel by channel.
TEST(Draw, FourWideSmoothingGivesThePixelsOfOneAtATime) {
  BitmapData page = picture(40, 30, 11, 2);
  uint32_t* px = page.pixels();
  for (int i = 0; i < page.pixelWidth() * page.pixelHeight(); ++i) px[i] = (px[i] & 0xFF00FFFFu) | ((px[i] >> 24) << 16);
  struct Case {
    double angle, scale, x, y;
  };
  const Case cases[] = {{7, 1, 12.3, 8.6}, {33.5, 1.4, 40, 10}, {-71, 0.8, 30.5, 40.25}, {150, 2.2, 60, 50},
                        {90, 1, 20, 5},     {1e-3, 1, 3.5, 3.5}, {45, 0.3, 50, 40}};
  ColorTransform oneAtATime;
  oneAtATime.r = 2;
  for (const Case& c : cases) {
    const Matrix m = Matrix::translation(c.x, c.y) * Matrix::rotationDeg(c.angle) * Matrix::scaling(c.scale, c.scale);
    BitmapData four(96, 80, false, 0xFF405060), one(96, 80, false, 0xFF405060);
    four.drawRegion(page, PixelRect{0, 0, 80, 60}, m, ColorTransform{}, true);
    one.drawRegion(page, PixelRect{0, 0, 80, 60}, m, oneAtATime, true);
    EXPECT_EQ(bitmaptest::dump(four), bitmaptest::dump(one)) << "angle " << c.angle << " scale " << c.scale;
    EXPECT_NE(bitmaptest::dump(four), bitmaptest::dump(BitmapData(96, 80, false, 0xFF405060))) << "drew nothing";
  }
}

}  // namespace
