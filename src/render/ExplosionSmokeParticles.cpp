/*
 * Starts a burst of smoke: random speeds around six fixed directions, positions taken from those
 * speeds, then six images in shuffled order.
 */
#include "render/ExplosionSmokeParticles.h"

#include <string>

namespace {

const std::string STATES[] = {"particle5", "particle6", "particle7", "particle8", "particle9", "particle10"};

}  // namespace

void ExplosionSmokeParticles::newEffect(double worldX, double worldY) {
  // Up-left, up, up-right, down-left, down, down-right.
  static constexpr SpeedRow ROWS[] = {
      {-0.8, -0.3, -0.3, -0.3}, {-0.2, 0.4, -0.4, -0.5}, {0.8, 0.3, -0.3, -0.3},
      {-0.8, -0.3, 0.3, 0.3},   {-0.2, 0.4, 0.4, 0.5},   {0.8, 0.3, 0.3, 0.3},
  };
  BlittedParticleEffect::newEffect(worldX, worldY);
  // At power 4 the first row gives x between -3.2 and -4.4 and y between -1.2 and -2.4.
  addParticles(ROWS, 6, power);
  initStandardParticlePoses(worldX, worldY);
  life = LIFE;
  for (const std::string& s : STATES) bitmaps.push_back(particleImage(s));
  randomiseBitmaps();
}
