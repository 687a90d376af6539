#pragma once
#include <memory>

#include "platform/bitmap/BitmapData.h"

// One converted frame of an animated child.
struct OnePreRenderedFrame {
  // Where the bitmap's top-left corner lies in the state clip: drawn there, it covers the child.
  double xOff = 0, yOff = 0;
  std::shared_ptr<rt::BitmapData> frameData;  // transparent
  // The number of frames of its state; written by every lookup that returns this frame.
  int totalFramesInAnim = 0;
};
