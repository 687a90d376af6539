#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/library/Library.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "support/FreshGame.h"
#include "support/TestPaths.h"
#include "support/TestArt.h"
#include "support/TestGame.h"

// A fresh launch's progress state and the compiled art, a game of its own (not booted), with one
// hero of its run in a container.
class HeroTest : public testgame::FreshGame {
 protected:
  static constexpr int DEPTH = 800;
  static constexpr int START = DEPTH - 200;

  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(testart::useBuiltArt(&error)) << error;
  }

  // A hero set up as a run does it, then moved to where a case wants it.
  YourPlib& makeHero() {
    plib = YourPlib{tg.context()};
    container = std::make_shared<rt::DisplayObjectContainer>();
    plib.init(*container, START);
    return plib;
  }
  // Sets the hero under water or in the air at a point, with a velocity and heading, past the
  // first ticks (so it may turn) and over the usual sea floor.
  YourPlib& placed(double wx, double wy, double vx, double vy, double heading, bool underWater = true) {
    makeHero();
    plib.wx = wx;
    plib.wy = wy;
    plib.vx = vx;
    plib.vy = vy;
    plib.setHeading(heading);
    plib.underWater = underWater;
    plib.d_ = DEPTH;
    return plib;
  }
  bool accomplished(int mission) { return stats().missionsAccomplished[size_t(mission - 1)]; }
  std::shared_ptr<rt::MovieClip> addons() const { return plib.plibClip->child<rt::MovieClip>("addons"); }

  YourPlib plib{tg.context()};
  std::shared_ptr<rt::DisplayObjectContainer> container;
};
