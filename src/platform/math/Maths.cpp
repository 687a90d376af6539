#include "platform/math/Maths.h"

#include <cmath>

namespace rt::maths {

namespace {

// Minimax polynomials of sin and cos on [-pi/4, pi/4]; x + y is the reduced argument with its tail.
double kernelSin(double x, double y) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double kernelCos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double w2 = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w2 * w2 * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// x = n * pi/2 + (y0 + y1) for x >= 0, with pi/2 split in three parts of 33 bits each so that
// n * part is exact.
int reduce(double x, double& y0, double& y1) {
  constexpr double INV_PIO2 = 6.36619772367581382433e-01;
  constexpr double PIO2_1 = 1.57079632673412561417e+00, PIO2_2 = 6.07710050630396597660e-11,
                   PIO2_2T = 2.02226624879595063154e-21, PIO2_3 = 2.02226624871116645580e-21,
                   PIO2_3T = 8.47842766036889956997e-32;
  constexpr double LIMIT = 1.6e6;
  constexpr double TWO_PI = 6.28318530717958647692;
  // fmod is exact everywhere, so even an absurd angle reduces the same way on every host.
  if (x > LIMIT) x = std::fmod(x, TWO_PI);
  const double fn = std::floor(x * INV_PIO2 + 0.5);
  double r = x - fn * PIO2_1;
  double t = r;
  double w = fn * PIO2_2;
  r = t - w;
  w = fn * PIO2_2T - ((t - r) - w);
  t = r;
  w = fn * PIO2_3;
  r = t - w;
  w = fn * PIO2_3T - ((t - r) - w);
  y0 = r - w;
  y1 = (r - y0) - w;
  return int(fn) & 3;
}

}  // namespace

void sincos(double x, double& s, double& c) {
  if (!std::isfinite(x)) {
    s = c = x - x;  // NaN
    return;
  }
  const bool negative = x < 0;
  const double ax = negative ? -x : x;
  double y0 = ax, y1 = 0;
  int quadrant = 0;
  if (ax > 0.785398163397448279) quadrant = reduce(ax, y0, y1);
  const double ks = kernelSin(y0, y1), kc = kernelCos(y0, y1);
  switch (quadrant) {
    case 0: s = ks; c = kc; break;
    case 1: s = kc; c = -ks; break;
    case 2: s = -ks; c = -kc; break;
    default: s = -kc; c = ks; break;
  }
  if (negative) s = -s;
}

double sin(double x) {
  double s, c;
  sincos(x, s, c);
  return s;
}

double cos(double x) {
  double s, c;
  sincos(x, s, c);
  return c;
}

}  // namespace rt::maths
