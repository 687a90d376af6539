#pragma once
#include <cmath>
#include <cstdint>
#include <utility>

// Pixel arithmetic on 0xAARRGGBB words. Premultiplied pixels keep every colour channel <= alpha;
// every operation here keeps that true, which is why source-over never needs to saturate.
namespace rt::px {

// How a bitmap keeps its pixels: 0xAARRGGBB words, or, in the page's build, 0xAABBGGRR (R, G, B,
// A bytes, what a browser's canvas takes, so the view is shown without a conversion). Everything
// the compositor does treats red and blue alike; only colours from outside (ARGB values, RGBA
// bytes, PNGs) and colour multipliers are swapped on the way in and out. DRUBBLE_PIXELS_RGBA
// builds a desktop binary that keeps them so too, to compare its headless screenshots with the
// usual build (its window shows red and blue swapped).
#if defined(__EMSCRIPTEN__) || defined(DRUBBLE_PIXELS_RGBA)
inline constexpr bool kRgbaOrder = true;
#else
inline constexpr bool kRgbaOrder = false;
#endif

inline constexpr uint32_t swapRedBlue(uint32_t p) {
  return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}
// An ARGB word as a bitmap keeps it, and a kept pixel as ARGB (the same swap, or none).
inline constexpr uint32_t stored(uint32_t argb) { return kRgbaOrder ? swapRedBlue(argb) : argb; }
inline constexpr uint32_t argbOf(uint32_t kept) { return stored(kept); }

// round(x / 255) for 0 <= x <= 65535 + 127, exactly.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  uint32_t r = div255(((argb >> 16) & 255) * a), g = div255(((argb >> 8) & 255) * a), b = div255((argb & 255) * a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Inverse of premultiply: premultiply(unpremultiply(p)) == p for every valid premultiplied p.
inline uint32_t unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto ch = [a](uint32_t c) {
    uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255u : v;
  };
  return (a << 24) | (ch((p >> 16) & 255) << 16) | (ch((p >> 8) & 255) << 8) | ch(p & 255);
}

// d * k / 255 per channel, rounded, 0 <= k <= 255: all four channels at once in 16-bit lanes of
// one 64-bit word (B, R, G, A at bits 0, 16, 32, 48).
inline uint32_t scale(uint32_t d, uint32_t k) {
  uint64_t v = uint64_t(d & 0x00FF00FFu) | (uint64_t(d & 0xFF00FF00u) << 24);
  v = v * k + 0x0080008000800080ull;
  v = ((v + ((v >> 8) & 0x00FF00FF00FF00FFull)) >> 8) & 0x00FF00FF00FF00FFull;
  return uint32_t(v) | (uint32_t(v >> 24) & 0xFF00FF00u);
}

// Premultiplied source-over: s + d * (255 - sa) / 255, each channel rounded to nearest.
inline uint32_t over(uint32_t s, uint32_t d) {
  uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (sa == 0) return d;
  return s + scale(d, 255 - sa);
}

// Linear mix of two premultiplied pixels, w/256 of q; w = 0 gives p exactly.
inline uint32_t lerp(uint32_t p, uint32_t q, uint32_t w) {
  uint32_t iw = 256 - w;
  uint32_t rb = (((p & 0x00FF00FFu) * iw + (q & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((p >> 8) & 0x00FF00FFu) * iw + ((q >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

// Mean of four premultiplied pixels (a 2x2 box), each channel rounded half up.
inline uint32_t box4(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  uint32_t rb = (p0 & 0x00FF00FFu) + (p1 & 0x00FF00FFu) + (p2 & 0x00FF00FFu) + (p3 & 0x00FF00FFu) + 0x00020002u;
  uint32_t ag = ((p0 >> 8) & 0x00FF00FFu) + ((p1 >> 8) & 0x00FF00FFu) + ((p2 >> 8) & 0x00FF00FFu) +
                ((p3 >> 8) & 0x00FF00FFu) + 0x00020002u;
  return ((rb >> 2) & 0x00FF00FFu) | (((ag >> 2) & 0x00FF00FFu) << 8);
}

// Colour multipliers turned into integer factors once per call.
struct Tint {
  bool identity = true;
  bool plainAlpha = true;  // only alpha changes: one factor for all channels
  uint32_t fa = 255, fr = 255, fg = 255, fb = 255;

  template <class CT>
  static Tint from(const CT& ct) {
    Tint t;
    auto f = [](double k) {
      double v = std::floor(k * 255.0 + 0.5);
      return !(v > 0) ? 0u : v >= 255.0 * 255.0 ? 255u * 255u : uint32_t(v);  // NaN counts as 0
    };
    double ka = !(ct.a > 0) ? 0 : ct.a > 1 ? 1 : ct.a;
    t.fa = f(ka);
    t.fr = f(ct.r * ka);
    t.fg = f(ct.g * ka);
    t.fb = f(ct.b * ka);
    if constexpr (kRgbaOrder) std::swap(t.fr, t.fb);  // apply's ">> 16" channel is blue then
    t.identity = t.fa == 255 && t.fr == 255 && t.fg == 255 && t.fb == 255;
    t.plainAlpha = t.fr == t.fa && t.fg == t.fa && t.fb == t.fa;
    return t;
  }

  uint32_t apply(uint32_t p) const {
    if (plainAlpha) return scale(p, fa);
    uint32_t a = div255((p >> 24) * fa);
    auto ch = [a](uint32_t c, uint32_t k) {
      uint32_t v = (c * k + 127) / 255;
      return v > a ? a : v;
    };
    return (a << 24) | (ch((p >> 16) & 255, fr) << 16) | (ch((p >> 8) & 255, fg) << 8) | ch(p & 255, fb);
  }
};

}  // namespace rt::px
