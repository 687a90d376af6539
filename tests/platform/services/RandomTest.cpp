/*
 * Pins down the shared random generator: its exact sequence for a given seed, the limits of its
 * ranges and the evenness of its whole numbers. The generator is static, so each test seeds it
 * before drawing, and the fixture resets it afterwards. With fixed seeds even the statistical
 * checks give the same result on every run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/services/Random.h"

namespace {

// The random source's own tests: its reset is one of the behaviours under test.
class RandomTest : public ::testing::Test {
 protected:
  void TearDown() override { rt::Random::reset(); }
};

// Advances the shared generator by n steps, so a sequence can be compared only after seeding
// again.
std::vector<double> draws(int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(rt::Random::random());
  return v;
}

// The top 53 bits of the first outputs of xoshiro256** seeded through splitmix64, worked out
// separately from the generator's published definition.
TEST_F(RandomTest, MatchesTheReferenceGenerator) {
  struct Case {
    uint64_t seed;
    uint64_t top53[3];
  };
  const Case cases[] = {
      {0, {5415695640260286ull, 6735350249106120ull, 927921571702396ull}},
      {12345, {6699628332854298ull, 1171346042582225ull, 8676945727531674ull}},
  };
  for (const Case& c : cases) {
    rt::Random::seed(c.seed);
    // Multiplying by 2 to the 53rd is exact for a double and turns the fraction back into the
    // whole number it was made from, so the comparison needs no tolerance.
    for (uint64_t want : c.top53) EXPECT_EQ(uint64_t(std::ldexp(rt::Random::random(), 53)), want) << "seed " << c.seed;
  }
}

TEST_F(RandomTest, SameSeedSameSequenceAndResetIsSeedZero) {
  rt::Random::seed(99);
  EXPECT_EQ(rt::Random::currentSeed(), 99u);
  auto a = draws(50);
  rt::Random::seed(99);
  EXPECT_EQ(draws(50), a);
  rt::Random::seed(100);
  EXPECT_NE(draws(50), a);

  rt::Random::seed(0);
  auto zero = draws(10);
  rt::Random::seed(7);
  // Moves the generator off its starting point, so that reset() has to restore the sequence as
  // well as the seed.
  draws(3);
  rt::Random::reset();
  EXPECT_EQ(rt::Random::currentSeed(), 0u);
  EXPECT_EQ(draws(10), zero);
}

TEST_F(RandomTest, RandomStaysInTheHalfOpenUnitRange) {
  rt::Random::seed(5);
  for (double v : draws(100000)) {
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

TEST_F(RandomTest, IntRangeGivesEveryWholeNumberOfTheClosedRange) {
  struct Case {
    int m, n;
  };
  for (Case c : {Case{0, 0}, Case{5, 5}, Case{-3, 3}, Case{1, 6}, Case{-10, -8}, Case{0, 99}}) {
    rt::Random::seed(42);
    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i) {
      int v = rt::Random::intRange(c.m, c.n);
      ASSERT_GE(v, c.m);
      ASSERT_LE(v, c.n);
      ++seen[v];
    }
    // A closed range holds n - m + 1 numbers: -3..3 gives 7 and 5..5 gives 1.
    EXPECT_EQ(int(seen.size()), c.n - c.m + 1) << c.m << ".." << c.n;
  }
}

TEST_F(RandomTest, IntRangeIsRoughlyUniform) {
  rt::Random::seed(2024);
  const int faces = 6, n = 60000;
  int count[faces] = {};
  for (int i = 0; i < n; ++i) ++count[rt::Random::intRange(0, faces - 1)];
  // Each face is expected 10000 times, with 500 either way allowed.
  for (int c : count) EXPECT_NEAR(c, n / faces, n / faces * 0.05);
}

TEST_F(RandomTest, IntRangeIsTheFloorOfTheScaledDraw) {
  // The same draw gives the same answer both ways, also for a range given upside down.
  for (auto [m, n] : {std::pair{2, 9}, std::pair{-4, 4}, std::pair{5, 3}}) {
    rt::Random::seed(77);
    double r = rt::Random::random();
    rt::Random::seed(77);
    // For 5..3 the scale is 3 - 5 + 1 = -1, so a draw between 0 and 1 floors to -1 and the result
    // is 4.
    EXPECT_EQ(rt::Random::intRange(m, n), int(std::floor(r * (n - m + 1)) + m)) << m << ".." << n;
  }
}

TEST_F(RandomTest, RealRangeStaysInside) {
  rt::Random::seed(3);
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 10000; ++i) {
    double v = rt::Random::realRange(-2.5, 4.0);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -2.5);
  EXPECT_LT(hi, 4.0);
  // The interval is 6.5 wide, so about 150 of the 10000 draws should fall within 0.1 of each end.
  // This catches a range that is too narrow.
  EXPECT_LT(lo, -2.4);
  EXPECT_GT(hi, 3.9);
}

}  // namespace
