#include "general/Trig.h"

#include <cmath>

#include "platform/math/Maths.h"

std::array<double, Trig::TABLESIZE> Trig::sin{};
std::array<double, Trig::TABLESIZE> Trig::cos{};
bool Trig::built = false;

void Trig::setup() {
  if (built) return;
  for (int n = 0; n < TABLESIZE; ++n) {
    // The game's own sine and cosine: the tables must hold the same bits on every host.
    sin[n] = rt::maths::sin(n / RADCONVERT);
    cos[n] = rt::maths::cos(n / RADCONVERT);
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
