#pragma once

namespace rt {
class Random;
}

// One splash droplet, in world coordinates.
class WaterDroplet {
 public:
  double worldX = 0, worldY = 0;
  double vX = 0, vY = 0;
  double maxVY = 10;
  int frame = 0;
  bool live = false;

  // Draws from the given random source.
  void init(rt::Random& random, double WX, double WY);
  // One tick; false (and not live) when it has fallen behind the view.
  bool update(double viewX);
};
