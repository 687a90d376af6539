#pragma once

namespace rt {
class Random;
}

// The drift that mines and starfish wander by (groupers use its vertical half): each of the
// horizontal speed, the vertical speed and the turning speed is pushed one way until its size
// passes its bound, then pushed back, so it swings to and fro about zero.
class WanderingDrift {
 public:
  double r = 0;  // rotation of the body, degrees
  double vR = 0, maxVR = 0;
  int vRChangeDir = 1;
  double vRChangeSpeed = 0;
  double vX = 0, maxVX = 0;
  int vXChangeDir = 1;
  double vXChangeSpeed = 0;
  double vY = 0, maxVY = 0;  // down is positive
  int vYChangeDir = 1;
  double vYChangeSpeed = 0;

  // How the turning is drawn: r = U * rSpan + rFrom, maxVR = U * maxSpan + maxFrom,
  // vRChangeSpeed = U * stepSpan + stepFrom.
  struct Rotation {
    double rSpan, rFrom, maxSpan, maxFrom, stepSpan, stepFrom;
  };
  static constexpr Rotation MINEROTATION{2, -1, 2, 1, 0.2, 0.1};

  // Draws X, then Y, then the rotation, in the order the draws are specified.
  void setUpDrift(rt::Random& random, const Rotation& rotation = MINEROTATION);
  // One tick: moves the position (whole units, fraction dropped), turns back down near the
  // surface, turns the body, then pushes the three speeds.
  void advanceDrift(int& x, int& y);

  // The pieces, for kinds that use only part of the drift.
  // Five draws: bound, speed, its sign, push direction, push size.
  static void setUpAxis(rt::Random& random, double& v, double& max, int& dir, double& step);
  // Above y = 80 the push turns downwards, the speed is damped and the bound shrinks to it.
  static void surfaceTurn(int y, double& v, double& max, int& dir);
  // Turns the push round once the speed's size passes its bound, then pushes.
  static void push(double& v, double max, int& dir, double step);

  static constexpr int SURFACELINE = 80;
};
