#pragma once
#include <functional>
#include <memory>

#include "game/GameBoot.h"
#include "general/GameParts.h"

#include "platform/services/Random.h"

namespace rt {
class Stage;
}
class ClipPool;
class ClipPreRenderer;
class DrubbleMain;
class ItemPools;
class SceneArt;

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
  rt::Random& random() { return random_; }
  DrubbleMain& run() { return *run_; }
  // Called at the end of every update of the run (a trace); an empty function removes it.
  void setAfterUpdate(std::function<void(const DrubbleMain&)> listener);

 private:
  GameParts parts_;
  rt::Random random_;
  std::unique_ptr<ClipPreRenderer> preRenderer_;
  std::unique_ptr<SceneArt> sceneArt_;
  // Before the run: its sections hand their items and clips back to these as they go.
  std::unique_ptr<ItemPools> itemPools_;
  std::unique_ptr<ClipPool> clipPool_;
  std::unique_ptr<DrubbleMain> run_;
};

}  // namespace game
