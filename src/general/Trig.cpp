#include "general/Trig.h"

#include <cmath>

std::array<double, Trig::TABLESIZE> Trig::sin{};
std::array<double, Trig::TABLESIZE> Trig::cos{};
bool Trig::built = false;

void Trig::setup() {
  if (built) return;
  for (int n = 0; n < TABLESIZE; ++n) {
    sin[n] = std::sin(n / RADCONVERT);
    cos[n] = std::cos(n / RADCONVERT);
  }
  built = true;
}

int Trig::indexOf(double thetaDegrees) {
  double r = std::fmod(thetaDegrees, 360.0);
  if (r < 0) r += 360.0;
  // A NaN or infinite heading has no degree; reading entry 0 keeps the lookup inside the table.
  if (!(r >= 0.0 && r <= 360.0)) return 0;
  return int(r);
}

void Trig::reset() {
  sin.fill(0.0);
  cos.fill(0.0);
  built = false;
}
