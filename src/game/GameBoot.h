#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"

class DrubbleMain;
struct GameParts;

namespace game {

// Links the game's code classes to the art library's clips; those that reach the game are made
// with its parts.
void registerClasses(GameParts& parts);
// What the boot made: the root clip, on the stage, and the run it plays. Both null when the art
// has no root clip.
struct Booted {
  rt::MovieClipPtr root;
  const DrubbleMain* run = nullptr;
};
// Makes the root clip and puts it on the game's stage; its first frame boots the game.
Booted createRoot(GameParts& parts);
// A switch of the view's density: the clips whose images the game makes again (for the art's
// pages to be decoded ahead); false while it cannot switch yet (images still being made at boot).
bool clipsForDensitySwitch(GameParts& parts, std::vector<std::string>& clips);
// Pieces of work, each run between ticks while the library and the stage are at the new density
// for a moment, that make every image the game made at the old one (the scene's pictures and
// layers, the particle frames) again at the new one, aside; a piece may add pieces.
void imagesAheadOfDensity(GameParts& parts, std::deque<std::function<void()>>& jobs);
// With the library and the stage at the new density for good: the images made aside put in place
// (in place, so whatever shows them shows the new ones), the news photo and the house ads'
// pictures scaled to it. The old images go into `old`, for whoever lets them go.
void takeImagesAtDensity(GameParts& parts, std::vector<std::shared_ptr<void>>& old);
// Returns every static of the game to its process-start state (tests).
void resetAll();

}  // namespace game
