#include "game/Game.h"

#include "platform/display/Stage.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "sound/SoundController.h"

namespace game {

Game::Game(rt::Stage& stage)
    : sound_(std::make_unique<SoundController>()),
      stats_(std::make_unique<PlibStats>()),
      missionPops_(std::make_unique<MissionPopManager>(parts_)),
      shop_(std::make_unique<PlibShop>(parts_)) {
  parts_.stage = &stage;
  parts_.sound = sound_.get();
  parts_.stats = stats_.get();
  parts_.missionPops = missionPops_.get();
  parts_.shop = shop_.get();
}

Game::~Game() = default;

Booted Game::boot() {
  registerClasses(parts_);
  return createRoot(parts_);
}

}  // namespace game
