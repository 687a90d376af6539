#pragma once
#include <gtest/gtest.h>

#include "support/GameHarness.h"

namespace testgame {

// A test that starts and ends at a fresh launch: every static of the game and the runtime back at
// its process-start state (the harness's full reset). Fixtures derive from it and add their own
// set-up after it.
class FreshGame : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  // A fresh launch again, as for a table's next case.
  static void resetAll() { GameHarness::resetEverything(); }
};

}  // namespace testgame
