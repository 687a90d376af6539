#pragma once

// One node of the sea surface: a damped spring around the rest height 1 (larger is lower).
class WaterNode {
 public:
  double height = 1;
  double velocity = 0;

  // The node's own spring step.
  void update(double tension, double dampening) {
    double displacement = 1 - height;
    velocity += tension * displacement - dampening * velocity;
    height += velocity;
  }
  void wave(double amount) { velocity += amount; }
};
