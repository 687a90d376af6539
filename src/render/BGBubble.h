#pragma once

namespace rt {
class Random;
}

// One background bubble, trail bubble or drop of blood, in world coordinates.
class BGBubble {
 public:
  double worldX = 0, worldY = 0;
  double vX = 0, vY = 0;
  double maxVX = 0;
  int vXChangeDir = 1;
  double vxChangeSpeed = 0;
  int frame = 0;
  bool blood = false;

  // Draws from the given random source.
  void init(rt::Random& random, int minWX, int maxWX, int maxWY, bool randomWY);
  // One tick; false when it has left the scene.
  bool update(double viewX);
};
