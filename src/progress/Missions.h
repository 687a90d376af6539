#pragma once

namespace game {

// Every award site's one entry point: records the mission and, the first time only, queues its
// pop-up and tells the outside.
void awardMission(int missionID);

}  // namespace game
