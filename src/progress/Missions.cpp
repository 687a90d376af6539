/*
 * Records an award in PlibStats and, only if that returns true, queues the pop-up and emits
 * "mission".
 */
#include "progress/Missions.h"

#include "game/Outward.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibStats.h"

namespace game {

void awardMission(int missionID) {
  if (PlibStats::awardMission(missionID)) {
    MissionPopManager::newMissionPop(missionID);
    Outward::emit("mission", missionID);
  }
}

}  // namespace game
