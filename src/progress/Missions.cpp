/*
 * Hands an award to the statistics first; the pop-up and the outward event follow only if it was
 * new.
 */
#include "progress/Missions.h"

#include "game/Outward.h"
#include "general/GameParts.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibStats.h"

namespace game {

void awardMission(GameParts& parts, int missionID) {
  if (parts.stats->awardMission(missionID)) {
    parts.missionPops->newMissionPop(missionID);
    parts.outward->emit("mission", missionID);
  }
}

}  // namespace game
