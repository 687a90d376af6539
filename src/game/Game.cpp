#include "game/Game.h"

#include "platform/display/Stage.h"
#include "preRenderer/ClipPreRenderer.h"
#include "render/BGRenderer.h"
#include "run/ClipPool.h"
#include "run/GameSection.h"
#include "run/DrubbleMain.h"

namespace game {

Game::Game(rt::Stage& stage) {
  parts_.stage = &stage;
  parts_.random = &random_;
  preRenderer_ = std::make_unique<ClipPreRenderer>();
  parts_.preRenderer = preRenderer_.get();
  sceneArt_ = std::make_unique<SceneArt>();
  parts_.sceneArt = sceneArt_.get();
  itemPools_ = std::make_unique<ItemPools>();
  parts_.itemPools = itemPools_.get();
  clipPool_ = std::make_unique<ClipPool>();
  parts_.clipPool = clipPool_.get();
  run_ = std::make_unique<DrubbleMain>(parts_);
  parts_.run = run_.get();
}

Game::~Game() {
  // The run first: its sections and effects hand things back to its pools and read the others.
  run_.reset();
  parts_.run = nullptr;
}

Booted Game::boot() {
  registerClasses(parts_);
  return createRoot(parts_);
}

void Game::setAfterUpdate(std::function<void(const DrubbleMain&)> listener) { run_->afterUpdate = std::move(listener); }

}  // namespace game
