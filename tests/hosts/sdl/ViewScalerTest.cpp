#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "hosts/sdl/ViewScaler.h"

namespace {

using host::PixelBox;
using host::TileMemory;
using host::ViewScaler;

std::vector<uint32_t> noise(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> v(size_t(w) * size_t(h));
  for (auto& p : v) p = 0xFF000000u | (rng() & 0xFFFFFFu);
  return v;
}

std::vector<uint32_t> scaledWhole(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh) {
  ViewScaler s;
  s.setSizes(sw, sh, dw, dh);
  std::vector<uint32_t> out(size_t(dw) * size_t(dh), 0xDEADBEEFu);
  s.draw(src.data(), sw, out.data(), dw, {0, 0, dw, dh});
  return out;
}

// The filter a texture applies, worked out by hand: grey 0 and 255 side by side.
TEST(ViewScaler, FiltersBetweenPixelCentresWithEdgesHeld) {
  const std::vector<uint32_t> two = {0xFF000000u, 0xFFFFFFFFu};
  EXPECT_EQ(scaledWhole(two, 2, 1, 4, 1),
            (std::vector<uint32_t>{0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu}));
  const std::vector<uint32_t> four = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  EXPECT_EQ(scaledWhole(four, 4, 1, 2, 1), (std::vector<uint32_t>{0xFF000080u, 0xFF808000u}));
  // Pixel for pixel, a copy.
  const auto pic = noise(7, 5, 1);
  EXPECT_EQ(scaledWhole(pic, 7, 5, 7, 5), pic);
}

// A row drawn whole (two pixels a step where the processor can) is the row drawn a pixel at a
// time, to the byte, at the window's usual sizes and odd ones.
TEST(ViewScaler, ARowDrawnWholeEqualsItDrawnPixelByPixel) {
  struct Case {
    int sw, sh, dw, dh;
  };
  const Case sizes[] = {{186, 123, 124, 82}, {124, 82, 77, 51}, {62, 41, 125, 83}, {63, 40, 31, 21}, {61, 43, 183, 128}};
  for (const Case& c : sizes) {
    std::vector<uint32_t> pic = noise(c.sw, c.sh, 5);
    // Alpha too, and the extremes of every channel.
    for (size_t i = 0; i < pic.size(); i += 7) pic[i] = i % 2 ? 0xFFFFFFFFu : 0x00000000u;
    for (size_t i = 3; i < pic.size(); i += 11) pic[i] &= 0x80FFFFFFu;
    ViewScaler s;
    s.setSizes(c.sw, c.sh, c.dw, c.dh);
    std::vector<uint32_t> one(size_t(c.dw) * size_t(c.dh), 0xDEADBEEFu);
    for (int x = 0; x < c.dw; ++x) s.draw(pic.data(), c.sw, one.data(), c.dw, {x, 0, x + 1, c.dh});
    EXPECT_EQ(scaledWhole(pic, c.sw, c.sh, c.dw, c.dh), one) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
  }
}

// Drawing only where the boxes reach, over the old picture scaled, gives the new one scaled.
TEST(ViewScaler, RedrawingWhatChangedEqualsScalingEverything) {
  struct Case {
    int sw, sh, dw, dh;
  };
  const Case sizes[] = {{62, 41, 62, 41},  {62, 41, 124, 82}, {62, 41, 116, 77}, {124, 82, 116, 77},
                        {124, 82, 77, 51}, {62, 41, 186, 123}, {186, 123, 125, 83}, {62, 41, 63, 42}};
  const PixelBox changes[] = {{0, 0, 1, 1},   {61, 40, 62, 41}, {10, 5, 30, 6},  {0, 0, 62, 41},
                              {30, 0, 31, 41}, {5, 20, 9, 23},  {0, 39, 62, 41}, {44, 12, 60, 33}};
  for (const Case& c : sizes) {
    const int f = c.sw / 62;
    for (const PixelBox& ch : changes) {
      const PixelBox b{ch.x0 * f, ch.y0 * f, ch.x1 * f, ch.y1 * f};
      const auto before = noise(c.sw, c.sh, 2);
      auto after = before;
      std::mt19937 rng(3);
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) after[size_t(y) * size_t(c.sw) + size_t(x)] = 0xFF000000u | (rng() & 0xFFFFFFu);
      auto shown = scaledWhole(before, c.sw, c.sh, c.dw, c.dh);
      ViewScaler s;
      s.setSizes(c.sw, c.sh, c.dw, c.dh);
      const PixelBox r = s.reach(b);
      ASSERT_FALSE(r.empty());
      s.draw(after.data(), c.sw, shown.data(), c.dw, r);
      EXPECT_EQ(shown, scaledWhole(after, c.sw, c.sh, c.dw, c.dh))
          << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << ", box " << b.x0 << "," << b.y0 << " "
          << b.x1 << "," << b.y1;
    }
  }
}

// Every differing pixel lies in a box, a lone pixel's box is its tile, alike pictures give none,
// and a picture of another size (or the first) is all new.
TEST(ViewScaler, TileMemoryFindsEveryDifferingPixel) {
  const int w = 90, h = 70;  // tiles cut short at the right and the bottom
  const auto before = noise(w, h, 4);
  TileMemory memory;
  std::vector<PixelBox> boxes;
  EXPECT_FALSE(memory.update(before.data(), w, h, w, &boxes));
  EXPECT_TRUE(memory.update(before.data(), w, h, w, &boxes));
  EXPECT_TRUE(boxes.empty());
  const std::vector<std::vector<std::pair<int, int>>> cases = {
      {{0, 0}},
      {{89, 69}},
      {{40, 17}},
      {{3, 2}, {80, 2}},
      {{5, 5}, {60, 40}, {20, 69}},
      {{0, 15}, {89, 16}, {45, 31}, {46, 32}},
  };
  for (const auto& changed : cases) {
    auto after = before;
    for (auto [x, y] : changed) after[size_t(y) * w + size_t(x)] ^= 0x00010203u;
    ASSERT_TRUE(memory.update(after.data(), w, h, w, &boxes));
    ASSERT_FALSE(boxes.empty());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (after[size_t(y) * w + size_t(x)] == before[size_t(y) * w + size_t(x)]) continue;
        bool in = false;
        for (const PixelBox& b : boxes) in = in || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
        EXPECT_TRUE(in) << x << "," << y;
      }
    if (changed.size() == 1) {
      const int tx = changed[0].first / TileMemory::TILE_W * TileMemory::TILE_W;
      const int ty = changed[0].second / TileMemory::TILE_H * TileMemory::TILE_H;
      EXPECT_EQ(boxes, (std::vector<PixelBox>{{tx, ty, std::min(w, tx + TileMemory::TILE_W),
                                                 std::min(h, ty + TileMemory::TILE_H)}}));
    }
    // Back to the first picture: the same tiles again.
    ASSERT_TRUE(memory.update(before.data(), w, h, w, &boxes));
    EXPECT_FALSE(boxes.empty());
    ASSERT_TRUE(memory.update(before.data(), w, h, w, &boxes));
    EXPECT_TRUE(boxes.empty());
  }
  EXPECT_FALSE(memory.update(before.data(), w - 1, h, w, &boxes));
}

}  // namespace
