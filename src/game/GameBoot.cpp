#include "game/GameBoot.h"

#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "preRenderer/ClipPreRenderer.h"
#include "render/BGRenderer.h"
#include "render/BlittedParticleEffect.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/SectionFactory.h"
#include "run/YourPlib.h"
#include "sound/SoundController.h"

namespace game {

void resetAll() {
  SoundController::reset();
  MissionPopManager::reset();
  PlibStats::reset();
  PlibShop::reset();
  DrubbleMain::reset();
  YourPlib::reset();
  SectionFactory::reset();
  ClipPreRenderer::reset();
  BlittedParticleEffectManager::reset();
  BlittedParticleEffect::reset();
  BGRenderer::reset();
}

}  // namespace game
