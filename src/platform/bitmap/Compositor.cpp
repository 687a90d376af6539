#include "platform/bitmap/Compositor.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/bitmap/Pixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt::comp {
namespace {

#if defined(__SSE2__)
// Four pixels at a time, the same arithmetic as px::over: (t * 257) >> 16 with t = x + 128 is
// round(x / 255) for every product that occurs.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = _mm_srli_epi32(s, 24);
  __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), _mm_or_si128(a, _mm_slli_epi32(a, 16)));
  __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(inv, inv));
  __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(inv, inv));
  const __m128i c128 = _mm_set1_epi16(128), c257 = _mm_set1_epi16(257);
  lo = _mm_mulhi_epu16(_mm_add_epi16(lo, c128), c257);
  hi = _mm_mulhi_epu16(_mm_add_epi16(hi, c128), c257);
  return _mm_add_epi8(s, _mm_packus_epi16(lo, hi));
}

// Lays four source pixels over four target pixels, skipping clear groups and storing opaque ones.
inline void blend4(uint32_t* o, __m128i s) {
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
  __m128i sa = _mm_and_si128(s, amask);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, _mm_setzero_si128())) == 0xFFFF) return;
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask)) == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), s);
    return;
  }
  __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), over4(s, d));
}

inline __m128i load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// A row of source pixels laid over a row of target pixels, four at a time (SSE2). Layers are
// mostly clear: sixteen clear pixels in a row are passed over with one test.
inline int blendRowSse2(uint32_t* o, const uint32_t* s, int n) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i a = load4(s + i), b = load4(s + i + 4), c = load4(s + i + 8), d = load4(s + i + 12);
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) continue;
    blend4(o + i, a);
    blend4(o + i + 4, b);
    blend4(o + i + 8, c);
    blend4(o + i + 12, d);
  }
  for (; i + 4 <= n; i += 4) blend4(o + i, load4(s + i));
  return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DRUBBLE_AVX2_ROWS 1
// The same, eight at a time where the processor has AVX2 (checked once at run time). Each 128-bit
// half does exactly what over4 does, so the pixels are the same.
__attribute__((target("avx2"))) inline void blend8(uint32_t* o, __m256i sv) {
  const __m256i amask = _mm256_set1_epi32(int(0xFF000000u)), zero = _mm256_setzero_si256();
  const __m256i sa = _mm256_and_si256(sv, amask);
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) return;  // all clear
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, amask)) == -1) {       // all opaque
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), sv);
    return;
  }
  const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128), c257 = _mm256_set1_epi16(257);
  const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o));
  const __m256i a = _mm256_srli_epi32(sv, 24);
  const __m256i inv = _mm256_sub_epi16(c255, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
  __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi32(inv, inv));
  __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi32(inv, inv));
  lo = _mm256_mulhi_epu16(_mm256_add_epi16(lo, c128), c257);
  hi = _mm256_mulhi_epu16(_mm256_add_epi16(hi, c128), c257);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_add_epi8(sv, _mm256_packus_epi16(lo, hi)));
}

__attribute__((target("avx2"))) int blendRowAvx2(uint32_t* o, const uint32_t* s, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) blend8(o + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
  return i;
}

// One bilinear step of 16-bit channels: (p * (256 - w) + q * w + 128) >> 8, as px::lerp rounds.
__attribute__((target("avx2"))) inline __m256i mix16x16(__m256i p, __m256i q, __m256i w) {
  const __m256i c128 = _mm256_set1_epi16(128), c256 = _mm256_set1_epi16(256);
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(p, _mm256_sub_epi16(c256, w)), _mm256_mullo_epi16(q, w));
  return _mm256_srli_epi16(_mm256_add_epi16(t, c128), 8);
}

// The left-right mix of the tap pairs of two pixels (one per 128-bit lane: left taps' channels in
// words 0-3, right taps' in 4-7), rounded: the result in the low four words of each lane.
__attribute__((target("avx2"))) inline __m256i across(__m256i pairs, __m256i w) {
  __m256i m = _mm256_mullo_epi16(pairs, w);
  m = _mm256_add_epi16(m, _mm256_srli_si256(m, 8));
  return _mm256_srli_epi16(_mm256_add_epi16(m, _mm256_set1_epi16(128)), 8);
}

// The tap pairs (a pixel and its right neighbour) at r + k[0..3], as pixels 0, 1 | 2, 3.
__attribute__((target("avx2"))) inline __m256i tapPairs(const uint32_t* r, const int* k) {
  auto two = [r](int i, int j) __attribute__((target("avx2"))) {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + i));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(r + j)));
  };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(two(k[0], k[1])), two(k[2], k[3]), 1);
}

