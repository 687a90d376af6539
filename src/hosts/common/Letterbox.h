#pragma once

namespace host {

// Where the view goes in a window of any shape: as large as fits with its aspect kept, centred,
// in whole output pixels; the rest is bars. Pointer positions go back through the same box.
struct Letterbox {
  int x = 0, y = 0, w = 0, h = 0;  // the picture, in output pixels

  // The box for a view of viewW x viewH units in an output of outW x outH pixels. An empty
  // output gives an empty box.
  static Letterbox fit(int outW, int outH, int viewW, int viewH);

  // A point of the output (pixels, may be fractional) in view units; points on the bars land
  // outside 0..viewW / 0..viewH, as a pointer off the view would.
  double viewX(double outX, int viewW) const;
  double viewY(double outY, int viewH) const;
  // Whether the picture is shown at exactly `density` output pixels per view unit (no resampling).
  bool exact(int viewW, int viewH, int density) const { return w == viewW * density && h == viewH * density; }
};

}  // namespace host
