/*
 * Runs the static resets of the run, section, particle and background classes in one call; none is
 * handed a Game, so the effect is not tied to one game object.
 */
#include "game/GameBoot.h"

#include "preRenderer/ClipPreRenderer.h"
#include "render/BGRenderer.h"
#include "render/BlittedParticleEffect.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/SectionFactory.h"
#include "run/YourPlib.h"

namespace game {

void resetAll() {
  DrubbleMain::reset();
  YourPlib::reset();
  SectionFactory::reset();
  ClipPreRenderer::reset();
  BlittedParticleEffectManager::reset();
  BlittedParticleEffect::reset();
  BGRenderer::reset();
}

}  // namespace game
