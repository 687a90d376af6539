#include "platform/bitmap/RgbaFrame.h"

#include "platform/bitmap/Pixel.h"

#include <algorithm>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {

void RgbaFrame::convert(const uint32_t* src, uint8_t* dst8, size_t n) {
  uint32_t* dst = reinterpret_cast<uint32_t*>(dst8);
  size_t i = 0;
#if defined(__wasm_simd128__)
  // Four pixels at a time: the bytes B, G, R, A of each word to R, G, B, then A set.
  const v128_t opaque = wasm_i32x4_splat(int32_t(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const v128_t p = wasm_v128_load(src + i);
    wasm_v128_store(dst + i,
                    wasm_v128_or(wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), opaque));
  }
#elif defined(__SSE2__)
  // R and B trade places as the halves of each word's 0x00RR00BB part.
  const __m128i rb = _mm_set1_epi32(0x00FF00FF), g = _mm_set1_epi32(0x0000FF00);
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i x = _mm_and_si128(p, rb);
    const __m128i swapped = _mm_or_si128(_mm_slli_epi32(x, 16), _mm_srli_epi32(x, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_or_si128(swapped, _mm_and_si128(p, g)), opaque));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t p = src[i];
    dst[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

void RgbaFrame::take(const uint32_t* view, size_t at, size_t n) {
  if constexpr (!px::kRgbaOrder) convert(view + at, rgba_.data() + at * 4, n);
}

void RgbaFrame::update(const BitmapData& view, const PixelRect* boxes, int count) {
  const int w = view.pixelWidth(), h = view.pixelHeight();
  const uint32_t* src = view.pixels();
  dirty_.clear();
  if (w != w_ || h != h_ || !boxes) {
    w_ = w;
    h_ = h;
    if constexpr (!px::kRgbaOrder) rgba_.resize(size_t(w) * size_t(h) * 4);
    take(src, 0, size_t(w) * size_t(h));
    if (w > 0 && h > 0) dirty_.push_back({0, 0, w, h});
  }
  data_ = px::kRgbaOrder ? reinterpret_cast<const uint8_t*>(src) : rgba_.data();
  if (!dirty_.empty()) return;
  // The union of the boxes, band by band: between two consecutive box edges every row is covered
  // by the same boxes, so the band's spans are their x ranges merged.
  edges_.clear();
  spans_.clear();
  for (int i = 0; i < count; ++i) {
    const int x0 = std::max(boxes[i].x, 0), y0 = std::max(boxes[i].y, 0);
    const int x1 = std::min(boxes[i].x + boxes[i].w, w), y1 = std::min(boxes[i].y + boxes[i].h, h);
    if (x1 <= x0 || y1 <= y0) continue;
    spans_.push_back({x0, y0, x1 - x0, y1 - y0});
    edges_.push_back(y0);
    edges_.push_back(y1);
  }
  std::sort(edges_.begin(), edges_.end());
  edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
  std::sort(spans_.begin(), spans_.end(), [](const PixelRect& a, const PixelRect& b) { return a.x < b.x; });
  for (size_t e = 0; e + 1 < edges_.size(); ++e) {
    const int y0 = edges_[e], y1 = edges_[e + 1];
    const size_t here = dirty_.size();
    for (size_t i = 0; i < spans_.size(); ++i) {
      const PixelRect& s = spans_[i];
      if (s.y > y0 || s.y + s.h < y1) continue;
      int x0 = s.x, x1 = s.x + s.w;
      for (; i + 1 < spans_.size(); ++i) {  // the boxes of this band that reach into it
        const PixelRect& t = spans_[i + 1];
        if (t.y > y0 || t.y + t.h < y1) continue;
        if (t.x > x1) break;
        x1 = std::max(x1, t.x + t.w);
      }
      if (x0 == 0 && x1 == w) {
        take(src, size_t(y0) * size_t(w), size_t(y1 - y0) * size_t(w));
      } else {
        for (int y = y0; y < y1; ++y) take(src, size_t(y) * size_t(w) + size_t(x0), size_t(x1 - x0));
      }
      // A span the band above had too grows down instead of starting a rectangle of its own.
      bool grown = false;
      for (size_t k = 0; k < here && !grown; ++k) {
        PixelRect& r = dirty_[k];
        if (r.x == x0 && r.w == x1 - x0 && r.y + r.h == y0) r.h += y1 - y0, grown = true;
      }
      if (!grown) dirty_.push_back({x0, y0, x1 - x0, y1 - y0});
    }
  }
}

}  // namespace rt
