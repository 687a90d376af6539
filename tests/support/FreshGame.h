#pragma once
#include <gtest/gtest.h>

#include "support/GameHarness.h"
#include "support/TestGame.h"

namespace testgame {

// A test that starts and ends at a fresh launch: a game object of its own (not booted), and every
// static of the runtime back at its process-start state (the harness's full reset). Fixtures
// derive from it and add their own set-up after it.
class FreshGame : public ::testing::Test {
 protected:
  void SetUp() override { GameHarness::resetEverything(); }
  void TearDown() override { GameHarness::resetEverything(); }
  // A fresh launch again, as for a table's next case: a new game in the old one's place.
  void resetAll() {
    GameHarness::resetEverything();
    tg.renew();
  }

  GameParts& parts() { return tg.parts(); }
  PlibShop& shop() { return tg.shop(); }
  PlibStats& stats() { return tg.stats(); }
  SoundController& sound() { return tg.sound(); }
  MissionPopManager& missionPops() { return tg.missionPops(); }

  TestGame tg;
};

}  // namespace testgame
