#pragma once
#include <algorithm>
#include <cmath>

#include "platform/bitmap/BitmapData.h"

// The one compositor behind fillRect, copyPixels, draw and drawRegion.
namespace rt::comp {

// Device pixels [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  Box intersect(const Box& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// The rounding rule: a device coordinate v (logical * density) lands on pixel floor(v + 0.5).
// Values far outside any bitmap (and NaN) are pinned so the conversion stays defined.
inline int snap(double v) {
  if (!(v > -1e9)) v = -1e9;
  if (!(v < 1e9)) v = 1e9;
  // floor, without a call into libm where the processor has no rounding instruction
  const double w = v + 0.5;
  const int i = int(w);
  return i > w ? i - 1 : i;
}

// A logical rectangle as device pixels: both edges rounded by the rule, so rectangles that
// share an edge share it in pixels too.
inline Box deviceBox(const Rect& r, int density) {
  if (r.isEmpty()) return {};
  return {snap(r.x * density), snap(r.y * density), snap((r.x + r.width) * density),
          snap((r.y + r.height) * density)};
}

// Sets n pixels to v at the speed of memset (one string store on x86, memset where the four
// bytes are alike); a plain loop elsewhere.
void fillPixels(uint32_t* p, size_t n, uint32_t v);

enum class Mode { Blend, Replace };

// Draws the device-pixel region of src through m (region logical -> dst logical) into dst.
// Replace writes the sample in place of the destination pixel; Blend lays it over.
void compose(BitmapData& dst, const BitmapData& src, const PixelRect& region, const Matrix& m,
             const ColorTransform& ct, bool smoothing, const Rect* clip, Mode mode);

// compose for a copy between bitmaps of the same density: the device-pixel region of src with its
// top-left corner on device pixel (dx, dy) of dst, no colour change, no clip.
void copy(BitmapData& dst, const BitmapData& src, const PixelRect& region, int dx, int dy, Mode mode);

// Whether drawing the whole of src through m (no clip) replaces every pixel of dst: an opaque
// source, no colour change, laid 1:1 over all of dst. What dst held before then does not matter.
// (dx, dy): the device pixel of dst that src's top-left lands on.
bool coversAll(const BitmapData& dst, const BitmapData& src, const Matrix& m, const ColorTransform& ct, int& dx,
               int& dy);

}  // namespace rt::comp
