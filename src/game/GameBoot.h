#pragma once
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"

class DrubbleMain;

namespace game {

// Links the game's code classes to the art library's clips (once per process).
void registerClasses();
// What the boot made: the root clip, on the stage, and the run it plays. Both null when the art
// has no root clip.
struct Booted {
  rt::MovieClipPtr root;
  const DrubbleMain* run = nullptr;
};
// Makes the root clip and puts it on the stage; its first frame boots the game.
Booted createRoot(rt::Stage& stage);
// Returns every static of the game to its process-start state (tests).
void resetAll();

}  // namespace game
