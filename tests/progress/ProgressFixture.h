#pragma once
#include <gtest/gtest.h>

#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "sound/SoundController.h"
#include "support/FreshGame.h"

// Every test starts from a fresh launch of the game's progress state.
class ProgressTest : public testgame::FreshGame {
 protected:
  std::vector<int> queued() {
    return {missionPops().missionPopQueue.begin(), missionPops().missionPopQueue.end()};
  }
};
