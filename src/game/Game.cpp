#include "game/Game.h"

#include "platform/display/Stage.h"

namespace game {

Game::Game(rt::Stage& stage) { parts_.stage = &stage; }

Game::~Game() = default;

Booted Game::boot() {
  registerClasses();
  return createRoot(*parts_.stage);
}

}  // namespace game
