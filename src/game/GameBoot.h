#pragma once
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"

namespace game {

// Links the game's code classes to the art library's clips (once per process).
void registerClasses();
// Makes the root clip and puts it on the stage; its first frame boots the game.
rt::MovieClipPtr createRoot(rt::Stage& stage);
// Returns every static of the game to its process-start state (tests).
void resetAll();

}  // namespace game
