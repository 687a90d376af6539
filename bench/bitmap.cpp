// The compositor at the game's sizes: three 620 x 410 layers and a few dozen sprites per tick.
// Each case also runs through pixman, the reference, on the same pixels (…_Pixman); before timing,
// both outputs are compared and a case whose pixels differ by more than the rounding allows stops
// with an error (see docs/bitmap.md for the tolerance and why).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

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

// --- pixman, the reference ---

// Smoothed draws: pixman weighs its bilinear taps in 1/128 of a pixel, we in 1/256, and rounds
// its mixes its own way; across a hard edge (0 to 255 in one pixel) that moves a channel by up to
// 3, and an opacity's own rounding adds one (see docs/bitmap.md).
constexpr int kBilinearTolerance = 4;

// A pixman image over a bitmap's own pixels (both premultiplied 0xAARRGGBB words).
pixman_image_t* wrap(BitmapData& b) {
  return pixman_image_create_bits(b.transparent() ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, b.pixelWidth(),
                                  b.pixelHeight(), b.pixels(), b.pixelWidth() * 4);
}

struct PixImage {
  pixman_image_t* img;
  explicit PixImage(BitmapData& b) : img(wrap(b)) {}
  ~PixImage() { pixman_image_unref(img); }
  PixImage(const PixImage&) = delete;
  PixImage& operator=(const PixImage&) = delete;
};

pixman_fixed_t fx(double v) { return pixman_double_to_fixed(v); }

// The page's eight drawings as pixman images of their own (views of the page's pixels), so a
// turned draw sees clear outside its drawing, as ours does, and not the neighbouring drawing.
struct Drawings {
  pixman_image_t* img[8];
  explicit Drawings(BitmapData& page) {
    uint32_t* px = page.pixels();
    for (int i = 0; i < 8; ++i) {
      const PixelRect r = drawingRegion(i);
      img[i] = pixman_image_create_bits(PIXMAN_a8r8g8b8, r.w, r.h, px + r.y * page.pixelWidth() + r.x,
                                        page.pixelWidth() * 4);
      pixman_image_set_filter(img[i], PIXMAN_FILTER_BILINEAR, nullptr, 0);
      pixman_image_set_repeat(img[i], PIXMAN_REPEAT_NONE);
    }
  }
  ~Drawings() {
    for (auto* i : img) pixman_image_unref(i);
  }
  Drawings(const Drawings&) = delete;
  Drawings& operator=(const Drawings&) = delete;
};

// Draws drawing i (a region of a page of density 2) through m (region logical -> target logical,
// as drawRegion takes it) with bilinear filtering and OVER at the given opacity: pixman's inverse
// transform maps target pixels to the drawing's pixels.
void pixmanDraw(pixman_image_t* target, Drawings& drawings, int i, const Matrix& m, double alpha) {
  const PixelRect r = drawingRegion(i);
  Matrix M{m.a / 2, m.b / 2, m.c / 2, m.d / 2, m.tx, m.ty};
  if (M.b == 0 && M.c == 0) {  // the rounding rule places unturned images on whole pixels
    M.tx = std::floor(M.tx + 0.5);
    M.ty = std::floor(M.ty + 0.5);
  }
  const Matrix inv = M.inverted();
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = fx(inv.a);
  t.matrix[0][1] = fx(inv.c);
  t.matrix[0][2] = fx(inv.tx);
  t.matrix[1][0] = fx(inv.b);
  t.matrix[1][1] = fx(inv.d);
  t.matrix[1][2] = fx(inv.ty);
  pixman_image_t* src = drawings.img[i];
  pixman_image_set_transform(src, &t);
  const rt::Rect box = M.transformRect({0, 0, double(r.w), double(r.h)});
  const int x0 = int(std::floor(box.x)), y0 = int(std::floor(box.y));
  const int x1 = int(std::ceil(box.right())), y1 = int(std::ceil(box.bottom()));
  pixman_image_t* mask = nullptr;
  if (alpha < 1) {
    pixman_color_t c{0, 0, 0, uint16_t(std::lround(alpha * 255) * 257)};
    mask = pixman_image_create_solid_fill(&c);
  }
  pixman_image_composite32(PIXMAN_OP_OVER, src, mask, target, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
  if (mask) pixman_image_unref(mask);
}

// Largest difference of one channel between two bitmaps of the same size.
int maxDifference(const BitmapData& a, const BitmapData& b) {
  int worst = 0;
  const uint32_t* p = a.pixels();
  const uint32_t* q = b.pixels();
  for (int i = 0; i < a.pixelWidth() * a.pixelHeight(); ++i)
    for (int sh = 0; sh < 32; sh += 8) worst = std::max(worst, std::abs(int((p[i] >> sh) & 255) - int((q[i] >> sh) & 255)));
  return worst;
}

// Runs our side and pixman's on copies of the same start and compares: a case whose outputs
// differ by more than `tolerance` in any channel is a fault, not a figure.
bool outputsAgree(benchmark::State& state, const BitmapData& start, const std::function<void(BitmapData&)>& ours,
                  const std::function<void(BitmapData&)>& reference, int tolerance) {
  BitmapData a = start, b = start;
  ours(a);
  reference(b);
  const int d = maxDifference(a, b);
  state.counters["maxdiff"] = d;
  if (d > tolerance) {
    state.SkipWithError(("output differs from pixman's by " + std::to_string(d)).c_str());
    return false;
  }
  return true;
}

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

void BM_OpaqueLayerCopy_Pixman(benchmark::State& state) {
  auto src = opaqueLayer();
  BitmapData dst(VW, VH, false, 0);
  PixImage s(*src);
  if (!outputsAgree(
          state, dst, [&](BitmapData& b) { b.copyPixels(*src, src->rect(), {0, 0}); },
          [&](BitmapData& b) {
            PixImage d(b);
            pixman_image_composite32(PIXMAN_OP_SRC, s.img, nullptr, d.img, 0, 0, 0, 0, 0, 0, VW, VH);
          },
          0))
    return;
  PixImage d(dst);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s.img, nullptr, d.img, 0, 0, 0, 0, 0, 0, VW, VH);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VW * VH);
}
BENCHMARK(BM_OpaqueLayerCopy_Pixman);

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

