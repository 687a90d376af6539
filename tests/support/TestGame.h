#pragma once
#include <memory>

#include "game/Game.h"
#include "general/GameParts.h"
#include "platform/display/Stage.h"

namespace testgame {

// A game object of its own on a stage of its own, not booted: for tests that drive its parts
// directly. A fresh one is a fresh launch of the game.
class TestGame {
 public:
  TestGame() : stage_(std::make_shared<rt::Stage>()), game_(std::make_unique<game::Game>(*stage_)) {}
  ~TestGame() {
    game_.reset();
    stage_->removeChildren();
  }
  game::Game& game() { return *game_; }
  GameParts& parts() { return game_->parts(); }
  rt::Stage& stage() { return *stage_; }

 private:
  std::shared_ptr<rt::Stage> stage_;
  std::unique_ptr<game::Game> game_;
};

}  // namespace testgame
