#pragma once
#include "platform/display/MovieClip.h"

class DrubbleMain;
struct GameParts;

namespace game {

// What the boot made: the root clip, on the stage, and the run it plays. Both null when the art
// has no root clip.
struct Booted {
  rt::MovieClipPtr root;
  const DrubbleMain* run = nullptr;
};
// Returns every static of the game to its process-start state (tests).
void resetAll();

}  // namespace game
