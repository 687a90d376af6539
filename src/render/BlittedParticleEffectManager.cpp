/*
 * Runs the life cycle of the effects: add() takes one from the retired pool or makes it,
 * updateAndRender() ages and draws it, and a spent one returns to the pool. Until init() has
 * created the live list, requests for effects do nothing. prepare() can stock the pool before or
 * after that.
 */
#include "render/BlittedParticleEffectManager.h"

#include <algorithm>

#include "render/ExplosionSmokeParticles.h"
#include "render/MineExplosionParticles.h"
#include "render/PlibBitsParticles.h"
#include "sound/SoundController.h"

namespace {
// Room for the busiest moments of a run, so the lists rarely grow during one.
constexpr size_t ROOM = 32;
}  // namespace

// Effects still live from the last run go to the pool rather than being freed, and the list keeps
// its storage.
void BlittedParticleEffectManager::init() {
  if (liveEffects) {
    for (auto& e : *liveEffects) retired_.push_back(std::move(e));
    liveEffects->clear();
  } else {
    liveEffects.emplace();
    liveEffects->reserve(ROOM);
    retired_.reserve(ROOM);
  }
}

template <class Kind, class Before>
void BlittedParticleEffectManager::add(double worldX, double worldY, Before before) {
  std::shared_ptr<BlittedParticleEffect> effect;
  for (size_t i = 0; i < retired_.size(); ++i) {
    if (dynamic_cast<Kind*>(retired_[i].get())) {
      effect = std::move(retired_[i]);
      // The last entry fills the gap, so removal shifts nothing; the pool's order carries no
      // meaning.
      retired_[i] = std::move(retired_.back());
      retired_.pop_back();
      break;
    }
  }
  if (!effect) effect = std::make_shared<Kind>(parts_);
  // Settings go in before newEffect because it reads them: the bits pick their image by skin
  // there. A reused effect still holds its previous skin until this runs.
  before(static_cast<Kind&>(*effect));
  effect->newEffect(worldX, worldY);
  liveEffects->push_back(std::move(effect));
}

template <class Kind>
void BlittedParticleEffectManager::makeSpare(int count) {
  constexpr size_t PARTICLES = 16;  // more than any kind throws
  for (int i = 0; i < count; ++i) {
    auto e = std::make_shared<Kind>(parts_);
    e->bitmaps.reserve(PARTICLES);
    e->xPoses.reserve(PARTICLES);
    e->yPoses.reserve(PARTICLES);
    e->vxs.reserve(PARTICLES);
    e->vys.reserve(PARTICLES);
    retired_.push_back(std::move(e));
  }
}

void BlittedParticleEffectManager::prepare(int perKind) {
  if (prepared_) return;
  prepared_ = true;
  // Makes room for all three kinds at once: perKind 10 needs 30 and gets 64, perKind 30 with an
  // empty pool gets 90.
  retired_.reserve(std::max(2 * ROOM, retired_.size() + 3 * size_t(perKind)));
  makeSpare<MineExplosionParticles>(perKind);
  makeSpare<ExplosionSmokeParticles>(perKind);
  makeSpare<PlibBitsParticles>(perKind);
}

void BlittedParticleEffectManager::newMineExplosion(double worldX, double worldY) {
  if (!liveEffects) return;
  add<MineExplosionParticles>(worldX, worldY);
  parts_.sound->playSoundAt("bomb", worldX);
}

void BlittedParticleEffectManager::newSmokeEffect(double worldX, double worldY) {
  if (!liveEffects) return;
  add<ExplosionSmokeParticles>(worldX, worldY);
}

void BlittedParticleEffectManager::newPlibBitsEffect(double worldX, double worldY, int skin) {
  if (!liveEffects) return;
  add<PlibBitsParticles>(worldX, worldY, [skin](PlibBitsParticles& bits) { bits.skin = skin; });
}

void BlittedParticleEffectManager::updateAndRender(rt::BitmapData& target, double worldX, double worldY) {
  if (!liveEffects) return;
  auto& list = *liveEffects;
  // Walking backwards lets erase() shift just the entries already handled. An effect whose life
  // drops from 1 to 0 here is retired undrawn, so bits made with life 24 are seen for 23 ticks.
  for (size_t i = list.size(); i-- > 0;) {
    BlittedParticleEffect& e = *list[i];
    e.update();
    if (e.life > 0) {
      e.render(target, worldX, worldY);
    } else {
      retired_.push_back(std::move(list[i]));
      list.erase(list.begin() + std::ptrdiff_t(i));
    }
  }
}
