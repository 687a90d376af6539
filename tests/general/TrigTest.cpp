/*
 * Tests the static sine and cosine tables and the lookup that turns an angle in degrees into one
 * of their entries. The tables have one entry per whole degree from 0 to 360, and getSin and
 * getCos must read the entry that indexOf picks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "general/Trig.h"

namespace {

// The tables' own tests: each builds them from nothing, which the launch's reset leaves alone.
class TrigTest : public ::testing::Test {
 protected:
  // The reset must come first, because setup leaves tables that are already built as they are.
  void SetUp() override {
    Trig::reset();
    Trig::setup();
  }
  // Keeps the 42 that SetupBuildsOnce writes into the shared table from reaching later tests.
  void TearDown() override { Trig::reset(); }
};

TEST_F(TrigTest, TablesHoldTheSineAndCosineOfEveryWholeDegree) {
  ASSERT_TRUE(Trig::isBuilt());
  for (int n = 0; n <= 360; ++n) {
    const double rad = n * M_PI / 180.0;
    EXPECT_NEAR(Trig::sin[n], std::sin(rad), 1e-15) << n;
    EXPECT_NEAR(Trig::cos[n], std::cos(rad), 1e-15) << n;
  }
  EXPECT_EQ(Trig::sin[90], 1.0);
  EXPECT_EQ(Trig::cos[0], 1.0);
  EXPECT_EQ(Trig::cos[180], -1.0);
  // The last entry is computed, not a copy of entry 0.
  EXPECT_NE(Trig::sin[360], 0.0);
  EXPECT_LT(std::abs(Trig::sin[360]), 1e-12);
}

TEST_F(TrigTest, AnglesWrapIntoTheTable) {
  struct Case {
    double angle;
    int entry;
  };
  // Angles wrap into one turn and then lose their fraction: -0.5 becomes 359.5 and reads entry
  // 359. Adding 360 to -1e-14 rounds to exactly 360 in a double, which is why the table needs
  // entry 360.
  const Case cases[] = {
      {0, 0},        {12.9, 12},      {-0.5, 359},   {-90, 270},  {450, 90},     {360, 0},
      {-360, 0},     {720, 0},        {359.999, 359}, {-360.001, 359}, {-1e-14, 360},
      {179.99, 179}, {-179.99, 180},  {-720.5, 359}, {1e9, int(std::fmod(1e9, 360.0))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trig::indexOf(c.angle), c.entry) << c.angle;
    EXPECT_EQ(Trig::getSin(c.angle), Trig::sin[c.entry]) << c.angle;
    EXPECT_EQ(Trig::getCos(c.angle), Trig::cos[c.entry]) << c.angle;
  }
  EXPECT_EQ(Trig::getSin(-90), -1.0);
  EXPECT_LT(std::abs(Trig::getCos(-90)), 1e-15);
}

TEST_F(TrigTest, SetupBuildsOnce) {
  Trig::sin[5] = 42;  // a second setup must not rebuild
  Trig::setup();
  EXPECT_EQ(Trig::sin[5], 42);
}

TEST_F(TrigTest, AnAngleThatIsNoNumberStaysInsideTheTable) {
  // Converting NaN or infinity to an int is undefined in C++, so indexOf has to settle these on
  // entry 0 before any such conversion.
  EXPECT_EQ(Trig::indexOf(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Trig::indexOf(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(Trig::indexOf(-std::numeric_limits<double>::infinity()), 0);
}

}  // namespace