// Smoothed samples of `groups` runs of eight consecutive target pixels laid over them, for pixels
// whose four taps all lie inside the source (the caller has solved for them): the same sums as
// the one-pixel path, eight lanes wide. U and V (16.16) are the first pixel's centre in the
// source; every lane's coordinates fit 32 bits there. Each tap pair (left, right) is one 64-bit
// gather element.
__attribute__((target("avx2"))) void smoothRowAvx2(uint32_t* o, const uint32_t* base, ptrdiff_t stride, ptrdiff_t oy,
                                                   int64_t U, int64_t V, int64_t du, int64_t dv, int groups) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneU = _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(du)));
  const __m256i laneV = _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dv)));
  // Half a pixel back to the top-left tap, plus half of 1/256 so the weights round.
  const __m256i half = _mm256_set1_epi32(0x8000 - 0x80), m255 = _mm256_set1_epi32(255);
  const __m256i c256 = _mm256_set1_epi32(256);
  const __m256i strideV = _mm256_set1_epi32(int(stride)), oyV = _mm256_set1_epi32(int(oy));
  // A dword (256 - f) | f << 16 spread to [256 - f] x 4, [f] x 4: the weights of a tap pair.
  const __m256i pairWeights = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 0, 1, 0, 1, 0, 1, 0, 1,
                                               2, 3, 2, 3, 2, 3, 2, 3);
  // Two pixels' f (dwords 0 and 1 of a lane) spread over their four channels each.
  const __m256i rowWeights = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4,
                                              5, 4, 5, 4, 5, 4, 5);
  const __m256i zero = _mm256_setzero_si256();
  // Pixels p (lane 0) and p + 2 (lane 1) of a gather of four: their weight vectors' sources.
  const __m256i pick0 = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), pick1 = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  const __m256i pick4 = _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6), pick5 = _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7);
  const __m256i rows0 = _mm256_setr_epi32(0, 1, 0, 1, 2, 3, 2, 3), rows4 = _mm256_setr_epi32(4, 5, 4, 5, 6, 7, 6, 7);
  for (int g = 0; g < groups; ++g, o += 8, U += 8 * du, V += 8 * dv) {
    const __m256i us = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(int(U)), laneU), half);
    const __m256i vs = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(int(V)), laneV), half);
    const __m256i row = _mm256_sub_epi32(_mm256_srai_epi32(vs, 16), oyV);
    const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(row, strideV), _mm256_srai_epi32(us, 16));
    // Plain loads beat the gather instructions here: each tap pair is one 8-byte load.
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), idx);
    const __m256i t0 = tapPairs(base, at), t4 = tapPairs(base, at + 4);
    const __m256i b0 = tapPairs(base + stride, at), b4 = tapPairs(base + stride, at + 4);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(t0, t4), _mm256_or_si256(b0, b4));
    if (_mm256_testz_si256(any, any)) continue;  // every tap clear: nothing to lay over
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(us, 8), m255);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(vs, 8), m255);
    const __m256i hx = _mm256_or_si256(_mm256_sub_epi32(c256, fx), _mm256_slli_epi32(fx, 16));
    const __m256i w0 = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(hx, pick0), pairWeights);
    const __m256i w1 = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(hx, pick1), pairWeights);
    const __m256i w4 = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(hx, pick4), pairWeights);
    const __m256i w5 = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(hx, pick5), pairWeights);
    // Pixels 0, 1 | 2, 3 (and 4, 5 | 6, 7) side by side, four 16-bit channels each.
    const __m256i top0 = _mm256_unpacklo_epi64(across(_mm256_unpacklo_epi8(t0, zero), w0),
                                               across(_mm256_unpackhi_epi8(t0, zero), w1));
    const __m256i bot0 = _mm256_unpacklo_epi64(across(_mm256_unpacklo_epi8(b0, zero), w0),
                                               across(_mm256_unpackhi_epi8(b0, zero), w1));
    const __m256i top4 = _mm256_unpacklo_epi64(across(_mm256_unpacklo_epi8(t4, zero), w4),
                                               across(_mm256_unpackhi_epi8(t4, zero), w5));
    const __m256i bot4 = _mm256_unpacklo_epi64(across(_mm256_unpacklo_epi8(b4, zero), w4),
                                               across(_mm256_unpackhi_epi8(b4, zero), w5));
    const __m256i wy0 = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(fy, rows0), rowWeights);
    const __m256i wy4 = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(fy, rows4), rowWeights);
    // Packed as pixels 0, 1, 4, 5 | 2, 3, 6, 7: back in order.
    const __m256i s = _mm256_packus_epi16(mix16x16(top0, bot0, wy0), mix16x16(top4, bot4, wy4));
    blend8(o, _mm256_permute4x64_epi64(s, _MM_SHUFFLE(3, 1, 2, 0)));
  }
}

// Rows of at most 16 pixels (the water line's strips) copied with masked loads and stores: one
// or two of each a row, whatever the width.
__attribute__((target("avx2"))) void copyNarrowRowsAvx2(uint32_t* o, ptrdiff_t ostride, const uint32_t* s,
                                                        ptrdiff_t sstride, int n, int rows) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i first = _mm256_cmpgt_epi32(_mm256_set1_epi32(std::min(n, 8)), lane);
  const __m256i second = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8), lane);
  if (n <= 8) {
    for (int y = 0; y < rows; ++y, o += ostride, s += sstride)
      _mm256_maskstore_epi32(reinterpret_cast<int*>(o), first,
                             _mm256_maskload_epi32(reinterpret_cast<const int*>(s), first));
    return;
  }
  for (int y = 0; y < rows; ++y, o += ostride, s += sstride) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(o + 8), second,
                           _mm256_maskload_epi32(reinterpret_cast<const int*>(s + 8), second));
  }
}

bool hasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

#if defined(__SSE2__)

