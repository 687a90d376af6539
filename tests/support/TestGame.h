#pragma once
#include <memory>
#include <optional>

#include "game/Game.h"
#include "general/GameParts.h"
#include "platform/display/Stage.h"
#include "platform/services/Random.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "sound/SoundController.h"

namespace testgame {

// A game object of its own on a stage of its own, not booted: for tests that drive its parts
// directly. A fresh one is a fresh launch of the game.
class TestGame {
 public:
  TestGame() : stage_(std::make_shared<rt::Stage>()) { game_.emplace(*stage_); }
  ~TestGame() { end(); }
  // The game goes now (before the art it holds clips of is let go, say); its parts with it.
  void end() {
    game_.reset();
    stage_->removeChildren();
  }
  TestGame(const TestGame&) = delete;
  TestGame& operator=(const TestGame&) = delete;

  // A fresh launch in place: the new game stands where the old one stood, so whatever was handed
  // its parts, its run or the run's context (a hero, a section) reaches the new game's.
  void renew() {
    game_.reset();
    game_.emplace(*stage_);
  }

  game::Game& game() { return *game_; }
  GameParts& parts() { return game_->parts(); }
  DrubbleMain& run() { return game_->run(); }
  RunContext& context() { return game_->run().context; }
  rt::Random& random() { return game_->random(); }
  rt::Stage& stage() { return *stage_; }
  PlibShop& shop() { return *parts().shop; }
  PlibStats& stats() { return *parts().stats; }
  SoundController& sound() { return *parts().sound; }
  MissionPopManager& missionPops() { return *parts().missionPops; }

 private:
  std::shared_ptr<rt::Stage> stage_;
  std::optional<game::Game> game_;
};

}  // namespace testgame
