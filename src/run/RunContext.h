#pragma once
#include "general/GameParts.h"

class DrubbleMain;

// What the run's code (the hero, the sections, the factory) is handed: the game's parts and the
// run object whose counters and switches it reads and raises. Both live as long as the game.
struct RunContext {
  GameParts& parts;
  DrubbleMain& run;
};