// The 2x2 box means of eight consecutive pixels of two rows: four target pixels.
inline __m128i box8(const uint32_t* r0, const uint32_t* r1) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a0 = load4(r0), b0 = load4(r0 + 4), a1 = load4(r1), b1 = load4(r1 + 4);
  __m128i alo = _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(a1, zero));
  __m128i ahi = _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(a1, zero));
  __m128i blo = _mm_add_epi16(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero));
  __m128i bhi = _mm_add_epi16(_mm_unpackhi_epi8(b0, zero), _mm_unpackhi_epi8(b1, zero));
  alo = _mm_add_epi16(alo, _mm_srli_si128(alo, 8));
  ahi = _mm_add_epi16(ahi, _mm_srli_si128(ahi, 8));
  blo = _mm_add_epi16(blo, _mm_srli_si128(blo, 8));
  bhi = _mm_add_epi16(bhi, _mm_srli_si128(bhi, 8));
  const __m128i c2 = _mm_set1_epi16(2);
  __m128i p01 = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(alo, ahi), c2), 2);
  __m128i p23 = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(blo, bhi), c2), 2);
  return _mm_packus_epi16(p01, p23);
}

// Bilinear mix of four pixels with 8-bit weights, the same two-step rounding as px::lerp.
// top and bottom hold the left and right taps of each row in their low 64 bits.
inline __m128i bilerp2(__m128i top, __m128i bot, uint32_t fx, uint32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  top = _mm_unpacklo_epi8(top, zero);
  bot = _mm_unpacklo_epi8(bot, zero);
  // lanes 0-3 weigh the left pixel, 4-7 the right one
  __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fx)), _mm_set1_epi16(short(fx)));
  const __m128i c128 = _mm_set1_epi16(128);
  top = _mm_mullo_epi16(top, wx);
  bot = _mm_mullo_epi16(bot, wx);
  top = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(top, _mm_srli_si128(top, 8)), c128), 8);
  bot = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(bot, _mm_srli_si128(bot, 8)), c128), 8);
  // rows side by side, weighed by fy the same way
  __m128i rows = _mm_unpacklo_epi64(top, bot);
  __m128i wy = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fy)), _mm_set1_epi16(short(fy)));
  rows = _mm_mullo_epi16(rows, wy);
  rows = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rows, _mm_srli_si128(rows, 8)), c128), 8);
  return _mm_packus_epi16(rows, zero);
}

inline uint32_t bilerp(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
  __m128i top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p00)), _mm_cvtsi32_si128(int(p01)));
  __m128i bot = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p10)), _mm_cvtsi32_si128(int(p11)));
  return uint32_t(_mm_cvtsi128_si32(bilerp2(top, bot, fx, fy)));
}

// Horizontal then vertical mix of two pixels' taps (lanes 0-3 the first pixel's channels, 4-7 the
// second's), weights w and 256 - w per pixel, each step rounded as px::lerp rounds.
inline __m128i mix16(__m128i p, __m128i q, __m128i w) {
  const __m128i c128 = _mm_set1_epi16(128), c256 = _mm_set1_epi16(256);
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(c256, w)), _mm_mullo_epi16(q, w));
  return _mm_srli_epi16(_mm_add_epi16(t, c128), 8);
}

// The smoothed samples of four consecutive target pixels laid over them, when every pixel's centre
// maps inside the source box with all four taps inside it; false (nothing drawn) otherwise.
inline bool smooth4(uint32_t* o, const uint32_t* base, ptrdiff_t stride, ptrdiff_t oy, int64_t U, int64_t V,
                    int64_t du, int64_t dv, int bx0, int by0, int bx1, int by1) {
  alignas(16) int16_t wx[8], wy[8];
  const uint32_t* r[4];
  for (int i = 0; i < 4; ++i, U += du, V += dv) {
    const int64_t us = U - 0x8000 + 0x80, vs = V - 0x8000 + 0x80;
    const int x0 = int(us >> 16), y0 = int(vs >> 16);
    // Inside the taps' box also puts the centre inside the source box.
    if (x0 < bx0 || x0 >= bx1 || y0 < by0 || y0 >= by1) return false;
    r[i] = base + (y0 - oy) * stride + x0;
    wx[i] = int16_t(uint32_t(us >> 8) & 255);
    wy[i] = int16_t(uint32_t(vs >> 8) & 255);
  }
  const __m128i zero = _mm_setzero_si128();
  auto pair = [](const uint32_t* a) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)); };
  // Per pixel i: left taps in lanes of p, right taps in lanes of q, as 16-bit channels.
  __m128i t01 = _mm_unpacklo_epi64(pair(r[0]), pair(r[1]));  // p00 q00 p01 q01 (pixel 0, pixel 1)
  __m128i t23 = _mm_unpacklo_epi64(pair(r[2]), pair(r[3]));
  __m128i b01 = _mm_unpacklo_epi64(pair(r[0] + stride), pair(r[1] + stride));
  __m128i b23 = _mm_unpacklo_epi64(pair(r[2] + stride), pair(r[3] + stride));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(_mm_or_si128(t01, t23), _mm_or_si128(b01, b23)), zero)) ==
      0xFFFF)
    return true;  // every tap clear: nothing to lay over
  auto left = [](__m128i t) { return _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0)); };  // p0 p1 q0 q1
  t01 = left(t01);
  t23 = left(t23);
  b01 = left(b01);
  b23 = left(b23);
  // Weights: pixel 0 in lanes 0-3, pixel 1 in 4-7 (and pixels 2, 3 in the second register).
  const __m128i w01x = _mm_set_epi16(wx[1], wx[1], wx[1], wx[1], wx[0], wx[0], wx[0], wx[0]);
  const __m128i w23x = _mm_set_epi16(wx[3], wx[3], wx[3], wx[3], wx[2], wx[2], wx[2], wx[2]);
  const __m128i w01y = _mm_set_epi16(wy[1], wy[1], wy[1], wy[1], wy[0], wy[0], wy[0], wy[0]);
  const __m128i w23y = _mm_set_epi16(wy[3], wy[3], wy[3], wy[3], wy[2], wy[2], wy[2], wy[2]);
  __m128i top01 = mix16(_mm_unpacklo_epi8(t01, zero), _mm_unpackhi_epi8(t01, zero), w01x);
  __m128i bot01 = mix16(_mm_unpacklo_epi8(b01, zero), _mm_unpackhi_epi8(b01, zero), w01x);
  __m128i top23 = mix16(_mm_unpacklo_epi8(t23, zero), _mm_unpackhi_epi8(t23, zero), w23x);
  __m128i bot23 = mix16(_mm_unpacklo_epi8(b23, zero), _mm_unpackhi_epi8(b23, zero), w23x);
  __m128i s = _mm_packus_epi16(mix16(top01, bot01, w01y), mix16(top23, bot23, w23y));
  blend4(o, s);
  return true;
}

