#include "render/WaterDroplet.h"

#include "facts/Config.h"
#include "platform/services/Random.h"

void WaterDroplet::init(rt::Random& random, double WX, double WY) {
  worldX = WX;
  worldY = WY;
  // Most droplets fly forward with the fish; one in five goes back.
  vX = random.realRange(0, 4);
  if (random.random() >= 0.8) vX = -vX;
  vY = -random.realRange(2, 6);
  frame = random.intRange(0, 5);
  live = true;
}

bool WaterDroplet::update(double viewX) {
  worldX += vX;
  worldY += vY;
  vY += Config::GRAVITY;
  if (vY > maxVY) vY = maxVY;
  if (worldX < viewX - 10) {
    live = false;
    return false;
  }
  return true;
}
