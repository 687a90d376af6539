/*
 * Compares the sine and cosine of rt::maths with the C library's, allowing an error of one unit in
 * the last place. Exact values, symmetry, agreement with sincos and inputs that are infinite, not
 * numbers or huge are checked apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/math/Maths.h"

namespace {

// Distance in units of the last place of `want`.
double ulps(double got, double want) {
  // Also covers zeros of opposite sign, which compare equal. A NaN in got makes the result NaN,
  // and the callers' LE checks then fail.
  if (got == want) return 0;
  double unit = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
  if (want == 0) unit = std::numeric_limits<double>::denorm_min();
  return std::fabs(got - want) / unit;
}

TEST(Maths, WithinOneUnitInTheLastPlaceOfTheCLibraryOverTheAnglesTheGameUses) {
  // Whole degrees as the heading tables use them, then placements in any turn, tiny and large.
  for (int n = -720; n <= 720; ++n) {
    // Degrees to radians: the divisor is 180 / pi, so 90 gives about 1.5708.
    const double r = n / 57.29577951308232;
    EXPECT_LE(ulps(rt::maths::sin(r), std::sin(r)), 1.0) << n;
    EXPECT_LE(ulps(rt::maths::cos(r), std::cos(r)), 1.0) << n;
  }
  // The seed is fixed, so a failure can be repeated.
  std::mt19937_64 gen(7);
  for (double range : {1e-6, 1.0, 10.0, 1e3, 1e5, 1.5e6}) {
    std::uniform_real_distribution<double> u(-range, range);
    for (int i = 0; i < 20000; ++i) {
      const double x = u(gen);
      ASSERT_LE(ulps(rt::maths::sin(x), std::sin(x)), 1.0) << x;
      ASSERT_LE(ulps(rt::maths::cos(x), std::cos(x)), 1.0) << x;
    }
  }
}

TEST(Maths, ExactWhereTheAnswerIsExactAndSymmetric) {
  EXPECT_EQ(rt::maths::sin(0.0), 0.0);
  EXPECT_EQ(rt::maths::cos(0.0), 1.0);
  // 0.0 == -0.0 is true, so the sign of zero needs a check of its own.
  EXPECT_TRUE(std::signbit(rt::maths::sin(-0.0)));
  for (double x : {0.3, 1.0, 2.5, 100.25, 12345.678}) {
    EXPECT_EQ(rt::maths::sin(-x), -rt::maths::sin(x)) << x;
    EXPECT_EQ(rt::maths::cos(-x), rt::maths::cos(x)) << x;
    double s, c;
    rt::maths::sincos(x, s, c);
    EXPECT_EQ(s, rt::maths::sin(x));
    EXPECT_EQ(c, rt::maths::cos(x));
  }
}

TEST(Maths, NoNumberGivesNoAngleAndHugeOnesStayOnTheCircle) {
  for (double x : {NAN, INFINITY, -INFINITY}) {
    EXPECT_TRUE(std::isnan(rt::maths::sin(x))) << x;
    EXPECT_TRUE(std::isnan(rt::maths::cos(x))) << x;
  }
  for (double x : {1e7, -3e9, 1e300}) {
    const double s = rt::maths::sin(x), c = rt::maths::cos(x);
    // Shows that the pair lies on the unit circle, not that the angle is right.
    EXPECT_NEAR(s * s + c * c, 1.0, 1e-12) << x;
  }
}

}  // namespace