// Pixels 1, 3, 5 and 7 of eight consecutive ones.
inline __m128i odd8(const uint32_t* r) {
  __m128i a = _mm_shuffle_epi32(load4(r), _MM_SHUFFLE(3, 1, 3, 1));
  __m128i b = _mm_shuffle_epi32(load4(r + 4), _MM_SHUFFLE(3, 1, 3, 1));
  return _mm_unpacklo_epi64(a, b);
}
#endif

// Source pixels addressed by absolute device coordinates of the source bitmap.
struct View {
  const uint32_t* base;
  int stride;
  int oy;  // source row held in base[0]
  const uint32_t* row(int sy) const { return base + ptrdiff_t(sy - oy) * stride; }
};

struct Target {
  uint32_t* px;
  int pw;
  bool opaque;
  uint32_t* row(int y) const { return px + ptrdiff_t(y) * pw; }
};

// How one sample lands on one destination pixel; fixed per call so the loops carry no mode tests.
template <bool Blend, bool Tinted>
struct Put {
  static constexpr bool blendsOnly = Blend;
  static constexpr bool plainBlend = Blend && !Tinted;
  const px::Tint& tint;
  bool opaque;
  void operator()(uint32_t& d, uint32_t s) const {
    if constexpr (Tinted) s = tint.apply(s);
    if constexpr (Blend) {
      d = px::over(s, d);
    } else {
      d = opaque ? (s | 0xFF000000u) : s;
    }
  }
};

// Calls f with the Put that matches mode and tint.
template <class F>
void withPut(Mode mode, const px::Tint& tint, bool opaque, F&& f) {
  if (mode == Mode::Blend) {
    if (tint.identity) f(Put<true, false>{tint, opaque});
    else f(Put<true, true>{tint, opaque});
  } else {
    if (tint.identity) f(Put<false, false>{tint, opaque});
    else f(Put<false, true>{tint, opaque});
  }
}

int floorDiv2(int a) { return a >= 0 ? a / 2 : -((1 - a) / 2); }
int ceilDiv2(int a) { return -floorDiv2(-a); }

// A row of n pixels copied. Short rows (the water line's strips) cost more to start in memcpy
// than to move.
inline void copyRow(uint32_t* o, const uint32_t* s, int n) {
  if (n >= 16) {
    std::memcpy(o, s, size_t(n) * 4);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), load4(s + i));
#endif
  for (; i < n; ++i) o[i] = s[i];
}

// Translation by whole device pixels: rows of the source straight onto rows of the target.
Box blit(const Target& t, const View& v, const Box& vb, int offX, int offY, const Box& clip, Mode mode,
         const px::Tint& tint, bool srcOpaque) {
  Box d = Box{vb.x0 + offX, vb.y0 + offY, vb.x1 + offX, vb.y1 + offY}.intersect(clip);
  if (d.empty()) return {};
  const int n = d.x1 - d.x0;
  const bool rowCopy = tint.identity && (srcOpaque || (mode == Mode::Replace && !t.opaque));
  // Whole rows of equal strides are one run of memory: one copy.
  if (rowCopy && n == t.pw && n == v.stride) {
    std::memcpy(t.row(d.y0) + d.x0, v.row(d.y0 - offY) + (d.x0 - offX), size_t(n) * size_t(d.y1 - d.y0) * 4);
    return d;
  }
#if defined(DRUBBLE_AVX2_ROWS)
  if (rowCopy && n <= 16 && hasAvx2()) {
    copyNarrowRowsAvx2(t.row(d.y0) + d.x0, t.pw, v.row(d.y0 - offY) + (d.x0 - offX), v.stride, n, d.y1 - d.y0);
    return d;
  }
#endif
  for (int y = d.y0; y < d.y1; ++y) {
    const uint32_t* s = v.row(y - offY) + (d.x0 - offX);
    uint32_t* o = t.row(y) + d.x0;
    if (rowCopy) {
      copyRow(o, s, n);
    } else if (tint.identity && mode == Mode::Replace) {
      // Art kept with alpha replacing rows of an opaque layer (the sky): made opaque on the way.
      int i = 0;
#if defined(__SSE2__)
      const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
      for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_or_si128(load4(s + i), opaque));
#endif
      for (; i < n; ++i) o[i] = s[i] | 0xFF000000u;
    } else if (tint.identity) {
      int i = 0;
#if defined(DRUBBLE_AVX2_ROWS)
      if (hasAvx2()) i = blendRowAvx2(o, s, n);
#endif
#if defined(__SSE2__)
      i += blendRowSse2(o + i, s + i, n - i);
#endif
      for (; i < n; ++i) {
        uint32_t p = s[i], sa = p >> 24;
        if (sa == 255) o[i] = p;
        else if (sa != 0) o[i] = p + px::scale(o[i], 255 - sa);
      }
    } else {
      withPut(mode, tint, t.opaque, [&](auto put) {
        for (int i = 0; i < n; ++i) put(o[i], s[i]);
      });
    }
  }
  return d;
}

