#pragma once
#include <cstdint>

namespace rt {

// The game's one random source: uniform on [0, 1), seedable so runs can be repeated.
// The generator (xoshiro256**, seeded through splitmix64) gives the same sequence on every platform.
class Random {
 public:
  static void seed(uint64_t s);
  static uint64_t currentSeed();
  // Uniform on [0, 1).
  static double random();
  // Whole number drawn uniformly from m to n (both included): floor(random() * (n - m + 1)) + m.
  static int intRange(int m, int n);
  // Real drawn uniformly from [lo, hi).
  static double realRange(double lo, double hi);
  // Back to the process-start state (seed 0) for tests.
  static void reset();

 private:
  static uint64_t s_[4];
  static uint64_t seed_;
};

}  // namespace rt
