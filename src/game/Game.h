#pragma once
#include <memory>

#include "game/GameBoot.h"
#include "general/GameParts.h"

namespace rt {
class Stage;
}

namespace game {

// The one game object: owns every part of one game (its progress, its run, its screens, its
// sounds, its random source) and hands them to each other through GameParts. A new game is a new
// object; two can live in one process side by side.
class Game {
 public:
  explicit Game(rt::Stage& stage);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Makes the root clip on the stage; its first frame boots the game. Both null when the art has
  // no root clip.
  Booted boot();

  GameParts& parts() { return parts_; }
  rt::Stage& stage() { return *parts_.stage; }

 private:
  GameParts parts_;
};

}  // namespace game