// Scale of exactly one half (a 2x source into a 1x target), translation only: each target pixel
// takes the 2x2 block under it, averaged when smoothing, else the block's sample at the pixel's
// centre (its bottom-right pixel), as the general path would pick.
Box half(const Target& t, const View& v, const Box& vb, int rx, int ry, int ox, int oy, const Box& clip, Mode mode,
         const px::Tint& tint, bool smoothing) {
  // Target pixel ox + k samples source rx + 2k + 1 at its centre; keep those inside vb.
  Box d = Box{ox + ceilDiv2(vb.x0 - rx - 1), oy + ceilDiv2(vb.y0 - ry - 1), ox + ceilDiv2(vb.x1 - rx - 1),
              oy + ceilDiv2(vb.y1 - ry - 1)}
              .intersect(clip);
  if (d.empty()) return {};
  withPut(mode, tint, t.opaque, [&](auto put) {
    for (int y = d.y0; y < d.y1; ++y) {
      int sy1 = ry + 2 * (y - oy) + 1, sy0 = std::max(sy1 - 1, vb.y0);
      const uint32_t* r0 = v.row(sy0);
      const uint32_t* r1 = v.row(sy1);
      uint32_t* o = t.row(y);
      int sx1 = rx + 2 * (d.x0 - ox) + 1;
      int x = d.x0;
      if (sx1 - 1 < vb.x0) {  // the first block starts left of the source: its left column is clamped
        put(o[x], smoothing ? px::box4(r0[sx1], r0[sx1], r1[sx1], r1[sx1]) : r1[sx1]);
        ++x;
        sx1 += 2;
      }
      if (!smoothing) {
#if defined(__SSE2__)
        if constexpr (decltype(put)::plainBlend)
          for (; x + 4 <= d.x1; x += 4, sx1 += 8) blend4(o + x, odd8(r1 + sx1 - 1));
#endif
        for (; x < d.x1; ++x, sx1 += 2) put(o[x], r1[sx1]);
        continue;
      }
#if defined(__SSE2__)
      if constexpr (decltype(put)::plainBlend)
        for (; x + 4 <= d.x1; x += 4, sx1 += 8) blend4(o + x, box8(r0 + sx1 - 1, r1 + sx1 - 1));
#endif
      for (; x < d.x1; ++x, sx1 += 2) {
        uint32_t a = r0[sx1 - 1], b = r0[sx1], c = r1[sx1 - 1], e = r1[sx1];
        if ((a | b | c | e) == 0) {
          if constexpr (!decltype(put)::blendsOnly) put(o[x], 0);
          continue;
        }
        put(o[x], px::box4(a, b, c, e));
      }
    }
  });
  return d;
}

// Narrows [lo, hi] to the x for which base + slope * x lies in [b0, b1).
void narrow(double base, double slope, int b0, int b1, double& lo, double& hi) {
  if (std::fabs(slope) < 1e-12) {
    if (base < b0 || base >= b1) hi = lo - 1;
    return;
  }
  double t0 = (b0 - base) / slope, t1 = (b1 - base) / slope;
  lo = std::max(lo, std::min(t0, t1));
  hi = std::min(hi, std::max(t0, t1));
}

// std::llround, exactly (halves away from zero), without the call into libm, for the magnitudes
// of 16.16 coordinates; others go to the library.
inline int64_t roundToInt(double x) {
  // Beyond the range, pinned (llround would give INT64_MIN, which nothing downstream can negate).
  if (!(std::fabs(x) < 4.0e18)) return std::isnan(x) ? 0 : x > 0 ? int64_t(1) << 62 : -(int64_t(1) << 62);
  const int64_t t = int64_t(x);
  const double r = x - double(t);  // exact: t is x truncated
  return t + int64_t(r >= 0.5) - int64_t(r <= -0.5);  // no branch: the halves fall either way
}

// Narrows [lo, hi] (steps from a row's first pixel) to an estimate of the steps k at which
// start + step * k lies in [b0, b1), perStep being 1 / step; the caller settles the ends exactly.
void estimateSteps(int64_t start, int64_t step, double perStep, int64_t b0, int64_t b1, double& lo, double& hi) {
  if (step == 0) {
    if (start < b0 || start >= b1) hi = lo - 1;
    return;
  }
  const double t0 = double(b0 - start) * perStep, t1 = double(b1 - start) * perStep;
  lo = std::max(lo, std::min(t0, t1));
  hi = std::min(hi, std::max(t0, t1));
}

