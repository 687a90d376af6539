/*
 * Checks a seeded random source. The tests that use the fixture's own generator seed it first, so
 * their results repeat from run to run. One helper gathers draws in call order and also serves
 * separate sources made inside a test. The checks go from exact output, through repeatability and
 * separation of sources, to the limits and spread of the ranges derived from a draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/services/Random.h"

namespace {

class RandomTest : public ::testing::Test {
 protected:
  std::vector<double> draws(int n) { return drawsOf(random, n); }
  // Takes the source by reference, so the draws advance the caller's own sequence and a second
  // call goes on where the first stopped.
  static std::vector<double> drawsOf(rt::Random& r, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(r.random());
    return v;
  }
  rt::Random random;
};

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
    random.seed(c.seed);
    // Scaling by 2^53 turns a draw of k / 2^53 back into the whole number k without rounding, so
    // the comparison is exact.
    for (uint64_t want : c.top53) EXPECT_EQ(uint64_t(std::ldexp(random.random(), 53)), want) << "seed " << c.seed;
  }
}

TEST_F(RandomTest, SameSeedSameSequenceAndANewSourceIsSeedZero) {
  random.seed(99);
  EXPECT_EQ(random.currentSeed(), 99u);
  auto a = draws(50);
  random.seed(99);
  EXPECT_EQ(draws(50), a);
  random.seed(100);
  EXPECT_NE(draws(50), a);

  random.seed(0);
  auto zero = draws(10);
  rt::Random fresh;
  EXPECT_EQ(fresh.currentSeed(), 0u);
  EXPECT_EQ(drawsOf(fresh, 10), zero);
  rt::Random seeded(99);
  EXPECT_EQ(drawsOf(seeded, 50), a);
}

// Two games' sources never share a draw: drawing from one leaves the other's sequence alone.
TEST_F(RandomTest, TwoSourcesAreIndependent) {
  rt::Random a(31), b(31), alone(31);
  std::vector<double> fromA, fromB;
  for (int i = 0; i < 40; ++i) {
    fromA.push_back(a.random());
    // b draws only for i = 0, 3, ... 39, 14 times against a's 40, so any state the two shared
    // would shift their sequences.
    if (i % 3 == 0) fromB.push_back(b.random());
  }
  EXPECT_EQ(fromA, drawsOf(alone, 40));
  rt::Random again(31);
  EXPECT_EQ(fromB, drawsOf(again, int(fromB.size())));
}

TEST_F(RandomTest, RandomStaysInTheHalfOpenUnitRange) {
  random.seed(5);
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
    random.seed(42);
    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i) {
      int v = random.intRange(c.m, c.n);
      ASSERT_GE(v, c.m);
      ASSERT_LE(v, c.n);
      ++seen[v];
    }
    // The values are already known to lie in m..n, so the distinct count reaches n - m + 1 only if
    // each one turned up: -3..3 needs 7.
    EXPECT_EQ(int(seen.size()), c.n - c.m + 1) << c.m << ".." << c.n;
  }
}

TEST_F(RandomTest, IntRangeIsRoughlyUniform) {
  random.seed(2024);
  const int faces = 6, n = 60000;
  int count[faces] = {};
  for (int i = 0; i < n; ++i) ++count[random.intRange(0, faces - 1)];
  // n / faces is 10000, so a face may be off by 500 either way.
  for (int c : count) EXPECT_NEAR(c, n / faces, n / faces * 0.05);
}

TEST_F(RandomTest, IntRangeIsTheFloorOfTheScaledDraw) {
  // The same draw gives the same answer both ways, also for a range given upside down.
  for (auto [m, n] : {std::pair{2, 9}, std::pair{-4, 4}, std::pair{5, 3}}) {
    random.seed(77);
    double r = random.random();
    random.seed(77);
    // For 5, 3 the factor n - m + 1 is -1, and floor(-r) + 5 is 4 for r above 0 and 5 for r
    // exactly 0.
    EXPECT_EQ(random.intRange(m, n), int(std::floor(r * (n - m + 1)) + m)) << m << ".." << n;
  }
}

TEST_F(RandomTest, RealRangeStaysInside) {
  random.seed(3);
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 10000; ++i) {
    double v = random.realRange(-2.5, 4.0);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -2.5);
  EXPECT_LT(hi, 4.0);
  // The draws must also come near both ends: 0.1 of a span of 6.5 is about 1.5%, some 150 draws of
  // 10000.
  EXPECT_LT(lo, -2.4);
  EXPECT_GT(hi, 3.9);
}

}  // namespace
