#pragma once

struct GameParts;

namespace game {

// Every award site's one entry point: records the mission in the game's statistics and, the first
// time only, queues its pop-up and tells the outside.
void awardMission(GameParts& parts, int missionID);

}  // namespace game