// Any affine map M (source device -> target device): walks the target pixels inside the mapped
// source box, row by row, mapping each pixel centre back through M's inverse in 16.16 fixed point.
// floor and ceil of a device coordinate, pinned as snap pins (exact; no call into libm where the
// processor has no rounding instruction).
inline int floorPinned(double v) {
  if (!(v > -1e9)) v = -1e9;
  if (!(v < 1e9)) v = 1e9;
  const int i = int(v);
  return i > v ? i - 1 : i;
}
inline int ceilPinned(double v) {
  if (!(v > -1e9)) v = -1e9;
  if (!(v < 1e9)) v = 1e9;
  const int i = int(v);
  return i < v ? i + 1 : i;
}

// The target pixels an affine draw of source box vb through M can reach, within clip.
Box affineBounds(const Box& vb, const Matrix& M, const Box& clip) {
  const Rect bb = M.transformRect({double(vb.x0), double(vb.y0), double(vb.x1 - vb.x0), double(vb.y1 - vb.y0)});
  return Box{floorPinned(bb.x), floorPinned(bb.y), ceilPinned(bb.right()), ceilPinned(bb.bottom())}.intersect(clip);
}

// d: affineBounds of the draw, not empty.
Box affine(const Target& t, const View& v, const Box& vb, const Matrix& M, const Box& d, Mode mode,
           const px::Tint& tint, bool smoothing) {
  if (M.determinant() == 0) return {};
  Matrix inv = M.inverted();
  // A map that shrinks a source pixel to less than a billionth of a target pixel draws nothing
  // visible, and its steps would not fit the fixed-point walk below.
  const double kMaxStep = 1e9;
  if (!(std::fabs(inv.a) < kMaxStep && std::fabs(inv.b) < kMaxStep && std::fabs(inv.c) < kMaxStep &&
        std::fabs(inv.d) < kMaxStep && std::isfinite(inv.tx) && std::isfinite(inv.ty)))
    return {};
  const int64_t U0 = int64_t(vb.x0) << 16, U1 = int64_t(vb.x1) << 16;
  const int64_t V0 = int64_t(vb.y0) << 16, V1 = int64_t(vb.y1) << 16;
  const int64_t dU = roundToInt(inv.a * 65536.0), dV = roundToInt(inv.b * 65536.0);
  // Centres whose four taps all lie inside the source: the top-left tap (the centre less half a
  // pixel, rounded to 1/256) in [x0, x1 - 1) and [y0, y1 - 1).
  const int64_t tapShift = 0x8000 - 0x80;
  const int64_t TU0 = U0 + tapShift, TU1 = (int64_t(vb.x1 - 1) << 16) + tapShift;
  const int64_t TV0 = V0 + tapShift, TV1 = (int64_t(vb.y1 - 1) << 16) + tapShift;
  // Eight lanes of 32-bit coordinates need steps that cannot wrap across a group.
  const double perU = dU != 0 ? 1.0 / double(dU) : 0, perV = dV != 0 ? 1.0 / double(dV) : 0;
  [[maybe_unused]] const bool smallSteps = std::abs(dU) < (int64_t(1) << 24) && std::abs(dV) < (int64_t(1) << 24);
  withPut(mode, tint, t.opaque, [&](auto put) {
    for (int y = d.y0; y < d.y1; ++y) {
      double cy = y + 0.5;
      double ub = inv.a * 0.5 + inv.c * cy + inv.tx;  // u at the centre of pixel x is ub + inv.a * x
      double vbase = inv.b * 0.5 + inv.d * cy + inv.ty;
      double lo = d.x0, hi = d.x1 - 1;
      narrow(ub, inv.a, vb.x0, vb.x1, lo, hi);
      narrow(vbase, inv.b, vb.y0, vb.y1, lo, hi);
      if (lo > hi) continue;
      // lo and hi lie inside the target's columns here, so the pinned floor and ceil are exact.
      int xs = std::max(d.x0, floorPinned(lo)), xe = std::min(d.x1 - 1, ceilPinned(hi));
      const int64_t Us = roundToInt((ub + inv.a * xs) * 65536.0), Vs = roundToInt((vbase + inv.b * xs) * 65536.0);
      uint32_t* o = t.row(y);
      // Locals, not the captured references: stores to o[] could alias them and force reloads.
      const int bx0 = vb.x0, by0 = vb.y0, bx1 = vb.x1 - 1, by1 = vb.y1 - 1;
      const uint32_t* const base = v.base;
      const ptrdiff_t stride = v.stride, oy = v.oy;
      const int64_t u0 = U0, u1 = U1, v0 = V0, v1 = V1, du = dU, dv = dV;
      // One pixel, with every check: the span's ends, where the centre or a tap may fall outside.
      auto one = [&](int x, int64_t U, int64_t V) {
        if (U < u0 || U >= u1 || V < v0 || V >= v1) return;
        uint32_t s;
        if (!smoothing) {
          s = base[(ptrdiff_t(V >> 16) - oy) * stride + ptrdiff_t(U >> 16)];
        } else {
          // Weights in 1/256 pixel, rounded, so centres that land a hair off a source centre
          // still copy it exactly.
          int64_t us = U - tapShift, vs = V - tapShift;
          int x0 = int(us >> 16), y0 = int(vs >> 16);
          uint32_t fx = uint32_t(us >> 8) & 255, fy = uint32_t(vs >> 8) & 255;
#if defined(__SSE2__)
          if constexpr (decltype(put)::plainBlend) {
            // All four taps inside: two 8-byte loads, and the blend stays in vector registers.
            if (x0 >= bx0 && x0 < bx1 && y0 >= by0 && y0 < by1) {
              const uint32_t* r0 = base + (y0 - oy) * stride + x0;
              __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0));
              __m128i bot = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + stride));
              __m128i any = _mm_or_si128(top, bot);
              if ((_mm_cvtsi128_si32(any) | _mm_cvtsi128_si32(_mm_srli_si128(any, 4))) == 0) return;
              __m128i sv = bilerp2(top, bot, fx, fy);
              uint32_t sa = uint32_t(_mm_cvtsi128_si32(sv)) >> 24;
              if (sa == 255) o[x] = uint32_t(_mm_cvtsi128_si32(sv));
              else if (sa != 0) o[x] = uint32_t(_mm_cvtsi128_si32(over4(sv, _mm_cvtsi32_si128(int(o[x])))));
              return;
            }
          }
#endif
          int x1 = std::min(x0 + 1, bx1), y1 = std::min(y0 + 1, by1);
          x0 = std::max(x0, bx0);
          y0 = std::max(y0, by0);
          const uint32_t* r0 = base + (y0 - oy) * stride;
          const uint32_t* r1 = base + (y1 - oy) * stride;
          uint32_t p00 = r0[x0], p01 = r0[x1], p10 = r1[x0], p11 = r1[x1];
          if constexpr (decltype(put)::blendsOnly)
            if ((p00 | p01 | p10 | p11) == 0) return;
#if defined(__SSE2__)
          s = bilerp(p00, p01, p10, p11, fx, fy);
#else
          s = px::lerp(px::lerp(p00, p01, fx), px::lerp(p10, p11, fx), fy);
#endif
        }
        put(o[x], s);
      };
      // The pixels of the row (as steps from xs) whose taps are all inside, for the wide paths.
      // Estimated in doubles, then each end moved until it is exactly the last pixel inside: the
      // pixels inside are one run (the steps are linear), so the ends being inside puts every
      // pixel between them inside. An estimate off to one side only leaves pixels to the checked path.
      int64_t k0 = 0, k1 = -1;
      if constexpr (decltype(put)::plainBlend) {
        if (smoothing) {
          const int64_t last = xe - xs;
          double lo = 0, hi = double(last);
          estimateSteps(Us, du, perU, TU0, TU1, lo, hi);
          estimateSteps(Vs, dv, perV, TV0, TV1, lo, hi);
          if (lo <= hi) {
            auto inside = [&](int64_t k) {
              const int64_t u = Us + du * k, w = Vs + dv * k;
              return u >= TU0 && u < TU1 && w >= TV0 && w < TV1;
            };
            k0 = std::clamp(int64_t(ceilPinned(lo)), int64_t(0), last);
            k1 = std::clamp(int64_t(floorPinned(hi)), int64_t(0), last);
            while (k0 <= k1 && !inside(k0)) ++k0;
            while (k0 > 0 && k0 <= k1 && inside(k0 - 1)) --k0;
            while (k1 >= k0 && !inside(k1)) --k1;
            while (k1 >= k0 && k1 < last && inside(k1 + 1)) ++k1;
          }
        }
      }
      int x = xs;
      int64_t U = Us, V = Vs;
      if (k0 > k1) {
        for (; x <= xe; ++x, U += du, V += dv) one(x, U, V);
        continue;
      }
      const int i0 = xs + int(k0), i1 = xs + int(k1);
      (void)i1;  // only the vector paths below use it
      for (; x < i0; ++x, U += du, V += dv) one(x, U, V);
