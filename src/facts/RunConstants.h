#pragma once
#include "platform/display/Stage.h"

// Facts about the run that the sections, the scene, the particles and the bot share, kept below
// all of them so none needs the run class for a number.
namespace game {

// The view onto the sea is the whole stage.
inline constexpr int VIEWWIDTH = rt::Stage::WIDTH;
inline constexpr int VIEWHEIGHT = rt::Stage::HEIGHT;

// The still water line lies this far below the scene's top; the surface's nodes move about it.
inline constexpr int WATERLINE = 50;

}  // namespace game
