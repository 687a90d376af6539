#include "render/PlibBitsParticles.h"

#include "platform/services/Random.h"

std::string PlibBitsParticles::stateForSkin(int skin) { return "particle" + std::to_string(11 + 3 * (skin - 1)); }

void PlibBitsParticles::newEffect(double worldX, double worldY) {
  // Two ways of breaking up: up-left, up-right and down; or up, down-left and down-right.
  static constexpr SpeedRow FIRST[] = {{-0.8, -0.3, -0.3, -0.3}, {0.8, 0.3, -0.3, -0.3}, {-0.2, 0.4, 0.4, 0.5}};
  static constexpr SpeedRow SECOND[] = {{-0.2, 0.4, -0.4, -0.5}, {-0.8, -0.3, 0.3, 0.3}, {0.8, 0.3, 0.3, 0.3}};
  BlittedParticleEffect::newEffect(worldX, worldY);
  addParticles(parts_.random->random() < 0.5 ? FIRST : SECOND, 3, power);
  initStandardParticlePoses(worldX, worldY);
  life = LIFE;
  // The same picture for all three bits, so one lookup serves them.
  auto image = particleImage(stateForSkin(skin));
  for (int i = 0; i < 3; ++i) bitmaps.push_back(image);
  randomiseBitmaps();
}