#if defined(DRUBBLE_AVX2_ROWS)
      if (smallSteps && hasAvx2()) {
        const int groups = (i1 + 1 - x) / 8;
        smoothRowAvx2(o + x, base, stride, oy, U, V, du, dv, groups);
        x += 8 * groups;
        U += 8 * du * groups;
        V += 8 * dv * groups;
      }
#endif
#if defined(__SSE2__)
      for (; x + 3 <= i1; x += 4, U += 4 * du, V += 4 * dv)
        if (!smooth4(o + x, base, stride, oy, U, V, du, dv, bx0, by0, bx1, by1))
          for (int i = 0; i < 4; ++i) one(x + i, U + i * du, V + i * dv);
#endif
      for (; x <= xe; ++x, U += du, V += dv) one(x, U, V);
    }
  });
  return d;
}

// A bitmap drawn into itself reads from a copy of the source box, kept between calls.
thread_local std::vector<uint32_t> selfCopy;

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

}  // namespace

void fillPixels(uint32_t* p, size_t n, uint32_t v) {
  const uint32_t b = v & 0xFF;
  if (v == b * 0x01010101u) {
    std::memset(p, int(b), n * 4);
    return;
  }
#if defined(__x86_64__) || defined(__i386__)
  // Short runs cost more to start than to store.
  if (n >= 64) {
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(v) : "memory");
    return;
  }
#endif
  for (size_t i = 0; i < n; ++i) p[i] = v;
}

