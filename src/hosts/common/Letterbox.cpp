/*
 * Fits a view into an output of another shape and maps output points back to view units.
 */
#include "hosts/common/Letterbox.h"

#include <cmath>

namespace host {

Letterbox Letterbox::fit(int outW, int outH, int viewW, int viewH) {
  Letterbox b;
  if (outW <= 0 || outH <= 0 || viewW <= 0 || viewH <= 0) return b;
  // Compare the aspects in integers: the side that limits gets the whole output.
  if (static_cast<long long>(outW) * viewH <= static_cast<long long>(outH) * viewW) {
    b.w = outW;
    b.h = int(std::lround(double(outW) * viewH / viewW));
  } else {
    // A 620 x 410 view in a 1000 x 500 output takes the full height and becomes 756 wide, leaving
    // 122 on each side.
    b.h = outH;
    b.w = int(std::lround(double(outH) * viewW / viewH));
  }
  if (b.w > outW) b.w = outW;
  if (b.h > outH) b.h = outH;
  b.x = (outW - b.w) / 2;
  b.y = (outH - b.h) / 2;
  return b;
}

double Letterbox::viewX(double outX, int viewW) const { return w > 0 ? (outX - x) * viewW / w : 0; }
double Letterbox::viewY(double outY, int viewH) const { return h > 0 ? (outY - y) * viewH / h : 0; }

}  // namespace host
