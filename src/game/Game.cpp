#include "game/Game.h"

#include "platform/display/Stage.h"
#include "preRenderer/ClipPreRenderer.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BGRenderer.h"
#include "run/ClipPool.h"
#include "run/DrubbleMain.h"
#include "run/GameSection.h"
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
  parts_.random = &random_;
  preRenderer_ = std::make_unique<ClipPreRenderer>();
  parts_.preRenderer = preRenderer_.get();
  sceneArt_ = std::make_unique<SceneArt>();
  parts_.sceneArt = sceneArt_.get();
  itemPools_ = std::make_unique<ItemPools>();
  parts_.itemPools = itemPools_.get();
  clipPool_ = std::make_unique<ClipPool>();
  parts_.clipPool = clipPool_.get();
  parts_.run = &run_;
}

Game::~Game() = default;

Booted Game::boot() {
  registerClasses(parts_);
  return createRoot(parts_);
}

void Game::setAfterUpdate(std::function<void(const DrubbleMain&)> listener) { run_.afterUpdate = std::move(listener); }

}  // namespace game
