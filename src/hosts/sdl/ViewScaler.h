#pragma once
#include <cstdint>
#include <vector>

namespace host {

// A box of pixels, x0..x1 and y0..y1 half open.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const PixelBox&) const = default;
};

// Remembers a picture by a hash of each tile of it, to tell where a later picture differs without
// keeping a copy (a picture is a few MB at the higher densities).
class TileMemory {
 public:
  static constexpr int TILE_W = 32, TILE_H = 16;
  // The boxes of tiles (one per row of tiles, joined when that adds little) whose pixels differ
  // from the picture remembered; then remembers this one. False when the size differs from the
  // one remembered, or nothing is: every pixel is then to be taken as changed.
  bool update(const uint32_t* px, int w, int h, int pitch, std::vector<PixelBox>* boxes);
  void forget() { w_ = h_ = 0; }

 private:
  int w_ = 0, h_ = 0;
  std::vector<uint64_t> hashes_;
};

// Shows a picture of sw x sh pixels over a box of dw x dh pixels, as the screen did through a
// texture: pixel for pixel when the sizes agree, otherwise filtered (bilinear between pixel
// centres, edges held), so the picture looks the same whichever way it reaches the window.
class ViewScaler {
 public:
  void setSizes(int sw, int sh, int dw, int dh);
  bool oneToOne() const { return sw_ == dw_ && sh_ == dh_; }
  // The destination pixels that read any source pixel of `changed` (within the destination).
  PixelBox reach(const PixelBox& changed) const;
  // Draws the destination pixels of `part` from the source; `dst` is the destination box's first
  // pixel. Channels are bytes of a 32-bit pixel, each filtered alike.
  void draw(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, const PixelBox& part) const;

 private:
  struct Tap {
    int i0, i1;  // the two source pixels
    uint32_t f;  // the second's weight in 1/256
  };
  int sw_ = 0, sh_ = 0, dw_ = 0, dh_ = 0;
  std::vector<Tap> xs_, ys_;
  static std::vector<Tap> taps(int s, int d);
  // The first and one past the last destination pixel whose taps reach into [a, b) of the source.
  static void reachOf(const std::vector<Tap>& t, int a, int b, int* lo, int* hi);
};

}  // namespace host
