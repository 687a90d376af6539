/*
 * Steps the surface in two stages: each node's own spring, then repeated passes that even out
 * neighbours. Ripples and splashes change only velocity, so heights follow at the next update.
 * init sizes the nodes and both delta lists alike, because update indexes them together.
 */
#include "waterEffect/WaterSurfaceSimulator.h"

#include <cmath>

#include "platform/services/Random.h"

void WaterSurfaceSimulator::init(int nodeCount, double tension_, double dampening_, double spread_) {
  tension = tension_;
  dampening = dampening_;
  spread = spread_;
  highestNodeHeight = 0;
  if (nodeCount < 0) nodeCount = 0;
  nodes.assign(size_t(nodeCount), WaterNode{});
  lDeltas.assign(size_t(nodeCount), 0.0);
  rDeltas.assign(size_t(nodeCount), 0.0);
}

void WaterSurfaceSimulator::update() {
  highestNodeHeight = -1000;
  const int n = int(nodes.size());
  for (auto& node : nodes) node.update(tension, dampening);

  for (int pass = 0; pass < SPREADPASSES; ++pass) {
    // Every delta of a pass comes from the heights as they stood when the pass began.
    for (int i = 0; i < n; ++i) {
      if (i > 0) {
        lDeltas[i] = spread * (nodes[i].height - nodes[i - 1].height);
        nodes[i - 1].velocity += lDeltas[i];
      }
      if (i < n - 1) {
        rDeltas[i] = spread * (nodes[i].height - nodes[i + 1].height);
        nodes[i + 1].velocity += rDeltas[i];
      }
    }
    // With spread 0.25, two nodes at 1 and 3 give deltas -0.5 and 0.5, ending the pass at 1.5 and
    // 2.5.
    for (int i = 0; i < n; ++i) {
      if (i > 0) nodes[i - 1].height += lDeltas[i];
      if (i < n - 1) nodes[i + 1].height += rDeltas[i];
      // Taken before the right neighbour's pull arrives, and over all passes, not just the last.
      if (nodes[i].height > highestNodeHeight) highestNodeHeight = nodes[i].height;
    }
  }
}

void WaterSurfaceSimulator::randomRipples(int frequency, double choppyness) {
  const int n = int(nodes.size());
  if (n == 0) return;
  for (int k = 0; k < frequency; ++k) {
    WaterNode& node = nodes[size_t(random_.intRange(0, n - 1))];
    if (std::abs(node.height) - 1 <= choppyness) {
      double chop = random_.realRange(-choppyness, choppyness);
      // A negative chop can't pass this test, so nudges only go down.
      if (std::abs(node.velocity) <= chop) node.velocity += chop;
    }
  }
}

void WaterSurfaceSimulator::splash(int node, double amount) {
  if (node < 0 || node >= int(nodes.size())) return;
  nodes[size_t(node)].wave(amount);
}
