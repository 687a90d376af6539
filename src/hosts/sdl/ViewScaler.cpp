/*
 * Finds which parts of a picture changed and redraws just those parts at another size.
 * TileMemory::update hashes the picture tile by tile and returns boxes of differing tiles;
 * ViewScaler::reach turns a source box into the destination box that depends on it, and draw fills
 * that box. Both rest on the tap tables that setSizes builds, one per axis, so setSizes has to
 * come first. Pitches count pixels, not bytes. The SSE2 and scalar paths must give equal bytes,
 * because one row can use both.
 */
#include "hosts/sdl/ViewScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

long long area(const PixelBox& b) { return (long long)(b.x1 - b.x0) * (b.y1 - b.y0); }

}  // namespace

bool TileMemory::update(const uint32_t* px, int w, int h, int pitch, std::vector<PixelBox>* boxes) {
  boxes->clear();
  const bool known = w == w_ && h == h_ && w > 0 && h > 0;
  const int cols = (w + TILE_W - 1) / TILE_W, rows = (h + TILE_H - 1) / TILE_H;
  // The zeros are placeholders: while `known` is false nothing is compared with them, and this
  // pass overwrites each one.
  if (!known) hashes_.assign(size_t(cols) * size_t(rows), 0);
  w_ = w;
  h_ = h;
  constexpr uint64_t K = 0xFF51AFD7ED558CCDull;
  // Four running hashes per tile column, seeded again for each row of tiles, so the picture is
  // read row by row in memory order.
  std::vector<uint64_t> lanes(size_t(cols) * 4);
  for (int ty = 0; ty < rows; ++ty) {
    for (int c = 0; c < cols; ++c) {
      lanes[size_t(c) * 4 + 0] = 0x9E3779B97F4A7C15ull;
      lanes[size_t(c) * 4 + 1] = 0xBF58476D1CE4E5B9ull;
      lanes[size_t(c) * 4 + 2] = 0x94D049BB133111EBull;
      lanes[size_t(c) * 4 + 3] = 0x2545F4914F6CDD1Dull;
    }
    const int y1 = std::min(h, (ty + 1) * TILE_H);
    for (int y = ty * TILE_H; y < y1; ++y) {
      const uint32_t* row = px + size_t(y) * size_t(pitch);
      for (int c = 0; c < cols; ++c) {
        uint64_t* lane = &lanes[size_t(c) * 4];
        const int x0 = c * TILE_W, x1 = std::min(w, x0 + TILE_W);
        int x = x0;
        // Each step of a lane is invertible, so a change to any one pixel always shows.
        for (; x + 8 <= x1; x += 8)
          for (int k = 0; k < 4; ++k) {
            uint64_t v;
            std::memcpy(&v, row + x + 2 * k, sizeof v);
            lane[k] = (lane[k] ^ v) * K;
            lane[k] ^= lane[k] >> 29;
          }
        // Only a tile cut by the right edge gets here: at w = 100 the fourth tile is 96..100, and
        // its 4 pixels all go into lane 0.
        for (; x < x1; ++x) {
          lane[0] = (lane[0] ^ row[x]) * K;
          lane[0] ^= lane[0] >> 29;
        }
      }
    }
    // Starts inside out (x0 = w, x1 = 0), so it stays empty until a differing tile widens it.
    PixelBox b{w, ty * TILE_H, 0, y1};
    for (int c = 0; c < cols; ++c) {
      const uint64_t* lane = &lanes[size_t(c) * 4];
      uint64_t hash = lane[0];
      for (int k = 1; k < 4; ++k) hash = ((hash ^ lane[k]) * K) ^ (hash >> 31);
      uint64_t& kept = hashes_[size_t(ty) * size_t(cols) + size_t(c)];
      if (known && kept != hash) {
        b.x0 = std::min(b.x0, c * TILE_W);
        b.x1 = std::max(b.x1, std::min(w, (c + 1) * TILE_W));
      }
      kept = hash;
    }
    if (b.empty()) continue;
    if (!boxes->empty() && boxes->back().y1 == b.y0) {
      PixelBox& p = boxes->back();
      const PixelBox u{std::min(p.x0, b.x0), p.y0, std::max(p.x1, b.x1), b.y1};
      // Joins when the union covers at most 5/4 of the two areas. Two 32x16 boxes in the same
      // columns join (1024 against 1024); side by side diagonally they stay apart (2048 against
      // 1024).
      if (area(u) * 4 <= (area(p) + area(b)) * 5) {
        p = u;
        continue;
      }
    }
    boxes->push_back(b);
  }
  return known;
}

// Going from 2 to 4 pixels, u is -0.25, 0.25, 0.75, 1.25, which gives {0,1,0}, {0,1,64},
// {0,1,192}, {1,1,0}: the outer two are held at the edges.
std::vector<ViewScaler::Tap> ViewScaler::taps(int s, int d) {
  std::vector<Tap> t(size_t(std::max(d, 0)));
  for (int i = 0; i < d; ++i) {
    if (s == d) {
      t[size_t(i)] = {i, i, 0};
      continue;
    }
    // The destination pixel's centre in source pixels, as a texture's linear filter reads it.
    const double u = (i + 0.5) * double(s) / double(d) - 0.5;
    int i0 = int(std::floor(u));
    int f = int(std::lround((u - i0) * 256.0));
    // Rounding can reach a full 256; carrying it into the next pixel keeps the weight in 0..255.
    if (f >= 256) {
      ++i0;
      f = 0;
    }
    if (i0 < 0) {
      i0 = 0;
      f = 0;
    }
    if (i0 >= s - 1) {
      i0 = s - 1;
      f = 0;
    }
    t[size_t(i)] = {i0, std::min(i0 + 1, s - 1), uint32_t(f)};
  }
  return t;
}

