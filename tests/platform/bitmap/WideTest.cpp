// Long rows, where the compositor works several pixels at a time, against the per-pixel formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "BitmapFixture.h"

using bitmaptest::dump;
using rt::BitmapData;
using rt::Matrix;

namespace {

// Valid premultiplied pixels: runs of clear, runs of opaque, and every kind of partial alpha.
std::vector<uint32_t> mixedPixels(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(n);
  for (size_t i = 0; i < n;) {
    int kind = int(rng() % 4), run = 1 + int(rng() % 9);
    for (int k = 0; k < run && i < n; ++k, ++i) {
      uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
      auto c = [&] { return a ? uint32_t(rng() % (a + 1)) : 0u; };
      px[i] = a << 24 | c() << 16 | c() << 8 | c();
    }
  }
  return px;
}

uint32_t ch(uint32_t p, int shift) { return (p >> shift) & 255; }

// s + d * (255 - sa) / 255 per channel, rounded to nearest, computed in doubles.
uint32_t overModel(uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int sh : {0, 8, 16, 24})
    out |= (ch(s, sh) + uint32_t(std::lround(ch(d, sh) * (255.0 - ch(s, 24)) / 255.0 + 1e-9))) << sh;
  return out;
}

// The mean of four pixels per channel, halves rounded up.
uint32_t boxModel(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t out = 0;
  for (int sh : {0, 8, 16, 24})
    out |= uint32_t(std::floor((ch(a, sh) + ch(b, sh) + ch(c, sh) + ch(d, sh)) / 4.0 + 0.5)) << sh;
  return out;
}

TEST(WideRows, BlendedCopyMatchesSourceOverEverywhere) {
  const int w = 203, h = 5;  // not a multiple of any group size
  std::vector<uint32_t> s = mixedPixels(size_t(w * h), 1), d = mixedPixels(size_t(w * h), 2);
  BitmapData src = bitmaptest::raw(w, h, s), dst = bitmaptest::raw(w, h, d);
  dst.copyPixels(src, src.rect(), {0, 0}, true);
  std::vector<uint32_t> got = dump(dst);
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(bitmaptest::hex(got[i]), bitmaptest::hex(overModel(s[i], d[i])))
        << "pixel " << i << " src " << bitmaptest::hex(s[i]) << " dst " << bitmaptest::hex(d[i]);
}

TEST(WideRows, HalfScaleMatchesBoxAndCentreSampleEverywhere) {
  const int pw = 2 * 61, ph = 2 * 3;
  std::vector<uint32_t> page = mixedPixels(size_t(pw * ph), 3);
  BitmapData src = bitmaptest::raw(pw / 2, ph / 2, page, true, 2);
  for (bool smooth : {false, true}) {
    // one source pixel in, blocks straddle pairs; one pixel out, the first block is cut by the edge
    for (int offset : {0, 1, -1}) {
      std::vector<uint32_t> under = mixedPixels(size_t(64 * 3), 4);
      BitmapData dst = bitmaptest::raw(64, 3, under);
      dst.drawRegion(src, {offset, 0, pw - offset, ph}, Matrix::translation(1, 0), {}, smooth);
      std::vector<uint32_t> got = dump(dst);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 64; ++x) {
          size_t i = size_t(y * 64 + x);
          int k = x - 1;  // block index
          uint32_t expect = under[i];
          if (k >= 0 && offset + 2 * k + 1 < pw) {
            int sx = offset + 2 * k, sy = 2 * y;
            auto at = [&](int px, int py) { return page[size_t(py * pw + std::max(px, 0))]; };
            uint32_t sample = smooth ? boxModel(at(sx, sy), at(sx + 1, sy), at(sx, sy + 1), at(sx + 1, sy + 1))
                                     : at(sx + 1, sy + 1);
            expect = overModel(sample, under[i]);
          }
          ASSERT_EQ(bitmaptest::hex(got[i]), bitmaptest::hex(expect))
              << (smooth ? "smooth" : "nearest") << " offset " << offset << " at " << x << "," << y;
        }
    }
  }
}

TEST(WideRows, OpaqueAndReplacingCopiesAreExact) {
  const int w = 131, h = 3;
  std::vector<uint32_t> s = mixedPixels(size_t(w * h), 5);
  BitmapData src = bitmaptest::raw(w, h, s);
  BitmapData clear(w, h, true, 0xFFFFFFFF), opaque(w, h, false, 0xFFFFFFFF);
  clear.copyPixels(src, src.rect(), {0, 0});
  opaque.copyPixels(src, src.rect(), {0, 0});
  EXPECT_TRUE(dump(clear) == s);
  std::vector<uint32_t> forced = s;
  for (uint32_t& p : forced) p |= 0xFF000000u;
  EXPECT_TRUE(dump(opaque) == forced);
}

}  // namespace
