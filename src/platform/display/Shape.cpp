#include "platform/display/Shape.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.h"

namespace rt {

std::shared_ptr<Shape> Shape::rectangle(const Rect& r) {
  auto s = std::make_shared<Shape>();
  s->rect_ = r;
  return s;
}

std::shared_ptr<Shape> Shape::filledRect(const Rect& r, uint32_t argb) {
  auto s = std::make_shared<Shape>();
  s->rect_ = r;
  s->fill_ = argb;
  return s;
}

Rect Shape::localBounds() const {
  if (drawing_) return drawing_->bounds();
  return rect_;
}

bool Shape::hitTestLocal(double lx, double ly) const {
  if (!drawing_) return rect_.contains(lx, ly);
  const DrawingDef& d = *drawing_;
  if (!d.page || d.region.w <= 0 || d.region.h <= 0 || d.width <= 0 || d.height <= 0) return false;
  if (!Rect{d.offsetX, d.offsetY, d.width, d.height}.contains(lx, ly)) return false;
  int px = d.region.x + std::min(d.region.w - 1, int(std::floor((lx - d.offsetX) / d.width * d.region.w)));
  int py = d.region.y + std::min(d.region.h - 1, int(std::floor((ly - d.offsetY) / d.height * d.region.h)));
  if (px < 0 || py < 0 || px >= d.page->pixelWidth() || py >= d.page->pixelHeight()) return false;
  return (d.page->bitmap().rawPixel(px, py) >> 24) > kHitAlphaThreshold;
}

namespace {

// Whether the logical rectangle r placed by m lands clear of the target (and of the clip), with a
// unit to spare for the rounding: then drawing it would touch nothing. Most of a tick's drawings
// are clips far from the camera, turned away here before any set-up.
bool clearOfTarget(const Rect& r, const Matrix& m, const RenderContext& ctx) {
  const Rect b = m.transformRect(r);
  double x0 = -1, y0 = -1, x1 = ctx.target.width() + 1, y1 = ctx.target.height() + 1;
  if (ctx.clip) {
    x0 = std::max(x0, ctx.clip->x - 1);
    y0 = std::max(y0, ctx.clip->y - 1);
    x1 = std::min(x1, ctx.clip->right() + 1);
    y1 = std::min(y1, ctx.clip->bottom() + 1);
  }
  // Written so that NaN bounds are never turned away: the compositor deals with them.
  return b.x > x1 || b.y > y1 || b.right() < x0 || b.bottom() < y0;
}

}  // namespace

void Shape::render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const {
  if (drawing_) {
    const DrawingDef& d = *drawing_;
    if (!d.page || d.region.w <= 0 || d.region.h <= 0) return;
    if (clearOfTarget({d.offsetX, d.offsetY, d.width, d.height}, m, ctx)) return;
    double dens = d.page->density();
    Matrix place = m * Matrix::translation(d.offsetX, d.offsetY);
    double sx = d.width * dens / d.region.w, sy = d.height * dens / d.region.h;
    if (sx != 1 || sy != 1) place = place * Matrix::scaling(sx, sy);
    // Filtered: a page may be at a higher density than the target, or the drawing scaled.
    ctx.target.drawRegion(d.page->bitmap(), d.region, place, ct, true, ctx.clip);
    return;
  }
  if (fill_ == 0 || rect_.isEmpty()) return;
  if (!fillPixel_) fillPixel_ = std::make_shared<BitmapData>(1, 1, true, fill_);
  Matrix place = m * Matrix::translation(rect_.x, rect_.y) * Matrix::scaling(rect_.width, rect_.height);
  ctx.target.drawRegion(*fillPixel_, PixelRect{0, 0, 1, 1}, place, ct, false, ctx.clip);
}

}  // namespace rt
