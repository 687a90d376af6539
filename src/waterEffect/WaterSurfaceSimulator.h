#pragma once
#include <vector>

#include "waterEffect/WaterNode.h"

namespace rt {
class Random;
}

// The sea surface of one run: a chain of springs, each coupled to its neighbours so that a splash
// travels along it. The renderer scrolls the chain by moving nodes from the left end to the right.
class WaterSurfaceSimulator {
 public:
  static constexpr int SPREADPASSES = 8;

  // The ripples draw from the given random source (the game's).
  explicit WaterSurfaceSimulator(rt::Random& random) : random_(random) {}

  double tension = 0.025;
  double dampening = 0.025;
  double spread = 0.25;
  std::vector<WaterNode> nodes;  // left to right on screen
  std::vector<double> lDeltas;   // pull of node i on its left neighbour
  std::vector<double> rDeltas;   // pull of node i on its right neighbour
  // Greatest height compared during the last update; tells the renderer whether the line can show.
  double highestNodeHeight = 0;

  void init(int nodeCount, double tension = 0.025, double dampening = 0.025, double spread = 0.25);
  // One simulation step; allocates nothing.
  void update();
  // Random downward nudges of slow nodes near the surface.
  void randomRipples(int frequency = 3, double choppyness = 1);
  // Pushes one node; an index outside the chain is ignored.
  void splash(int node, double amount);

 private:
  rt::Random& random_;
};
