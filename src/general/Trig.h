#pragma once
#include <array>

// Sine and cosine of whole degrees by table lookup: headings are clip rotations in degrees, read
// every tick.
class Trig {
 public:
  static constexpr double RADCONVERT = 57.29577951308232;  // 180 / pi
  static constexpr int TABLESIZE = 361;  // one more than a full turn

  struct Tables {
    std::array<double, TABLESIZE> sin{};
    std::array<double, TABLESIZE> cos{};
  };
  // Both tables, built on first use and never changed after.
  static const Tables& tables();
  // Builds the tables now, ahead of the first lookup.
  static void setup() { tables(); }
  // Table entry of the angle's whole degree, after wrapping it into 0..360.
  static double getSin(double thetaDegrees) { return tables().sin[indexOf(thetaDegrees)]; }
  static double getCos(double thetaDegrees) { return tables().cos[indexOf(thetaDegrees)]; }
  static int indexOf(double thetaDegrees);
};
