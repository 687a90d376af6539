/*
 * Holds a bitmap's pixels and turns logical-unit requests into device-pixel work. Fills and
 * single-pixel writes store premultiplied values directly, while copies and draws go to the
 * compositor. Two records accompany the pixels: ink_, a box outside which everything is zero, and
 * changes_, the boxes written since a caller last took them. Code that writes pixels must update
 * both, because blended 1:1 copies skip what lies outside ink_ and cached copies refresh only the
 * listed boxes.
 */
#include "platform/bitmap/BitmapData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/bitmap/Compositor.h"
#include "platform/bitmap/Pixel.h"

namespace rt {

// The initialisers rely on member declaration order: pw_ and ph_ read the clamped width_, height_
// and density_, and px_ reads pw_ and ph_. A 100 x 50 bitmap at density 2 holds 200 x 100 pixels;
// a negative side gives none.
BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor, int density)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      density_(std::max(density, 1)),
      transparent_(transparent),
      pw_(width_ * density_),
      ph_(height_ * density_),
      px_(size_t(pw_) * size_t(ph_),
          px::stored(transparent ? px::premultiply(fillColor) : (fillColor | 0xFF000000u))) {
  if (!transparent || px::premultiply(fillColor) != 0) ink_ = {0, 0, pw_, ph_};
}

namespace {
// Stamps for writes, unique across all bitmaps and threads.
std::atomic<uint64_t> writeStamps{0};
}  // namespace

// The fresh stamp exceeds every one issued before, so a version read earlier fails the test in
// takeChanges and its holder must take everything as changed.
void BitmapData::Changes::renew() {
  version = from = ++writeStamps;
  boxes.count = 0;
}

void BitmapData::Changes::note(int x0, int y0, int x1, int y1) {
  // Stamped before the search, so version() advances even when an existing box already covers the
  // write.
  version = ++writeStamps;
  auto area = [](int64_t w, int64_t h) { return w * h; };
  int grow = -1;
  int64_t least = 0;
  for (int i = 0; i < boxes.count; ++i) {
    PixelRect& b = boxes.box[i];
    const int ux0 = std::min(b.x, x0), uy0 = std::min(b.y, y0);
    const int ux1 = std::max(b.x + b.w, x1), uy1 = std::max(b.y + b.h, y1);
    // The area the box would gain: a 10 x 10 box stretched to take in columns 10 and 11 becomes 12
    // x 10 and gains 20.
    const int64_t more = area(ux1 - ux0, uy1 - uy0) - area(b.w, b.h);
    if (more == 0) return;  // inside it already
    if (grow < 0 || more < least) grow = i, least = more;
  }
  if (boxes.count < ChangedBoxes::MAX) {
    boxes.box[boxes.count++] = {x0, y0, x1 - x0, y1 - y0};
    return;
  }
  PixelRect& b = boxes.box[grow];
  const int ux0 = std::min(b.x, x0), uy0 = std::min(b.y, y0);
  b = {ux0, uy0, std::max(b.x + b.w, x1) - ux0, std::max(b.y + b.h, y1) - uy0};
}

bool BitmapData::takeChanges(uint64_t since, ChangedBoxes& boxes) const {
  // If a caller read version 7 and another took the changes at 8, from is 8 and the first caller
  // gets false, since the boxes between were handed away.
  const bool known = changes_.from <= since;
  boxes = known ? changes_.boxes : ChangedBoxes{};
  changes_.from = changes_.version;
  changes_.boxes.count = 0;
  return known;
}

void InkAccess::mark(BitmapData& b, int x0, int y0, int x1, int y1) {
  if (x1 <= x0 || y1 <= y0) return;
  b.changes_.note(x0, y0, x1, y1);
  PixelRect& k = b.ink_;
  // An empty ink box is replaced, not united, or its zero origin would stretch the result to the
  // top-left corner.
  if (k.w <= 0 || k.h <= 0) {
    k = {x0, y0, x1 - x0, y1 - y0};
    return;
  }
  const int l = std::min(k.x, x0), t = std::min(k.y, y0);
  const int r = std::max(k.x + k.w, x1), btm = std::max(k.y + k.h, y1);
  k = {l, t, r - l, btm - t};
}

