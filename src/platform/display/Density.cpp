/*
 * Picks the lowest drawing density whose picture, fitted by its tighter side, stays within the
 * upscale limit.
 */
#include "platform/display/Density.h"

#include <algorithm>

#include "platform/display/ViewSize.h"

namespace rt::density {

double upscale(int pixelW, int pixelH, int density) {
  const double fit = std::min(double(pixelW) / view::WIDTH, double(pixelH) / view::HEIGHT);
  // Densities below 1 count as 1, which avoids dividing by zero.
  return fit / std::max(1, density);
}

int choose(int pixelW, int pixelH, int maxDensity) {
  if (pixelW <= 0 || pixelH <= 0) return 1;
  const int top = std::clamp(maxDensity, 1, MAX);
  for (int d = 1; d < top; ++d)
    if (upscale(pixelW, pixelH, d) <= MAX_UPSCALE) return d;
  return top;
}

}  // namespace rt::density
