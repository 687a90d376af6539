/*
 * A leaf of the display tree that shares ownership of its pixels, so several objects can show one
 * buffer; bounds, hit tests and drawing read it afresh on each call.
 */
#pragma once
#include <memory>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/DisplayObject.h"

namespace rt {

// Shows a BitmapData at (0, 0) of its own coordinates.
class Bitmap : public DisplayObject {
 public:
  Bitmap() = default;
  explicit Bitmap(std::shared_ptr<BitmapData> data, bool smoothing = false)
      : data_(std::move(data)), smoothing_(smoothing) {}
  const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
  // Null empties the object; the scale is kept, so the placed size follows the new picture.
  void setBitmapData(std::shared_ptr<BitmapData> d) { data_ = std::move(d); }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s) { smoothing_ = s; }

  Rect localBounds() const override;
  bool hitTestLocal(double lx, double ly) const override;
  void render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const override;

 private:
  std::shared_ptr<BitmapData> data_;
  // When false, a context with forceSmoothing set still draws it smoothed.
  bool smoothing_ = false;
};

}  // namespace rt
