#pragma once
#include <gtest/gtest.h>

#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "sound/SoundController.h"

// Every test starts from a fresh launch of the game's progress state.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    PlibStats::reset();
    PlibShop::reset();
    DrubbleMain::reset();
    MissionPopManager::reset();
    SoundController::reset();
  }
  static std::vector<int> queued() {
    return {MissionPopManager::missionPopQueue.begin(), MissionPopManager::missionPopQueue.end()};
  }
};
