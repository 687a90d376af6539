#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"

namespace rt {

// The object's content in its own coordinates: its own placement, alpha and visibility are not
// applied (the caller's matrix and colour transform stand in for them).
void BitmapData::draw(const DisplayObject& src, const Matrix& m, const ColorTransform& ct, bool smoothing,
                      const Rect* clip) {
  RenderContext ctx{*this, clip, smoothing};
  src.render(ctx, m, ct);
}

}  // namespace rt
