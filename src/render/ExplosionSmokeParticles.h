#pragma once
#include "render/BlittedParticleEffect.h"

// Six puffs of smoke spreading from a point.
class ExplosionSmokeParticles : public BlittedParticleEffect {
 public:
  using BlittedParticleEffect::BlittedParticleEffect;
  static constexpr int LIFE = 16;
  int power = 4;
  void newEffect(double worldX, double worldY) override;
};
