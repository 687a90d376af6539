#pragma once
#include "platform/display/DisplayObject.h"
#include "platform/library/ClipDef.h"

namespace rt {

// A compiled drawing from the art library, or an invisible rectangle (hitbox, hitshape,
// clipmask) when it has no drawing, or a solid colour rectangle.
class Shape : public DisplayObject {
 public:
  Shape() = default;
  explicit Shape(const DrawingDef* drawing) : drawing_(drawing) {}
  // An invisible rectangle: has bounds and takes the pointer, draws nothing.
  static std::shared_ptr<Shape> rectangle(const Rect& r);
  // A filled rectangle (straight ARGB).
  static std::shared_ptr<Shape> filledRect(const Rect& r, uint32_t argb);

  // Back to a new shape's content: the drawing, or an invisible rectangle when null.
  void resetTo(const DrawingDef* drawing, const Rect& rect) {
    drawing_ = drawing;
    rect_ = rect;
    fill_ = 0;
    fillPixel_.reset();
  }

  const DrawingDef* drawing() const { return drawing_; }
  void setDrawing(const DrawingDef* d) { drawing_ = d; }

  Rect localBounds() const override;
  bool hitTestLocal(double lx, double ly) const override;
  void render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const override;

 private:
  const DrawingDef* drawing_ = nullptr;
  Rect rect_;
  uint32_t fill_ = 0;  // 0: invisible rectangle
  mutable std::shared_ptr<BitmapData> fillPixel_;  // one pixel of fill_, stretched over rect_
};

// Alpha (0..255) above which a pixel of a drawing or bitmap takes the pointer.
constexpr uint32_t kHitAlphaThreshold = 16;

}  // namespace rt
