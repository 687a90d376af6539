#include "general/Trig.h"

#include <cmath>

#include "platform/math/Maths.h"

const Trig::Tables& Trig::tables() {
  static const Tables built = [] {
    Tables t;
    for (int n = 0; n < TABLESIZE; ++n) {
      // The game's own sine and cosine: the tables must hold the same bits on every host.
      t.sin[n] = rt::maths::sin(n / RADCONVERT);
      t.cos[n] = rt::maths::cos(n / RADCONVERT);
    }
    return t;
  }();
  return built;
}

int Trig::indexOf(double thetaDegrees) {
  double r = std::fmod(thetaDegrees, 360.0);
  if (r < 0) r += 360.0;
  // A NaN or infinite heading has no degree; reading entry 0 keeps the lookup inside the table.
  if (!(r >= 0.0 && r <= 360.0)) return 0;
  return int(r);
}
