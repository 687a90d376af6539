#pragma once

namespace rt {
class Stage;
}
class MissionPopManager;
class PlibShop;
class PlibStats;
class SoundController;

// One game's parts, as each part and each of the game's clips reaches the others. The game object
// (game/Game.h) owns every part and hands this to each by reference: two games have two of these
// and share nothing. A part is named here by a pointer so that a lower layer can hold the whole
// set without including the layers above it; the game object fills every pointer before any part
// runs, and none changes while the game lives.
struct GameParts {
  rt::Stage* stage = nullptr;
  SoundController* sound = nullptr;          // the effects, the tune and the two switches
  PlibStats* stats = nullptr;                // lifetime numbers, best and last run, missions
  MissionPopManager* missionPops = nullptr;  // the mission pop-ups waiting to be shown
  PlibShop* shop = nullptr;                  // what is owned and worn, and the balance
};
