// Long rows, where the compositor works several pixels at a time, against the per-pixel formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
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

// The smoothed sample at source point (u, v) (device pixels) by the documented rule: the four
// pixels around the point less half a pixel, weights in 1/256 rounded, edge taps repeated, each
// mix rounded; nullopt where the point lies outside the image.
std::optional<uint32_t> smoothModel(const std::vector<uint32_t>& img, int w, int h, double u, double v) {
  if (!(u >= 0 && u < w && v >= 0 && v < h)) return std::nullopt;
  const double us = u - 0.5 + 1.0 / 512, vs = v - 0.5 + 1.0 / 512;
  const int x0 = int(std::floor(us)), y0 = int(std::floor(vs));
  const uint32_t fx = uint32_t((us - x0) * 256), fy = uint32_t((vs - y0) * 256);
  auto at = [&](int x, int y) { return img[size_t(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))]; };
  auto lerp = [](uint32_t p, uint32_t q, uint32_t f) {
    uint32_t out = 0;
    for (int sh : {0, 8, 16, 24}) out |= ((ch(p, sh) * (256 - f) + ch(q, sh) * f + 128) >> 8) << sh;
    return out;
  };
  return lerp(lerp(at(x0, y0), at(x0 + 1, y0), fx), lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

// Turned and scaled smoothed draws, wide enough for every group size and with clear, opaque and
// partial runs, against the model at every target pixel. The compositor steps along a row in
// 16.16 fixed point, each step rounded to 1/65536, so across this target a pixel may land up to
// 0.0012 of a pixel off the exact mapping: a pixel passes when the model agrees at the exact point
// or at one that far off (1/256 apart, the weights change at most once over that distance).
TEST(WideRows, TurnedAndScaledSmoothDrawsMatchTheSampleModelEverywhere) {
  const int sw = 83, sh = 61, dw = 150, dh = 140;
  const std::vector<uint32_t> img = mixedPixels(size_t(sw * sh), 6);
  const BitmapData src = bitmaptest::raw(sw, sh, img);
  const Matrix cases[] = {
      Matrix::translation(30, 20) * Matrix::rotationDeg(0.7),
      Matrix::translation(60, 10) * Matrix::rotationDeg(17),
      Matrix::translation(75, 5) * Matrix::rotationDeg(45) * Matrix::scaling(1.3, 1.3),
      Matrix::translation(120, 60) * Matrix::rotationDeg(100),
      Matrix::translation(110, 130) * Matrix::rotationDeg(200) * Matrix::scaling(0.6, 0.9),
      Matrix::translation(20, 80) * Matrix::rotationDeg(-50) * Matrix::scaling(1.7, 1.2),
      Matrix{1.4, 0.3, -0.2, 1.1, 10, 12},  // skewed
      Matrix::scaling(1.5, 1.5),            // scaled only: every row's taps leave the image at the edge
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    const Matrix& m = cases[c];
    const std::vector<uint32_t> under = mixedPixels(size_t(dw * dh), 7 + unsigned(c));
    BitmapData dst = bitmaptest::raw(dw, dh, under);
    dst.draw(src, m, {}, true);
    const std::vector<uint32_t> got = dump(dst);
    const Matrix inv = m.inverted();
    int drawn = 0;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        const size_t i = size_t(y * dw + x);
        const rt::Point p = inv.apply(x + 0.5, y + 0.5);
        bool agrees = false;
        constexpr double e = 1.5e-3;
        for (double eu : {0.0, -e, e})
          for (double ev : {0.0, -e, e}) {
            const auto s = smoothModel(img, sw, sh, p.x + eu, p.y + ev);
            agrees = agrees || got[i] == (s ? overModel(*s, under[i]) : under[i]);
          }
        drawn += got[i] != under[i];
        ASSERT_TRUE(agrees) << "case " << c << " at " << x << "," << y << ": got " << bitmaptest::hex(got[i])
                            << " under " << bitmaptest::hex(under[i]) << " model "
                            << bitmaptest::hex(smoothModel(img, sw, sh, p.x, p.y).value_or(0)) << " at " << p.x << ","
                            << p.y;
      }
    EXPECT_GT(drawn, sw * sh / 4) << "case " << c;
  }
}

// Narrow copies (the water line's strips, one to sixteen pixels and more), replacing and opaque:
// every pixel of the box comes from the source and nothing beside or below it is touched.
TEST(WideRows, NarrowCopiesWriteExactlyTheirBox) {
  const int w = 40, h = 9;
  const std::vector<uint32_t> s = mixedPixels(size_t(w * h), 8), d = mixedPixels(size_t(w * h), 9);
  for (bool opaqueSource : {false, true}) {
    std::vector<uint32_t> sp = s;
    if (opaqueSource)
      for (uint32_t& p : sp) p |= 0xFF000000u;
    const BitmapData src = bitmaptest::raw(w, h, sp, !opaqueSource);
    for (int n = 1; n <= 18; ++n)
      for (int sx : {0, 3}) {
        BitmapData dst = bitmaptest::raw(w, h, d);
        const int dx = 7, dy = 2, rows = 5;
        dst.copyPixels(src, {double(sx), 1, double(n), double(rows)}, {double(dx), double(dy)}, false);
        const std::vector<uint32_t> got = dump(dst);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const bool inside = x >= dx && x < dx + n && y >= dy && y < dy + rows;
            const uint32_t expect = inside ? sp[size_t((y - dy + 1) * w + (x - dx + sx))] : d[size_t(y * w + x)];
            ASSERT_EQ(bitmaptest::hex(got[size_t(y * w + x)]), bitmaptest::hex(expect))
                << "width " << n << " from " << sx << (opaqueSource ? " opaque" : "") << " at " << x << "," << y;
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
