#pragma once
#include <gtest/gtest.h>

#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "sound/SoundController.h"
#include "support/FreshGame.h"
#include "support/TestGame.h"

// Every test starts from a fresh launch of the game's progress state, with a game of its own (not
// booted) whose run the tests count in.
class ProgressTest : public testgame::FreshGame {
 protected:
  testgame::TestGame tg;
  DrubbleMain& run = tg.run();

  static std::vector<int> queued() {
    return {MissionPopManager::missionPopQueue.begin(), MissionPopManager::missionPopQueue.end()};
  }
};
