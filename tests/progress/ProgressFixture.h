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
  // The game's run, where the counters of a run are kept.
  DrubbleMain& run() { return tg.run(); }

  std::vector<int> queued() {
    return {missionPops().missionPopQueue.begin(), missionPops().missionPopQueue.end()};
  }
};
