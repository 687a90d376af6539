// The compositor at the game's sizes: three 620 x 410 layers and a few dozen sprites per tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/bitmap/BitmapData.h"

using rt::BitmapData;
using rt::ColorTransform;
using rt::Matrix;
using rt::PixelRect;

namespace {

constexpr int VW = 620, VH = 410;

// A mid-layer-like picture: the top 40% clear, then 30% of varying partial alpha, then 30%
// opaque, so blending meets all three kinds of pixel in proportions like the game's.
std::unique_ptr<BitmapData> layer() {
  auto b = std::make_unique<BitmapData>(VW, VH, true, 0);
  for (int y = 0; y < VH; ++y)
    for (int x = 0; x < VW; ++x) {
      uint32_t a = y < VH * 4 / 10 ? 0 : y < VH * 7 / 10 ? uint32_t((x + y) % 254 + 1) : 255;
      uint32_t c = a * uint32_t(x & 127) / 255;
      b->pixels()[y * VW + x] = a << 24 | c << 16 | (a / 2) << 8 | (a - c);
    }
  return b;
}

std::unique_ptr<BitmapData> opaqueLayer() {
  auto b = std::make_unique<BitmapData>(VW, VH, false, 0xFF000000);
  for (int i = 0; i < VW * VH; ++i) b->pixels()[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  return b;
}

// A 2x atlas page holding eight 64 x 64 drawings (128 x 128 device pixels each): a soft-edged
// disc, clear outside, as the art compiler's trimmed drawings are.
std::unique_ptr<BitmapData> atlasPage() {
  auto page = std::make_unique<BitmapData>(4 * 64, 2 * 64, true, 0, 2);
  for (int y = 0; y < page->pixelHeight(); ++y)
    for (int x = 0; x < page->pixelWidth(); ++x) {
      double dx = (x % 128) - 63.5, dy = (y % 128) - 63.5, r = std::sqrt(dx * dx + dy * dy);
      double cover = std::clamp(62.0 - r, 0.0, 1.0);
      uint32_t a = uint32_t(cover * 255 + 0.5), c = a * uint32_t(x & 255) / 255;
      page->pixels()[y * page->pixelWidth() + x] = a << 24 | c << 16 | (a * 3 / 4) << 8 | (a / 3);
    }
  return page;
}

PixelRect drawingRegion(int i) { return {(i % 4) * 128, ((i / 4) % 2) * 128, 128, 128}; }

void BM_OpaqueLayerCopy(benchmark::State& state) {
  auto src = opaqueLayer();
  BitmapData dst(VW, VH, false, 0);
  for (auto _ : state) {
    dst.copyPixels(*src, src->rect(), {0, 0});
    benchmark::DoNotOptimize(dst.pixels());
  }
  state.SetItemsProcessed(state.iterations() * VW * VH);
}
BENCHMARK(BM_OpaqueLayerCopy);

void BM_BlendedLayerCopy(benchmark::State& state) {
  auto src = layer();
  BitmapData dst(VW, VH, false, 0xFF204060);
  for (auto _ : state) {
    dst.copyPixels(*src, src->rect(), {0, 0}, true);
    benchmark::DoNotOptimize(dst.pixels());
  }
  state.SetItemsProcessed(state.iterations() * VW * VH);
}
BENCHMARK(BM_BlendedLayerCopy);

void BM_FillView(benchmark::State& state) {
  BitmapData dst(VW, VH, true, 0);
  for (auto _ : state) {
    dst.fillRect(dst.rect(), 0);
    benchmark::DoNotOptimize(dst.pixels());
  }
  state.SetItemsProcessed(state.iterations() * VW * VH);
}
BENCHMARK(BM_FillView);

// 50 drawings turned at assorted angles, spread over the view.
void BM_FiftyRotatedSprites(benchmark::State& state) {
  auto page = atlasPage();
  BitmapData dst(VW, VH, false, 0xFF204060);
  Matrix ms[50];
  for (int i = 0; i < 50; ++i)
    ms[i] = Matrix::translation(40 + (i * 97) % 540, 40 + (i * 61) % 330) * Matrix::rotationDeg(i * 37.3 + 5) *
            Matrix::translation(-32, -32);
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) dst.drawRegion(*page, drawingRegion(i), ms[i], {}, true);
    benchmark::DoNotOptimize(dst.pixels());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FiftyRotatedSprites);

// The same 50 drawings upright (the common case: 2x page to 1x view, box filtered).
void BM_FiftyUprightSprites(benchmark::State& state) {
  auto page = atlasPage();
  BitmapData dst(VW, VH, false, 0xFF204060);
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i)
      dst.drawRegion(*page, drawingRegion(i), Matrix::translation(8 + (i * 97) % 540, 8 + (i * 61) % 330), {}, true);
    benchmark::DoNotOptimize(dst.pixels());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FiftyUprightSprites);

// One tick's pixels: the background layer overwritten by a copy, the mid layer cleared and
// rebuilt from a blended image copy and 50 sprites (every fifth one turned, every tenth fading),
// then the three layers composed into the view (one replacing copy, two blended copies).
void BM_WholeFrame(benchmark::State& state) {
  auto sky = opaqueLayer();
  auto seabed = layer();
  auto page = atlasPage();
  BitmapData bg(VW, VH, false, 0), mid(VW, VH, true, 0), front(VW, VH, true, 0), view(VW, VH, false, 0);
  front.copyPixels(*seabed, {0, 250, VW, 160}, {0, 0});  // a wave band near the top
  for (auto _ : state) {
    bg.copyPixels(*sky, sky->rect(), {0, 0});
    mid.fillRect(mid.rect(), 0);
    mid.copyPixels(*seabed, seabed->rect(), {0, 0}, true);
    for (int i = 0; i < 50; ++i) {
      double x = 8 + (i * 97) % 540 + 0.37, y = 8 + (i * 61) % 330 + 0.61;
      Matrix m = i % 5 == 0 ? Matrix::translation(x + 32, y + 32) * Matrix::rotationDeg(i * 7.0) * Matrix::translation(-32, -32)
                            : Matrix::translation(x, y);
      ColorTransform ct;
      if (i % 10 == 3) ct.a = 0.6f;
      mid.drawRegion(*page, drawingRegion(i), m, ct, true);
    }
    view.copyPixels(bg, bg.rect(), {0, 0});
    view.copyPixels(mid, mid.rect(), {0, 0}, true);
    view.copyPixels(front, front.rect(), {0, 0}, true);
    benchmark::DoNotOptimize(view.pixels());
  }
}
BENCHMARK(BM_WholeFrame);

}  // namespace