std::shared_ptr<BitmapData> BitmapData::ofPixelSize(int w, int h, int density) {
  auto bmp = std::make_shared<BitmapData>(0, 0, true, 0, density);
  w = std::max(w, 0);
  h = std::max(h, 0);
  // Rounded up so a partial unit stays addressable: 5 pixels at density 2 give width 3, with pw_
  // still 5.
  bmp->width_ = (w + bmp->density_ - 1) / bmp->density_;
  bmp->height_ = (h + bmp->density_ - 1) / bmp->density_;
  bmp->pw_ = w;
  bmp->ph_ = h;
  bmp->px_.assign(size_t(w) * size_t(h), 0);
  return bmp;
}

void BitmapData::fillRect(const Rect& r, uint32_t argb) {
  comp::Box b = comp::deviceBox(r, density_).intersect({0, 0, pw_, ph_});
  if (b.empty()) return;
  uint32_t p = px::stored(transparent_ ? px::premultiply(argb) : (argb | 0xFF000000u));
  if (transparent_ && p == 0) {
    // Clearing: only the inked part can hold anything; clearing all of it leaves nothing inked.
    const comp::Box ink{ink_.x, ink_.y, ink_.x + ink_.w, ink_.y + ink_.h};
    const comp::Box hit = b.intersect(ink);
    if (hit.empty()) return;
    if (hit.x0 == ink.x0 && hit.y0 == ink.y0 && hit.x1 == ink.x1 && hit.y1 == ink.y1) ink_ = {};
    b = hit;
    // Noted directly because InkAccess::mark would also grow ink_, undoing the reset above. A
    // partial clear leaves ink_ as it was, larger than needed but still a valid bound.
    changes_.note(b.x0, b.y0, b.x1, b.y1);
  } else {
    InkAccess::mark(*this, b.x0, b.y0, b.x1, b.y1);
  }
  // Whole rows are one run of pixels.
  if (b.x0 == 0 && b.x1 == pw_) {
    comp::fillPixels(px_.data() + size_t(b.y0) * size_t(pw_), size_t(b.y1 - b.y0) * size_t(pw_), p);
    return;
  }
  for (int y = b.y0; y < b.y1; ++y)
    comp::fillPixels(px_.data() + size_t(y) * size_t(pw_) + size_t(b.x0), size_t(b.x1 - b.x0), p);
}

void BitmapData::copyPixels(const BitmapData& src, const Rect& srcRect, const Point& destPoint, bool mergeAlpha) {
  comp::Box s = comp::deviceBox(srcRect, src.density_);
  if (s.empty()) return;
  PixelRect region{s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0};
  const comp::Mode mode = mergeAlpha ? comp::Mode::Blend : comp::Mode::Replace;
  // The same density: a plain translation by the rounded point, without the general set-up.
  if (src.density_ == density_) {
    comp::copy(*this, src, region, comp::snap(destPoint.x * density_), comp::snap(destPoint.y * density_), mode);
    return;
  }
  // Differing densities make compose scale by their ratio, so a density 2 source lands at half
  // size in pixels on a density 1 target.
  comp::compose(*this, src, region, Matrix::translation(destPoint.x, destPoint.y), ColorTransform{}, false, nullptr,
                mode);
}

void BitmapData::draw(const BitmapData& src, const Matrix& m, const ColorTransform& ct, bool smoothing,
                      const Rect* clip) {
  comp::compose(*this, src, PixelRect{0, 0, src.pw_, src.ph_}, m, ct, smoothing, clip, comp::Mode::Blend);
}

void BitmapData::drawRegion(const BitmapData& src, const PixelRect& region, const Matrix& m, const ColorTransform& ct,
                            bool smoothing, const Rect* clip) {
  comp::compose(*this, src, region, m, ct, smoothing, clip, comp::Mode::Blend);
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Only the top-left device pixel of the logical block is read: (3, 1) at density 2 reads (6, 2).
  int dx = x * density_, dy = y * density_;
  if (dx >= pw_ || dy >= ph_) return 0;
  return px::unpremultiply(px::argbOf(rawPixel(dx, dy)));
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // A logical pixel is a density x density block of device pixels.
  uint32_t p = px::stored(transparent_ ? px::premultiply(argb) : (argb | 0xFF000000u));
  // The last block may be cut short: with pw_ 5 at density 2, x = 2 covers only column 4.
  int x1 = std::min((x + 1) * density_, pw_), y1 = std::min((y + 1) * density_, ph_);
  InkAccess::mark(*this, x * density_, y * density_, x1, y1);
  for (int dy = y * density_; dy < y1; ++dy)
    for (int dx = x * density_; dx < x1; ++dx) px_[size_t(dy) * size_t(pw_) + size_t(dx)] = p;
}

}  // namespace rt
