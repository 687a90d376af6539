/*
 * Starts a mine's burst by emptying the lists, drawing eight random speeds, placing the particles
 * and dealing out the images.
 */
#include "render/MineExplosionParticles.h"

#include <string>

namespace {

// One name per speed row: each of the four images appears twice.
const std::string STATES[] = {"particle1", "particle2", "particle3", "particle4",
                              "particle2", "particle1", "particle4", "particle3"};

}  // namespace

void MineExplosionParticles::newEffect(double worldX, double worldY) {
  // Fast on the diagonals, then two slow rising and two slow sideways.
  static constexpr SpeedRow ROWS[] = {
      {-0.8, -0.2, -0.3, -0.4}, {0.8, 0.2, -0.3, -0.4}, {-0.8, -0.2, 0.3, 0.4}, {0.8, 0.2, 0.3, 0.4},
      {0.0, -0.1, -0.2, -0.3},  {0.0, 0.1, -0.2, -0.3}, {-0.2, -0.4, 0.0, 0.1}, {0.2, 0.4, 0.0, 0.1},
  };
  BlittedParticleEffect::newEffect(worldX, worldY);
  // At power 6 the first row gives x between -4.8 and -6 and y between -1.8 and -4.2.
  addParticles(ROWS, 8, power);
  initStandardParticlePoses(worldX, worldY);
  life = LIFE;
  for (const std::string& s : STATES) bitmaps.push_back(particleImage(s));
  randomiseBitmaps();
}
