/*
 * Draws random speeds, bounds and pushes once, then swings position and rotation to and fro tick
 * by tick.
 */
#include "run/WanderingDrift.h"

#include <cmath>

#include "platform/services/Random.h"

using rt::Random;

void WanderingDrift::setUpAxis(double& v, double& max, int& dir, double& step) {
  max = Random::random() * 3 + 2;
  v = Random::random() * max;
  if (Random::random() >= 0.5) v = -v;
  dir = Random::random() >= 0.5 ? 1 : -1;
  // The bound lies between 2 and 5, so the push is at least 0.1 and below 1.25.
  step = Random::random() + max / 20;
}

void WanderingDrift::setUpDrift(const Rotation& rot) {
  setUpAxis(vX, maxVX, vXChangeDir, vXChangeSpeed);
  setUpAxis(vY, maxVY, vYChangeDir, vYChangeSpeed);
  r = Random::random() * rot.rSpan + rot.rFrom;
  maxVR = Random::random() * rot.maxSpan + rot.maxFrom;
  vR = Random::random() * maxVR;
  if (Random::random() >= 0.5) vR = -vR;
  vRChangeDir = Random::random() >= 0.5 ? 1 : -1;
  vRChangeSpeed = Random::random() * rot.stepSpan + rot.stepFrom;
}

void WanderingDrift::surfaceTurn(int y, double& v, double& max, int& dir) {
  if (y < SURFACELINE) {
    dir = 1;
    v *= 0.6;
    // A speed of -4 becomes -2.4 with bound 2.4. Being equal, they do not make push turn the new
    // downward push round.
    max = std::fabs(v);
  }
}

void WanderingDrift::push(double& v, double max, int& dir, double step) {
  if (std::fabs(v) > max) dir = -dir;
  v += step * dir;
}

void WanderingDrift::advanceDrift(int& x, int& y) {
  // Dropping the fraction favours left: from 100, a speed of -0.4 gives 99 but 0.4 stays at 100.
  x = static_cast<int>(x + vX);
  y = static_cast<int>(y + vY);
  surfaceTurn(y, vY, maxVY, vYChangeDir);
  r += vR;
  push(vX, maxVX, vXChangeDir, vXChangeSpeed);
  push(vY, maxVY, vYChangeDir, vYChangeSpeed);
  push(vR, maxVR, vRChangeDir, vRChangeSpeed);
}