namespace {

// Region-relative source device pixels -> target device pixels; without rotation or skew the
// image's origin lands on a whole pixel by the rounding rule, so scaled and unscaled images line
// up; rotated ones are placed exactly.
Matrix deviceMatrix(const BitmapData& dst, const BitmapData& src, const Matrix& m) {
  const double k = double(dst.density()) / src.density();
  Matrix M{m.a * k, m.b * k, m.c * k, m.d * k, m.tx * dst.density(), m.ty * dst.density()};
  if (finite(M) && M.b == 0 && M.c == 0) {
    M.tx = snap(M.tx);
    M.ty = snap(M.ty);
  }
  return M;
}

bool oneToOne(const Matrix& M) { return M.a == 1 && M.b == 0 && M.c == 0 && M.d == 1; }

// The source's pixels as read for box vb: in place, or a copy when the target is the source.
View sourceView(const BitmapData& dst, const BitmapData& src, const Box& vb) {
  if (&src != &dst) return View{src.pixels(), src.pixelWidth(), 0};
  const size_t w = size_t(src.pixelWidth());
  selfCopy.assign(src.pixels() + size_t(vb.y0) * w, src.pixels() + size_t(vb.y1) * w);
  return View{selfCopy.data(), src.pixelWidth(), vb.y0};
}

// Regions lie on pages of at most a few thousand pixels; far-off ones would overflow the offset
// arithmetic and cannot reach the page anyway.
constexpr int kFar = 1 << 29;

// The region clipped to the source; empty when it lies wholly outside (or far off).
Box sourceBox(const BitmapData& src, const PixelRect& region) {
  if (region.w <= 0 || region.h <= 0 || std::abs(region.x) > kFar || std::abs(region.y) > kFar) return {};
  const Box vb{region.x, region.y, int(std::min<int64_t>(int64_t(region.x) + region.w, kFar)),
               int(std::min<int64_t>(int64_t(region.y) + region.h, kFar))};
  return vb.intersect({0, 0, src.pixelWidth(), src.pixelHeight()});
}

}  // namespace

bool coversAll(const BitmapData& dst, const BitmapData& src, const Matrix& m, const ColorTransform& ct, int& dx,
               int& dy) {
  if (src.transparent() || !px::Tint::from(ct).identity) return false;
  const Matrix M = deviceMatrix(dst, src, m);
  if (!finite(M) || !oneToOne(M)) return false;
  dx = int(M.tx);
  dy = int(M.ty);
  return M.tx <= 0 && M.ty <= 0 && M.tx + src.pixelWidth() >= dst.pixelWidth() &&
         M.ty + src.pixelHeight() >= dst.pixelHeight();
}

void compose(BitmapData& dst, const BitmapData& src, const PixelRect& region, const Matrix& m,
             const ColorTransform& ct, bool smoothing, const Rect* clip, Mode mode) {
  Box vb = sourceBox(src, region);
  if (vb.empty()) return;
  Box cb{0, 0, dst.pixelWidth(), dst.pixelHeight()};
  if (clip) cb = cb.intersect(deviceBox(*clip, dst.density()));
  if (cb.empty()) return;
  Matrix M = deviceMatrix(dst, src, m);
  if (!finite(M)) return;
  const bool unit = oneToOne(M);
  const bool halfScale = M.a == 0.5 && M.b == 0 && M.c == 0 && M.d == 0.5;
  // Most draws of a tick land off the target (clips far from the camera): turned away first,
  // before anything else is worked out for them.
  Matrix A;
  Box reach;
  if (!unit && !halfScale) {
    A = M * Matrix::translation(-region.x, -region.y);
    reach = affineBounds(vb, A, cb);
    if (reach.empty()) return;
  }
  const px::Tint tint = ct.isIdentity() ? px::Tint{} : px::Tint::from(ct);
  if (mode == Mode::Blend && tint.fa == 0) return;

  // Laid 1:1 over the target, clear pixels change nothing: only the source's inked part is read.
  if (unit && mode == Mode::Blend && src.transparent()) {
    const PixelRect& k = src.inked();
    vb = vb.intersect({k.x, k.y, k.x + k.w, k.y + k.h});
    if (vb.empty()) return;
  }

  const View v = sourceView(dst, src, vb);
  const Target t{InkAccess::pixels(dst), dst.pixelWidth(), !dst.transparent()};

  Box touched;
  if (unit) {
    touched = blit(t, v, vb, int(M.tx) - region.x, int(M.ty) - region.y, cb, mode, tint, !src.transparent());
  } else if (halfScale) {
    touched = half(t, v, vb, region.x, region.y, int(M.tx), int(M.ty), cb, mode, tint, smoothing);
  } else {
    touched = affine(t, v, vb, A, reach, mode, tint, smoothing);
  }
  InkAccess::mark(dst, touched.x0, touched.y0, touched.x1, touched.y1);
}

void copy(BitmapData& dst, const BitmapData& src, const PixelRect& region, int dx, int dy, Mode mode) {
  Box vb = sourceBox(src, region);
  if (vb.empty()) return;
  // Laid 1:1 over the target, clear pixels change nothing: only the source's inked part is read.
  if (mode == Mode::Blend && src.transparent()) {
    const PixelRect& k = src.inked();
    vb = vb.intersect({k.x, k.y, k.x + k.w, k.y + k.h});
    if (vb.empty()) return;
  }
  const View v = sourceView(dst, src, vb);
  const Target t{InkAccess::pixels(dst), dst.pixelWidth(), !dst.transparent()};
  const Box touched = blit(t, v, vb, dx - region.x, dy - region.y, {0, 0, dst.pixelWidth(), dst.pixelHeight()}, mode,
                           px::Tint{}, !src.transparent());
  InkAccess::mark(dst, touched.x0, touched.y0, touched.x1, touched.y1);
}

}  // namespace rt::comp
