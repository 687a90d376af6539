/*
 * Draws a body's random speeds, bounds and pushes, then steps them tick by tick. setUpDrift has to
 * come before advanceDrift, since the default speeds and push sizes are zero and nothing would
 * move.
 */
#include "run/WanderingDrift.h"

#include <cmath>

#include "platform/services/Random.h"

void WanderingDrift::setUpAxis(rt::Random& random, double& v, double& max, int& dir, double& step) {
  max = random.random() * 3 + 2;
  v = random.random() * max;
  if (random.random() >= 0.5) v = -v;
  dir = random.random() >= 0.5 ? 1 : -1;
  step = random.random() + max / 20;
}

void WanderingDrift::setUpDrift(rt::Random& random, const Rotation& rot) {
  setUpAxis(random, vX, maxVX, vXChangeDir, vXChangeSpeed);
  setUpAxis(random, vY, maxVY, vYChangeDir, vYChangeSpeed);
  r = random.random() * rot.rSpan + rot.rFrom;
  maxVR = random.random() * rot.maxSpan + rot.maxFrom;
  vR = random.random() * maxVR;
  if (random.random() >= 0.5) vR = -vR;
  vRChangeDir = random.random() >= 0.5 ? 1 : -1;
  vRChangeSpeed = random.random() * rot.stepSpan + rot.stepFrom;
}

// Runs before the push in advanceDrift. At y = 70 a speed of -4 becomes -2.4 and the bound 2.4, so
// the push does not flip dir and works downwards.
void WanderingDrift::surfaceTurn(int y, double& v, double& max, int& dir) {
  if (y < SURFACELINE) {
    dir = 1;
    v *= 0.6;
    max = std::fabs(v);
  }
}

void WanderingDrift::push(double& v, double max, int& dir, double step) {
  if (std::fabs(v) > max) dir = -dir;
  v += step * dir;
}

void WanderingDrift::advanceDrift(int& x, int& y) {
  x = static_cast<int>(x + vX);
  y = static_cast<int>(y + vY);
  surfaceTurn(y, vY, maxVY, vYChangeDir);
  r += vR;
  push(vX, maxVX, vXChangeDir, vXChangeSpeed);
  push(vY, maxVY, vYChangeDir, vYChangeSpeed);
  push(vR, maxVR, vRChangeDir, vRChangeSpeed);
}
