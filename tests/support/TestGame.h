#pragma once
#include <memory>

#include "game/Game.h"
#include "general/GameParts.h"
#include "platform/display/Stage.h"
#include "platform/services/Random.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"

namespace testgame {

// A game object of its own on a stage of its own, not booted: for tests that drive its parts
// directly. A fresh one is a fresh launch of the game.
class TestGame {
 public:
  TestGame() : stage_(std::make_shared<rt::Stage>()), game_(std::make_unique<game::Game>(*stage_)) {}
  ~TestGame() { end(); }
  // The game goes now (before the art it holds clips of is let go, say); its parts with it.
  void end() {
    game_.reset();
    stage_->removeChildren();
  }
  game::Game& game() { return *game_; }
  GameParts& parts() { return game_->parts(); }
  DrubbleMain& run() { return game_->run(); }
  RunContext& context() { return game_->run().context; }
  rt::Random& random() { return game_->random(); }
  rt::Stage& stage() { return *stage_; }

 private:
  std::shared_ptr<rt::Stage> stage_;
  std::unique_ptr<game::Game> game_;
};

// What a table's next case starts from: the run's counters and switches as a new game has them
// (what its pools have made is kept).
inline void freshRunState(DrubbleMain& run) {
  run.resetRunCounters();
  run.controlMethod = DrubbleMain::JEPACKCONTROLS;
  run.mouseDown = false;
  run.headStart = 0;
  run.plibWings = run.sleepingPills = run.poisonPills = false;
  run.takePhotoIn = 0;
  run.lastRunEndedBy = -1;
  run.factory.firstSection = true;
  run.factory.currentMaxSectionDifficulty = 2;
  run.factory.lastSection = -1;
  if (run.thePlib) run.thePlib->addOnActive = true;
}

}  // namespace testgame
