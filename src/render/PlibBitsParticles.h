#pragma once
#include <string>

#include "render/BlittedParticleEffect.h"

// Three bits of the hero, in the look of the equipped skin, thrown off when a hit costs a life.
class PlibBitsParticles : public BlittedParticleEffect {
 public:
  using BlittedParticleEffect::BlittedParticleEffect;
  static constexpr int LIFE = 24;
  int power = 5;
  int skin = 1;  // the skin the bits show (PlibShop's numbers, 1 to 6)
  void newEffect(double worldX, double worldY) override;
  // The state of "particles" picturing the bits of a skin (1 to 6): "particle11", "particle14", ...
  static std::string stateForSkin(int skin);
};