void BM_BlendedLayerCopy_Pixman(benchmark::State& state) {
  auto src = layer();
  BitmapData dst(VW, VH, false, 0xFF204060);
  PixImage s(*src);
  if (!outputsAgree(
          state, dst, [&](BitmapData& b) { b.copyPixels(*src, src->rect(), {0, 0}, true); },
          [&](BitmapData& b) {
            PixImage d(b);
            pixman_image_composite32(PIXMAN_OP_OVER, s.img, nullptr, d.img, 0, 0, 0, 0, 0, 0, VW, VH);
          },
          0))
    return;
  PixImage d(dst);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s.img, nullptr, d.img, 0, 0, 0, 0, 0, 0, VW, VH);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VW * VH);
}
BENCHMARK(BM_BlendedLayerCopy_Pixman);

// The view filled black before a frame is drawn into it, as the stage does.
void BM_FillView(benchmark::State& state) {
  BitmapData dst(VW, VH, false, 0xFF204060);
  for (auto _ : state) {
    dst.fillRect(dst.rect(), 0xFF000000);
    benchmark::DoNotOptimize(dst.inked());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VW * VH);
}
BENCHMARK(BM_FillView);

void BM_FillView_Pixman(benchmark::State& state) {
  BitmapData dst(VW, VH, false, 0xFF204060);
  if (!outputsAgree(
          state, dst, [](BitmapData& b) { b.fillRect(b.rect(), 0xFF000000); },
          [](BitmapData& b) {
            pixman_fill(reinterpret_cast<uint32_t*>(b.pixels()), b.pixelWidth(), 32, 0, 0, VW, VH, 0xFF000000);
          },
          0))
    return;
  uint32_t* px = dst.pixels();
  for (auto _ : state) {
    pixman_fill(px, VW, 32, 0, 0, VW, VH, 0xFF000000);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VW * VH);
}
BENCHMARK(BM_FillView_Pixman);

