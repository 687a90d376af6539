#pragma once
#include <memory>

#include "game/GameBoot.h"
#include "general/GameParts.h"

namespace rt {
class Stage;
}
class MissionPopManager;
class PlibShop;
class PlibStats;
class SoundController;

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
  // The parts, made in the order they rely on each other (and gone in the reverse).
  std::unique_ptr<SoundController> sound_;
  std::unique_ptr<PlibStats> stats_;
  std::unique_ptr<MissionPopManager> missionPops_;
  std::unique_ptr<PlibShop> shop_;
};

}  // namespace game
