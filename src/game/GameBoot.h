#pragma once
#include "platform/display/MovieClip.h"

class DrubbleMain;

namespace game {

// What the boot made: the root clip, on the stage, and the run it plays. Both null when the art
// has no root clip.
struct Booted {
  rt::MovieClipPtr root;
  const DrubbleMain* run = nullptr;
};

}  // namespace game