void ViewScaler::setSizes(int sw, int sh, int dw, int dh) {
  if (sw == sw_ && sh == sh_ && dw == dw_ && dh == dh_) return;
  sw_ = sw;
  sh_ = sh;
  dw_ = dw;
  dh_ = dh;
  xs_ = taps(sw, dw);
  ys_ = taps(sh, dh);
}

// A second pixel counts even at weight 0, so the range may be wider than needed but misses no
// dependent pixel.
void ViewScaler::reachOf(const std::vector<Tap>& t, int a, int b, int* lo, int* hi) {
  // Taps only move forward along the destination.
  const auto first = std::partition_point(t.begin(), t.end(), [&](const Tap& k) { return k.i1 < a; });
  const auto end = std::partition_point(first, t.end(), [&](const Tap& k) { return k.i0 < b; });
  *lo = int(first - t.begin());
  *hi = int(end - t.begin());
}

PixelBox ViewScaler::reach(const PixelBox& changed) const {
  PixelBox r;
  if (changed.empty()) return r;
  reachOf(xs_, changed.x0, changed.x1, &r.x0, &r.x1);
  reachOf(ys_, changed.y0, changed.y1, &r.y0, &r.y1);
  if (r.empty()) return {};
  return r;
}

namespace {

// Two pixels mixed, `f` of the second in 1/256, two channels at a time, rounded.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t f) {
  // Same result as the sums below, since (a * 256 + 128) >> 8 is a.
  if (f == 0) return a;
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  // Alpha and green were moved down by 8 for the sums, so the products already sit in their final
  // place and need only the mask.
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u)) & 0xFF00FF00u;
  return rb | ag;
}

#if defined(__SSE2__)
// mix() for two destination pixels at once, each channel in a 16-bit lane: the same sums, so the
// same bytes. a, b: the pixels' two taps, unpacked; f: each one's weight, four lanes apiece.
inline __m128i mix2(__m128i a, __m128i b, __m128i f) {
  const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), _mm_set1_epi16(128));
  // A lane peaks at 255 * 256 + 128 = 65408, which fits 16 bits only as unsigned, hence the
  // logical shift.
  return _mm_srli_epi16(sum, 8);
}
inline __m128i pair(uint32_t p, uint32_t q) {
  return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p)), _mm_cvtsi32_si128(int(q))), _mm_setzero_si128());
}
#endif

}  // namespace

void ViewScaler::draw(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, const PixelBox& part) const {
  const PixelBox p{std::max(part.x0, 0), std::max(part.y0, 0), std::min(part.x1, dw_), std::min(part.y1, dh_)};
  if (p.empty()) return;
  if (oneToOne()) {
    for (int y = p.y0; y < p.y1; ++y)
      std::memcpy(dst + size_t(y) * size_t(dstPitch) + size_t(p.x0), src + size_t(y) * size_t(srcPitch) + size_t(p.x0),
                  size_t(p.x1 - p.x0) * 4);
    return;
  }
  for (int y = p.y0; y < p.y1; ++y) {
    const Tap& ty = ys_[size_t(y)];
    const uint32_t* r0 = src + size_t(ty.i0) * size_t(srcPitch);
    const uint32_t* r1 = src + size_t(ty.i1) * size_t(srcPitch);
    uint32_t* out = dst + size_t(y) * size_t(dstPitch);
    int x0 = p.x0;
#if defined(__SSE2__)
    // Two pixels a step; the scalar loops below finish the row.
    const __m128i fy = _mm_set1_epi16(short(ty.f));
    for (; x0 + 2 <= p.x1; x0 += 2) {
      const Tap& t0 = xs_[size_t(x0)];
      const Tap& t1 = xs_[size_t(x0) + 1];
      const __m128i fx = _mm_unpacklo_epi64(_mm_set1_epi16(short(t0.f)), _mm_set1_epi16(short(t1.f)));
      __m128i v = mix2(pair(r0[t0.i0], r0[t1.i0]), pair(r0[t0.i1], r0[t1.i1]), fx);
      // The order, across first and then down with rounding after each, has to match the scalar
      // loop or the bytes would differ.
      if (ty.f != 0) v = mix2(v, mix2(pair(r1[t0.i0], r1[t1.i0]), pair(r1[t0.i1], r1[t1.i1]), fx), fy);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x0), _mm_packus_epi16(v, v));
    }
#endif
    if (ty.f == 0) {
      for (int x = x0; x < p.x1; ++x) {
        const Tap& tx = xs_[size_t(x)];
        out[x] = mix(r0[tx.i0], r0[tx.i1], tx.f);
      }
    } else {
      for (int x = x0; x < p.x1; ++x) {
        const Tap& tx = xs_[size_t(x)];
        out[x] = mix(mix(r0[tx.i0], r0[tx.i1], tx.f), mix(r1[tx.i0], r1[tx.i1], tx.f), ty.f);
      }
    }
  }
}

}  // namespace host