// The floor for any fill: memset of the same bytes.
void BM_FillView_Memset(benchmark::State& state) {
  BitmapData dst(VW, VH, false, 0xFF204060);
  uint32_t* px = dst.pixels();
  for (auto _ : state) {
    std::memset(px, 0, size_t(VW) * VH * 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VW * VH);
}
BENCHMARK(BM_FillView_Memset);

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

void BM_FiftyRotatedSprites_Pixman(benchmark::State& state) {
  auto page = atlasPage();
  BitmapData dst(VW, VH, false, 0xFF204060);
  Matrix ms[50];
  for (int i = 0; i < 50; ++i)
    ms[i] = Matrix::translation(40 + (i * 97) % 540, 40 + (i * 61) % 330) * Matrix::rotationDeg(i * 37.3 + 5) *
            Matrix::translation(-32, -32);
  Drawings p(*page);
  auto reference = [&](BitmapData& b) {
    PixImage d(b);
    for (int i = 0; i < 50; ++i) pixmanDraw(d.img, p, i % 8, ms[i], 1);
  };
  if (!outputsAgree(
          state, dst,
          [&](BitmapData& b) {
            for (int i = 0; i < 50; ++i) b.drawRegion(*page, drawingRegion(i), ms[i], {}, true);
          },
          reference, kBilinearTolerance))
    return;
  for (auto _ : state) {
    reference(dst);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FiftyRotatedSprites_Pixman);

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

void BM_FiftyUprightSprites_Pixman(benchmark::State& state) {
  auto page = atlasPage();
  BitmapData dst(VW, VH, false, 0xFF204060);
  Drawings p(*page);
  auto place = [](int i) { return Matrix::translation(8 + (i * 97) % 540, 8 + (i * 61) % 330); };
  auto reference = [&](BitmapData& b) {
    PixImage d(b);
    for (int i = 0; i < 50; ++i) pixmanDraw(d.img, p, i % 8, place(i), 1);
  };
  if (!outputsAgree(
          state, dst,
          [&](BitmapData& b) {
            for (int i = 0; i < 50; ++i) b.drawRegion(*page, drawingRegion(i), place(i), {}, true);
          },
          reference, kBilinearTolerance))
    return;
  for (auto _ : state) {
    reference(dst);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FiftyUprightSprites_Pixman);

// One tick's pixels: the background layer overwritten by a copy, the mid layer cleared and
// rebuilt from a blended image copy and 50 sprites (every fifth one turned, every tenth fading),
// then the three layers composed into the view (one replacing copy, two blended copies).
struct Frame {
  std::unique_ptr<BitmapData> sky = opaqueLayer(), seabed = layer(), page = atlasPage();
  BitmapData bg{VW, VH, false, 0}, mid{VW, VH, true, 0}, front{VW, VH, true, 0}, view{VW, VH, false, 0};
  std::unique_ptr<Drawings> drawings;
  Frame() { front.copyPixels(*seabed, {0, 250, VW, 160}, {0, 0}); }  // a wave band near the top
  static Matrix sprite(int i) {
    double x = 8 + (i * 97) % 540 + 0.37, y = 8 + (i * 61) % 330 + 0.61;
    return i % 5 == 0 ? Matrix::translation(x + 32, y + 32) * Matrix::rotationDeg(i * 7.0) * Matrix::translation(-32, -32)
                      : Matrix::translation(x, y);
  }
  static double fade(int i) { return i % 10 == 3 ? 0.6 : 1.0; }
  void ours() {
    bg.copyPixels(*sky, sky->rect(), {0, 0});
    mid.fillRect(mid.rect(), 0);
    mid.copyPixels(*seabed, seabed->rect(), {0, 0}, true);
    for (int i = 0; i < 50; ++i) {
      ColorTransform ct;
      ct.a = float(fade(i));
      mid.drawRegion(*page, drawingRegion(i), sprite(i), ct, true);
    }
    view.copyPixels(bg, bg.rect(), {0, 0});
    view.copyPixels(mid, mid.rect(), {0, 0}, true);
    view.copyPixels(front, front.rect(), {0, 0}, true);
  }
  void pixman() {
    if (!drawings) drawings = std::make_unique<Drawings>(*page);
    PixImage s(*sky), sb(*seabed), b(bg), m(mid), f(front), v(view);
    pixman_image_composite32(PIXMAN_OP_SRC, s.img, nullptr, b.img, 0, 0, 0, 0, 0, 0, VW, VH);
    pixman_fill(reinterpret_cast<uint32_t*>(mid.pixels()), VW, 32, 0, 0, VW, VH, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, sb.img, nullptr, m.img, 0, 0, 0, 0, 0, 0, VW, VH);
    for (int i = 0; i < 50; ++i) pixmanDraw(m.img, *drawings, i % 8, sprite(i), fade(i));
    pixman_image_composite32(PIXMAN_OP_SRC, b.img, nullptr, v.img, 0, 0, 0, 0, 0, 0, VW, VH);
    pixman_image_composite32(PIXMAN_OP_OVER, m.img, nullptr, v.img, 0, 0, 0, 0, 0, 0, VW, VH);
    pixman_image_composite32(PIXMAN_OP_OVER, f.img, nullptr, v.img, 0, 0, 0, 0, 0, 0, VW, VH);
  }
};

void BM_WholeFrame(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    f.ours();
    benchmark::DoNotOptimize(f.view.inked());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeFrame);

void BM_WholeFrame_Pixman(benchmark::State& state) {
  Frame a, b;
  a.ours();
  b.pixman();
  const int d = maxDifference(a.view, b.view);
  state.counters["maxdiff"] = d;
  if (d > kBilinearTolerance) {
    state.SkipWithError(("output differs from pixman's by " + std::to_string(d)).c_str());
    return;
  }
  for (auto _ : state) {
    b.pixman();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeFrame_Pixman);

}  // namespace
