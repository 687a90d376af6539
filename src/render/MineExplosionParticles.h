#pragma once
#include "render/BlittedParticleEffect.h"

// The fire of a mine going off: four fast particles on the diagonals, two slow ones rising and
// two slow ones sideways.
class MineExplosionParticles : public BlittedParticleEffect {
 public:
  using BlittedParticleEffect::BlittedParticleEffect;
  static constexpr int LIFE = 10;
  int power = 6;
  void newEffect(double worldX, double worldY) override;
};
