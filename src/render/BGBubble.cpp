#include "render/BGBubble.h"

#include <cmath>

#include "platform/services/Random.h"

void BGBubble::init(rt::Random& random, int minWX, int maxWX, int maxWY, bool randomWY) {
  // A drop of blood is placed by whoever starts it.
  if (!blood) {
    // Across the view and one more view-width to its right.
    worldX = random.intRange(minWX, minWX + 2 * (maxWX - minWX) - 1);
    // Inside the view a bubble rises from the floor; one born off to the right may already be up.
    if (randomWY || worldX > maxWX)
      worldY = random.intRange(0, maxWY - 1);
    else
      worldY = maxWY;
  }
  maxVX = random.realRange(0.3, 3.3);
  vX = random.realRange(0, maxVX);
  if (random.random() < 0.5) vX = -vX;
  vXChangeDir = random.random() < 0.5 ? 1 : -1;
  vxChangeSpeed = random.realRange(0.1, 1.1);
  vY = -random.realRange(1, 3);
  frame = random.intRange(0, 5);
}

bool BGBubble::update(double viewX) {
  worldX += vX;
  worldY += vY;
  // Sway: turn the sideways push round once the bubble drifts faster than its limit.
  if (std::fabs(vX) > maxVX) vXChangeDir = -vXChangeDir;
  vX += vxChangeSpeed * vXChangeDir;
  return !(worldX < viewX - 30 || worldY < 0);
}
