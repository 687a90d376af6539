/*
 * Measures, hit-tests and draws one shared pixel buffer; without a buffer the bounds are empty, no
 * point hits and nothing is drawn.
 */
#include "platform/display/Bitmap.h"

#include <cmath>

#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

namespace rt {

Rect Bitmap::localBounds() const {
  if (!data_) return {};
  return data_->rect();
}

// Flooring picks the pixel under the point, so x = 3.7 reads column 3; alpha equal to the
// threshold still misses.
bool Bitmap::hitTestLocal(double lx, double ly) const {
  if (!data_ || !data_->rect().contains(lx, ly)) return false;
  return (data_->getPixel32(int(std::floor(lx)), int(std::floor(ly))) >> 24) > kHitAlphaThreshold;
}

void Bitmap::render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const {
  if (!data_ || ctx.drawn == this) return;
  ctx.target.drawRegion(*data_, PixelRect{0, 0, data_->pixelWidth(), data_->pixelHeight()}, m, ct,
                        smoothing_ || ctx.forceSmoothing, ctx.clip);
}

}  // namespace rt
