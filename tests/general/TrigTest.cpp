/*
 * Checks the sine and cosine tables against the standard library, then checks that a lookup
 * truncates an angle and wraps it onto an entry. The tests read the tables through the fixture's
 * t(), so lookups can be compared with the entries exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "general/Trig.h"

namespace {

class TrigTest : public ::testing::Test {
 protected:
  static const Trig::Tables& t() { return Trig::tables(); }
};

TEST_F(TrigTest, TablesHoldTheSineAndCosineOfEveryWholeDegree) {
  for (int n = 0; n <= 360; ++n) {
    const double rad = n * M_PI / 180.0;
    EXPECT_NEAR(t().sin[n], std::sin(rad), 1e-15) << n;
    EXPECT_NEAR(t().cos[n], std::cos(rad), 1e-15) << n;
  }
  EXPECT_EQ(t().sin[90], 1.0);
  EXPECT_EQ(t().cos[0], 1.0);
  EXPECT_EQ(t().cos[180], -1.0);
  // The last entry is computed, not a copy of entry 0.
  EXPECT_NE(t().sin[360], 0.0);
  EXPECT_LT(std::abs(t().sin[360]), 1e-12);
}

TEST_F(TrigTest, AnglesWrapIntoTheTable) {
  struct Case {
    double angle;
    int entry;
  };
  // Negative angles wrap upward before truncation: -0.5 becomes 359.5 and picks 359. For -1e-14
  // the sum with 360 rounds to exactly 360.0 in a double, so entry 360 must exist.
  const Case cases[] = {
      {0, 0},        {12.9, 12},      {-0.5, 359},   {-90, 270},  {450, 90},     {360, 0},
      {-360, 0},     {720, 0},        {359.999, 359}, {-360.001, 359}, {-1e-14, 360},
      {179.99, 179}, {-179.99, 180},  {-720.5, 359}, {1e9, int(std::fmod(1e9, 360.0))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trig::indexOf(c.angle), c.entry) << c.angle;
    EXPECT_EQ(Trig::getSin(c.angle), t().sin[c.entry]) << c.angle;
    EXPECT_EQ(Trig::getCos(c.angle), t().cos[c.entry]) << c.angle;
  }
  EXPECT_EQ(Trig::getSin(-90), -1.0);
  EXPECT_LT(std::abs(Trig::getCos(-90)), 1e-15);
}

TEST_F(TrigTest, TheTablesAreBuiltOnce) {
  const Trig::Tables* first = &t();
  Trig::setup();
  EXPECT_EQ(&t(), first);
}

TEST_F(TrigTest, AnAngleThatIsNoNumberStaysInsideTheTable) {
  // Converting a NaN or infinity to int is undefined in C++, so these must be caught before the
  // index is formed.
  EXPECT_EQ(Trig::indexOf(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Trig::indexOf(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(Trig::indexOf(-std::numeric_limits<double>::infinity()), 0);
}

}  // namespace
