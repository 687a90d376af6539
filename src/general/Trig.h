#pragma once
#include <array>

// Sine and cosine of whole degrees by table lookup: headings are clip rotations in degrees, read
// every tick.
class Trig {
 public:
  static constexpr double RADCONVERT = 57.29577951308232;  // 180 / pi
  static constexpr int TABLESIZE = 361;  // one more than a full turn

  static std::array<double, TABLESIZE> sin;
  static std::array<double, TABLESIZE> cos;

  // Fills both tables once per process; later calls do nothing.
  static void setup();
  static bool isBuilt() { return built; }
  // Table entry of the angle's whole degree, after wrapping it into 0..360.
  static double getSin(double thetaDegrees) { return sin[indexOf(thetaDegrees)]; }
  static double getCos(double thetaDegrees) { return cos[indexOf(thetaDegrees)]; }
  static int indexOf(double thetaDegrees);

  // Back to the process-start state (empty tables) for tests.
  static void reset();

 private:
  static bool built;
};
