#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/Geom.h"

namespace rt {

class DisplayObject;

// A rectangle of device pixels inside a bitmap (atlas regions, glyphs).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// What a picture from outside may be: at most this many bytes and pixels a side.
struct PictureLimits {
  size_t maxBytes = 16u << 20;
  int maxSide = 8192;
};

// 32-bit premultiplied ARGB pixels (0xAARRGGBB), opaque or transparent.
// Sizes and positions are logical units; `density` device pixels make one unit (the view's
// density, Stage::density(), for the view and the images made for it; 2 for atlas pages).
// Game code never touches pixels: only this class and the compositor do.
// Fractional positions: a logical coordinate v maps to device pixel floor(v * density + 0.5), for
// both edges of every rectangle and for the origin of every copy and every unrotated draw; rotated
// draws are placed exactly. Arithmetic, sampling and fast paths: docs/bitmap.md.
class BitmapData {
 public:
  // fillColor is straight (not premultiplied) ARGB; an opaque bitmap ignores its alpha.
  BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF, int density = 1);

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  int density() const { return density_; }
  Rect rect() const { return {0, 0, double(width_), double(height_)}; }

  // Fills r (clipped to the bitmap) with a straight ARGB colour, replacing what was there.
  void fillRect(const Rect& r, uint32_t argb);
  // Copies srcRect of src to destPoint. Replacing by default; mergeAlpha blends src over this.
  // Clips to both bitmaps; an empty rectangle copies nothing.
  void copyPixels(const BitmapData& src, const Rect& srcRect, const Point& destPoint, bool mergeAlpha = false);
  // Draws src through m (src logical -> this logical), blended over this, with colour multipliers,
  // bilinear filtering when smoothing, and only inside clip (this bitmap's logical units) when given.
  void draw(const BitmapData& src, const Matrix& m = {}, const ColorTransform& ct = {}, bool smoothing = false,
            const Rect* clip = nullptr);
  // Draws a display object (and its children) through m, as the stage renderer would.
  // Implemented by the display renderer.
  void draw(const DisplayObject& src, const Matrix& m = {}, const ColorTransform& ct = {}, bool smoothing = false,
            const Rect* clip = nullptr);
  // Draws the device-pixel region `region` of src; m maps the region's own logical space (origin at
  // the region's top-left, src density) to this bitmap's logical space. The compositor's core.
  void drawRegion(const BitmapData& src, const PixelRect& region, const Matrix& m, const ColorTransform& ct,
                  bool smoothing, const Rect* clip = nullptr);

  // Straight ARGB of the device pixel under logical point (x, y); 0 outside.
  uint32_t getPixel32(int x, int y) const;
  void setPixel32(int x, int y, uint32_t argb);

  int pixelWidth() const { return pw_; }
  int pixelHeight() const { return ph_; }
  // Writable pixels: whatever is written through them may land anywhere, so the whole bitmap
  // counts as inked from here on (see inked()).
  uint32_t* pixels() {
    ink_ = {0, 0, pw_, ph_};
    changes_.note(0, 0, pw_, ph_);
    return px_.data();
  }
  const uint32_t* pixels() const { return px_.data(); }
  // Device pixels outside which every pixel is known to be clear (0): what the fills and draws
  // since the last clear of it touched. Clearing fills only touch this part, and blended 1:1 copies
  // of this bitmap read only it. Opaque bitmaps are inked everywhere.
  const PixelRect& inked() const { return ink_; }
  // Every write stamps the bitmap with a new number, from one counter for all bitmaps, and adds
  // the device box it touched to the changes; for a caller that keeps a copy of the pixels and
  // renews only what changed (the stage's view).
  uint64_t version() const { return changes_.version; }
  // A few device boxes holding every pixel written; a write that does not fit one of them grows
  // the one it grows least.
  struct ChangedBoxes {
    static constexpr int MAX = 6;
    PixelRect box[MAX];
    int count = 0;
  };
  // The boxes written since `since` (the version() the caller read after it last took the
  // changes); then the changes start anew. False, with nothing to go by, when the changes kept do
  // not reach back that far (another caller took them since, or this is not the bitmap the caller
  // saw then, or it was assigned whole): the caller must take everything as changed.
  bool takeChanges(uint64_t since, ChangedBoxes& boxes) const;
  // Premultiplied pixel at device coordinates, no bounds check.
  uint32_t rawPixel(int px, int py) const { return px_[size_t(py) * size_t(pw_) + size_t(px)]; }

  // Writes a straight-alpha RGBA PNG; false (with a reason) when the file cannot be written.
  bool savePng(const std::string& path, std::string* error = nullptr) const;
  // Reads a PNG as a transparent bitmap of the given density; null (with a reason) on failure.
  static std::shared_ptr<BitmapData> loadPng(const std::string& path, int density = 1, std::string* error = nullptr);
  // Decodes a PNG or JPEG picture from outside the game (libpng, libjpeg-turbo), refusing one over
  // the limits before any pixel is decoded; null, with a reason, when it does not decode.
  static std::shared_ptr<BitmapData> decodeImage(const std::vector<uint8_t>& bytes, const PictureLimits& limits,
                                                 std::string* error = nullptr);
  static std::shared_ptr<BitmapData> decodeImage(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
  // A transparent bitmap of exactly w x h device pixels (logical size rounded up) from straight
  // RGBA bytes, 4 per pixel, rows top to bottom.
  static std::shared_ptr<BitmapData> fromRgba(const uint8_t* rgba, int w, int h, int density = 1);
  // A transparent bitmap of exactly w x h device pixels, all clear (logical size rounded up).
  static std::shared_ptr<BitmapData> ofPixelSize(int w, int h, int density = 1);

 private:
  int width_, height_, density_;
  bool transparent_;
  int pw_, ph_;
  std::vector<uint32_t> px_;
  PixelRect ink_;
  // What changed since the changes were last taken. A bitmap copied, moved or assigned is a new
  // bitmap to anyone who kept a version of the one that was there.
  struct Changes {
    uint64_t version, from;  // the last write's stamp; the stamp when the changes were last taken
    ChangedBoxes boxes;
    Changes() { renew(); }
    Changes(const Changes&) { renew(); }
    Changes& operator=(const Changes&) {
      renew();
      return *this;
    }
    void renew();
    void note(int x0, int y0, int x1, int y1);
  };
  mutable Changes changes_;  // bookkeeping, not pixels: taken from const bitmaps too

  friend class InkAccess;
};

// The compositor's way in: pixels written without giving up the ink bounds, which it keeps itself.
class InkAccess {
 public:
  static uint32_t* pixels(BitmapData& b) { return b.px_.data(); }
  // Adds device pixels [x0, x1) x [y0, y1) (already clipped to the bitmap) to the inked part.
  static void mark(BitmapData& b, int x0, int y0, int x1, int y1);
};

}  // namespace rt
