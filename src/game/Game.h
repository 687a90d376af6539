#pragma once
#include <functional>
#include <memory>

#include "game/GameBoot.h"
#include "general/GameParts.h"
#include "platform/services/Random.h"
#include "run/DrubbleMain.h"
#include "run/RunContext.h"

namespace rt {
class Stage;
}
class ClipPool;
class ClipPreRenderer;
class DrubbleMain;
class ItemPools;
class MissionPopManager;
class PlibShop;
class PlibStats;
class SceneArt;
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
  rt::Random& random() { return random_; }
  DrubbleMain& run() { return run_; }
  // Called at the end of every update of the run (a trace); an empty function removes it.
  void setAfterUpdate(std::function<void(const DrubbleMain&)> listener);

 private:
  GameParts parts_;
  // The parts, made in the order they rely on each other (and gone in the reverse).
  std::unique_ptr<SoundController> sound_;
  std::unique_ptr<PlibStats> stats_;
  std::unique_ptr<MissionPopManager> missionPops_;
  std::unique_ptr<PlibShop> shop_;
  rt::Random random_;
  std::unique_ptr<ClipPreRenderer> preRenderer_;
  std::unique_ptr<SceneArt> sceneArt_;
  // Before the run: its sections hand their items and clips back to these as they go.
  std::unique_ptr<ItemPools> itemPools_;
  std::unique_ptr<ClipPool> clipPool_;
  // The run, kept for the game's life, and what its hero, sections and factory are handed. Held in
  // place, last: the run goes first, and a game made again in the same place (a test's fresh
  // launch) keeps the addresses whoever was handed them holds.
  RunContext runContext_{parts_, run_};
  DrubbleMain run_{parts_, runContext_};
};

}  // namespace game
