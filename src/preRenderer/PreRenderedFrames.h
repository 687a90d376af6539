#pragma once
#include <memory>
#include <vector>

#include "preRenderer/OnePreRenderedFrame.h"

// The converted frames of one state, in frame order: frames[k - 1] holds frame k. Held by pointer
// so a frame handed out stays put while later frames are appended.
struct PreRenderedFrames {
  std::vector<std::shared_ptr<OnePreRenderedFrame>> frames;
};
