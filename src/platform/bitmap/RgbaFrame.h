#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bitmap/BitmapData.h"

namespace rt {

// The view as a browser's canvas takes it: straight R, G, B, A bytes, row after row, and the parts
// that changed since the last frame, so only those are handed over. Where bitmaps keep their
// pixels in that order (px::kRgbaOrder, the page's build) these are the view's own bytes; else a
// copy kept from frame to frame, and only what the last render wrote is converted again.
class RgbaFrame {
 public:
  // Takes what changed in an opaque view: the boxes given (device pixels of the view, overlapping
  // or not) when `boxes` is not null, else all of it, and all of it whenever the view's size
  // changed since the last update. A copy converts each pixel of them once. The view must stay
  // as it is while data() is read.
  void update(const BitmapData& view, const PixelRect* boxes, int count);
  // What changed at the last update: rectangles that do not overlap, top to bottom (none when
  // nothing did).
  const std::vector<PixelRect>& dirty() const { return dirty_; }
  // Everything converted again at the next update, whatever it is told.
  void forget() { w_ = h_ = 0; }

  const uint8_t* data() const { return data_; }
  int width() const { return w_; }
  int height() const { return h_; }

  // n opaque 0xAARRGGBB pixels to R, G, B, 255 bytes.
  static void convert(const uint32_t* src, uint8_t* dst, size_t n);

 private:
  // The n pixels from `at` on made R, G, B, A in the copy (none to make where the view is so).
  void take(const uint32_t* view, size_t at, size_t n);

  const uint8_t* data_ = nullptr;
  std::vector<uint8_t> rgba_;
  int w_ = 0, h_ = 0;
  std::vector<PixelRect> dirty_;
  // Scratch of update, kept so a frame allocates nothing.
  std::vector<int> edges_;
  std::vector<PixelRect> spans_;
};

}  // namespace rt
