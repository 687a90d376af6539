#include "hosts/sdl/ViewScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

namespace {

long long area(const PixelBox& b) { return (long long)(b.x1 - b.x0) * (b.y1 - b.y0); }

}  // namespace

std::vector<PixelBox> changedBoxes(const uint32_t* now, const uint32_t* before, int w, int h, int pitch, int band) {
  std::vector<PixelBox> out;
  if (w <= 0 || h <= 0) return out;
  band = std::max(band, 1);
  for (int y0 = 0; y0 < h; y0 += band) {
    const int y1 = std::min(h, y0 + band);
    PixelBox b{w, 0, 0, 0};
    int first = -1, last = -1;
    for (int y = y0; y < y1; ++y) {
      const uint32_t* a = now + size_t(y) * size_t(pitch);
      const uint32_t* p = before + size_t(y) * size_t(pitch);
      if (std::memcmp(a, p, size_t(w) * 4) == 0) continue;
      // Only what would widen the band's box is looked at, in runs of 16 pixels first.
      int l = 0;
      const int lEnd = std::min(b.x0, w);
      while (l + 16 <= lEnd && std::memcmp(a + l, p + l, 64) == 0) l += 16;
      while (l < lEnd && a[l] == p[l]) ++l;
      b.x0 = std::min(b.x0, l);
      int r = w;
      const int rEnd = std::max(b.x1, b.x0);
      while (r - 16 >= rEnd && std::memcmp(a + r - 16, p + r - 16, 64) == 0) r -= 16;
      while (r > rEnd && a[r - 1] == p[r - 1]) --r;
      b.x1 = std::max(b.x1, r);
      if (first < 0) first = y;
      last = y;
    }
    if (first < 0) continue;
    b.y0 = first;
    b.y1 = last + 1;
    if (!out.empty() && out.back().y1 == b.y0) {
      PixelBox& p = out.back();
      const PixelBox u{std::min(p.x0, b.x0), p.y0, std::max(p.x1, b.x1), b.y1};
      // Fewer, larger boxes cost less to hand over, up to a point.
      if (area(u) * 4 <= (area(p) + area(b)) * 5) {
        p = u;
        continue;
      }
    }
    out.push_back(b);
  }
  return out;
}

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
  if (f == 0) return a;
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u)) & 0xFF00FF00u;
  return rb | ag;
}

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
    if (ty.f == 0) {
      for (int x = p.x0; x < p.x1; ++x) {
        const Tap& tx = xs_[size_t(x)];
        out[x] = mix(r0[tx.i0], r0[tx.i1], tx.f);
      }
    } else {
      for (int x = p.x0; x < p.x1; ++x) {
        const Tap& tx = xs_[size_t(x)];
        out[x] = mix(mix(r0[tx.i0], r0[tx.i1], tx.f), mix(r1[tx.i0], r1[tx.i1], tx.f), ty.f);
      }
    }
  }
}

}  // namespace host
